// The folder scan as a list for its users: one row per relative path of
// either tree in diff -r order, each with both trees' kinds, its state and
// the reason of trouble; folders only one tree has are walked with their
// rows marked; links and loops as the scan's rules say; and the byte
// comparison that decides two files.
#include "engine/folderscan.h"
#include "tests/app/temptree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds two small trees, a and b, under a temporary folder, scans them and compares the resulting
// rows one by one. The fixture's helpers create files, folders and links by names relative to
// home, scan() returns the list, and expectRows checks it against a table in order. Later checks
// pick rows by index, so they depend on that same order. Index 0 stands for tree a and 1 for tree
// b throughout. The last test leaves the scan aside and calls the byte comparison directly.
class FolderScan : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // With an empty root, home + "/a" would be "/a" at the top of the file system; a fatal
        // failure here keeps the test body from running.
        ASSERT_FALSE(tree.root.empty()) << "no temporary folder";
        home = tree.root;
    }
    void write(const std::string &name, const std::string &bytes) const
    {
        ASSERT_TRUE(tree.write(name, bytes)) << name;
    }
    void folder(const std::string &name) const { fs::create_directories(home + "/" + name); }
    // The target is stored as text and resolved from the link's own folder: "sub/f" in a/ means
    // a/sub/f, and ".." in a/sub means a. It need not exist.
    void link(const std::string &target, const std::string &name) const
    {
        ASSERT_EQ(symlink(target.c_str(), (home + "/" + name).c_str()), 0);
    }
    // Scans home/a against home/b, from home.
    FolderList scan() const
    {
        FolderList list;
        char problem[600];
        std::string a = home + "/a", b = home + "/b";
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method
        // returns a list.
        EXPECT_TRUE(scanFolders(a.c_str(), b.c_str(), &list, problem, sizeof problem)) << problem;
        return list;
    }
    TempTree tree;
    std::string home;
};

// depth counts the folders above a row, so "sub/f" has 1. insideOne is false for the topmost
// folder that only one tree has and true for what lies below it: "sub z" is false, "sub z/deep"
// true.
struct ExpectedRow {
    const char *path;
    USHORT state;
    UCHAR kindA, kindB;
    USHORT depth;
    bool insideOne;
};

void expectRows(const FolderList &list, const std::vector<ExpectedRow> &expected)
{
    // The loop indexes both lists with one counter, so unequal lengths must stop it here.
    ASSERT_EQ(list.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); i++) {
        const FolderRow &row = list.rows[i];
        const ExpectedRow &want = expected[i];
        EXPECT_STREQ(rowPath(&list, &row), want.path) << i;
        EXPECT_EQ(row.state, want.state) << want.path;
        EXPECT_EQ(row.kind[0], want.kindA) << want.path;
        EXPECT_EQ(row.kind[1], want.kindB) << want.path;
        EXPECT_EQ(row.depth, want.depth) << want.path;
        EXPECT_EQ(row.insideOne, want.insideOne) << want.path;
    }
}

TEST_F(FolderScan, RowsComeInDiffOrderWithTheirStates)
{
    write("a/same", "x\n");
    write("b/same", "x\n");
    write("a/sub/f", "1\n");
    // Differs from a's file in content, yet its row is pending just like that of "same": the scan
    // leaves the bytes undecided.
    write("b/sub/f", "2\n");
    write("a/sub z/deep/g", "g\n"); // "sub z" sorts after "sub": its rows come after sub's
    write("a/clash", "c\n");
    folder("b/clash");
    write("b/only b", "");
    folder("a/empty");
    folder("b/empty");
    // A plain sort of whole paths would put "sub z" before "sub/f", since a blank (0x20) is less
    // than a slash (0x2F). Here each folder's rows follow it directly.
    expectRows(scan(), {
                           {"clash", ROW_INCOMPARABLE, ENTRY_FILE, ENTRY_FOLDER, 0, false},
                           {"empty", ROW_FOLDERS, ENTRY_FOLDER, ENTRY_FOLDER, 0, false},
                           {"only b", ROW_ONLY_B, ENTRY_NONE, ENTRY_FILE, 0, false},
                           {"same", ROW_PENDING, ENTRY_FILE, ENTRY_FILE, 0, false},
                           {"sub", ROW_FOLDERS, ENTRY_FOLDER, ENTRY_FOLDER, 0, false},
                           {"sub/f", ROW_PENDING, ENTRY_FILE, ENTRY_FILE, 1, false},
                           {"sub z", ROW_ONLY_A, ENTRY_FOLDER, ENTRY_NONE, 0, false},
                           {"sub z/deep", ROW_ONLY_A, ENTRY_FOLDER, ENTRY_NONE, 1, true},
                           {"sub z/deep/g", ROW_ONLY_A, ENTRY_FILE, ENTRY_NONE, 2, true},
                       });
    // Scanned again because the first list was a temporary. Rows 2, 5 and 8 are "only b", "sub/f"
    // and "sub z/deep/g".
    FolderList list = scan();
    EXPECT_TRUE(list.rows[2].empty[1]);
    EXPECT_EQ(rowName(&list, &list.rows[5], 1), home + "/b/sub/f");
    // For an entry at the top level the containing folder is the tree's root itself.
    EXPECT_EQ(rowFolderName(&list, &list.rows[2], 1), home + "/b");
    EXPECT_EQ(rowFolderName(&list, &list.rows[8], 0), home + "/a/sub z/deep");
    EXPECT_STREQ(rowLastName(&list, &list.rows[8]), "g");
    EXPECT_STREQ(entryKindName(ENTRY_FILE, true), "regular empty file");
    EXPECT_STREQ(entryKindName(ENTRY_FOLDER, false), "directory");
}

TEST_F(FolderScan, LinksAndLoopsFollowTheTreesRules)
{
    write("outside/one/x", "1\n");
    write("outside/two/x", "2\n");
    write("a/sub/f", "f\n");
    write("b/sub/f", "f\n");
    link("sub/f", "a/file link"); // a file: its target
    write("b/file link", "f\n");
    link("sub", "a/folder link"); // a folder inside the tree: walked
    // The walked rows carry the link's path, not the target's, so f appears under both "folder
    // link" and "sub".
    link("sub", "b/folder link");
    link("..", "a/sub/loop"); // back to a: a loop
    // Gives the loop a real folder as its counterpart. As a/sub is reached twice, the loop is
    // reported twice, each time as trouble against a folder.
    folder("b/sub/loop");
    link(home + "/outside/one", "a/out"); // outside: a link, by its text
    // The two link texts differ, which already decides the row. No "out/x" row follows, so the
    // targets are not walked.
    link(home + "/outside/two", "b/out");
    link("nowhere", "a/dangling");
    write("b/dangling", "d\n");
    FolderList list = scan();
    expectRows(list, {
                         {"dangling", ROW_INCOMPARABLE, ENTRY_TROUBLE, ENTRY_FILE, 0, false},
                         {"file link", ROW_PENDING, ENTRY_FILE, ENTRY_FILE, 0, false},
                         {"folder link", ROW_FOLDERS, ENTRY_FOLDER, ENTRY_FOLDER, 0, false},
                         {"folder link/f", ROW_PENDING, ENTRY_FILE, ENTRY_FILE, 1, false},
                         {"folder link/loop", ROW_INCOMPARABLE, ENTRY_TROUBLE, ENTRY_FOLDER, 1, false},
                         {"out", ROW_DIFFERS, ENTRY_LINK, ENTRY_LINK, 0, false},
                         {"sub", ROW_FOLDERS, ENTRY_FOLDER, ENTRY_FOLDER, 0, false},
                         {"sub/f", ROW_PENDING, ENTRY_FILE, ENTRY_FILE, 1, false},
                         {"sub/loop", ROW_INCOMPARABLE, ENTRY_TROUBLE, ENTRY_FOLDER, 1, false},
                     });
    EXPECT_EQ(list.rows[0].troubleSide, 0);
    EXPECT_STREQ(rowReason(&list, &list.rows[0]), "No such file or directory");
    EXPECT_STREQ(rowReason(&list, &list.rows[8]), "recursive directory loop");
    // A row without trouble gives an empty string, not a null pointer.
    EXPECT_STREQ(rowReason(&list, &list.rows[1]), "");
}

TEST_F(FolderScan, AnUnreadableRootIsTheScansFailure)
{
    folder("a");
    FolderList list;
    char problem[600];
    std::string a = home + "/a", missing = home + "/missing";
    // Calls scanFolders directly, since scan() expects success. A missing root fails the whole
    // scan with path and reason, whereas trouble below a root becomes a row.
    EXPECT_FALSE(scanFolders(a.c_str(), missing.c_str(), &list, problem, sizeof problem));
    EXPECT_EQ(std::string(problem), missing + ": No such file or directory");
}

TEST_F(FolderScan, FilesAreComparedByTheirBytes)
{
    std::string big(200000, 'x'), changed = big;
    // The length stays equal, so only reading as far as byte 150000 can tell the two apart.
    changed[150000] = 'y';
    write("same1", big);
    write("same2", big);
    write("changed", changed);
    // Equals the first byte of the big file, so only the length makes them differ.
    write("short", "x");
    const char *reason;
    int side;
    // Captures by reference, so reason and side hold what the latest call stored; they have no
    // value before that and are read only after the incomparable case.
    auto compare = [&](const char *a, const char *b) {
        return compareFileBytes((home + "/" + a).c_str(), (home + "/" + b).c_str(), &reason, &side);
    };
    EXPECT_EQ(compare("same1", "same2"), ROW_SAME);
    EXPECT_EQ(compare("same1", "changed"), ROW_DIFFERS); // past the first block
    EXPECT_EQ(compare("same1", "short"), ROW_DIFFERS);
    EXPECT_EQ(compare("same1", "none"), ROW_INCOMPARABLE);
    // The second name is the missing one, hence side 1.
    EXPECT_EQ(side, 1);
    EXPECT_STREQ(reason, "No such file or directory");
}

} // namespace
