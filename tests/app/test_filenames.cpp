// Command-line file names: resolution of one name and the start decision,
// on a temporary tree with files, a sub-directory, names with blanks and
// non-ASCII characters, and names that do not exist.
#include "engine/worker.h"
#include "tests/app/fake_services.h"
#include "tests/app/temptree.h"
#include "window/filenames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class FileNames : public ::testing::Test {
  protected:
    TempTree tree;
    ULONG savedMaxPath = maxPathLength;
    PSZ nameA = nullptr, nameB = nullptr;

    void SetUp() override
    {
        ASSERT_FALSE(tree.root.empty());
        resetFakeServices();
        tree.file("a.txt");
        tree.file("b.txt");
        tree.file("with space.txt");
        tree.file("\xc3\xbcn\xc3\xaf.txt"); // "ünï.txt"
        tree.file("a:");
        tree.file(".hidden");
        tree.dir("sub/deeper");
        tree.file("sub/a.txt");
        useBuffers(4096);
    }
    void TearDown() override
    {
        std::free(nameA);
        std::free(nameB);
        maxPathLength = savedMaxPath;
        EXPECT_EQ(buffersOutstanding(), 0u) << "a scratch buffer was not given back";
        EXPECT_EQ(badFrees(), 0u) << "a buffer was given back with the wrong size";
        resetFakeServices();
    }
    // Path buffers of exactly `size` bytes, as start-up takes them.
    void useBuffers(ULONG size)
    {
        maxPathLength = size;
        std::free(nameA);
        std::free(nameB);
        nameA = (PSZ)std::malloc(size);
        nameB = (PSZ)std::malloc(size);
        nameA[0] = nameB[0] = '\0';
    }
    USHORT resolve(const std::string &name)
    {
        std::strcpy(nameA, name.c_str());
        return resolveFileName(nameA);
    }
    USHORT decide(std::vector<std::string> args)
    {
        std::vector<char *> argv;
        for (auto &arg : args) argv.push_back(arg.data());
        return decideStartNames((int)argv.size(), argv.data(), nameA, nameB);
    }
};

struct ResolveCase {
    const char *name; // as typed, relative to the tree
    bool absolute;    // the tree's root goes in front
    USHORT result;
    const char *expected; // relative to the tree; "/" alone for the root
};

TEST_F(FileNames, ResolvesNamesAsTyped)
{
    const ResolveCase cases[] = {
        {"a.txt", false, RESOLVE_DONE, "/a.txt"},
        {"/a.txt", true, RESOLVE_DONE, "/a.txt"},
        {"sub", false, RESOLVE_DONE, "/sub/"},
        {"sub/", false, RESOLVE_DONE, "/sub/"},
        {"/sub/deeper/", true, RESOLVE_DONE, "/sub/deeper/"},
        {"./sub/../a.txt", false, RESOLVE_DONE, "/a.txt"},
        {"sub//a.txt", false, RESOLVE_DONE, "/sub/a.txt"},
        {"with space.txt", false, RESOLVE_DONE, "/with space.txt"},
        {"\xc3\xbcn\xc3\xaf.txt", false, RESOLVE_DONE, "/\xc3\xbcn\xc3\xaf.txt"},
        {"a:", false, RESOLVE_DONE, "/a:"}, // no drives: an ordinary name
        {".hidden", false, RESOLVE_DONE, "/.hidden"},
    };
    InDirectory here(tree.root);
    for (const ResolveCase &c : cases) {
        std::string typed = c.absolute ? tree.root + c.name : c.name;
        EXPECT_EQ(resolve(typed), c.result) << typed;
        EXPECT_EQ(std::string(nameA), tree.root + c.expected) << typed;
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(FileNames, RootStaysRoot)
{
    for (const char *typed : {"/", "//", "/.."}) {
        EXPECT_EQ(resolve(typed), RESOLVE_DONE) << typed;
        EXPECT_STREQ(nameA, "/") << typed;
    }
    EXPECT_TRUE(problems.empty());
}

TEST_F(FileNames, MissingNameOffersTheCurrentDirectory)
{
    InDirectory here(tree.path("sub"));
    EXPECT_EQ(resolve("missing.txt"), RESOLVE_ASK);
    EXPECT_EQ(std::string(nameA), tree.root + "/sub/");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can not find: " + tree.root + "/sub/missing.txt");
}

TEST_F(FileNames, NameTheSystemCannotLookAtGivesItsReasonAndShowsItsControlBytes)
{
    InDirectory here(tree.path("sub"));
    std::string component(300, 'c');
    EXPECT_EQ(resolve(component.c_str()), RESOLVE_ASK);
    EXPECT_EQ(std::string(nameA), tree.root + "/sub/");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can not access: " + tree.root + "/sub/" + component + " (File name too long)");
    problems.clear();
    EXPECT_EQ(resolve("line\nfeed\x1B[1m"), RESOLVE_ASK);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can not find: " + tree.root + "/sub/line\\nfeed\\e[1m");
}

TEST_F(FileNames, EmptyNameIsRefusedAsEmpty)
{
    InDirectory here(tree.root);
    EXPECT_EQ(resolve(""), RESOLVE_ASK);
    EXPECT_STREQ(nameA, "");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "The file name is empty: give the name of a file");
}

TEST_F(FileNames, CurrentDirectoryEndsInSlash)
{
    {
        InDirectory here(tree.path("sub/deeper"));
        EXPECT_TRUE(currentDirectoryName(nameA));
        EXPECT_EQ(std::string(nameA), tree.root + "/sub/deeper/");
    }
    {
        InDirectory here("/");
        EXPECT_TRUE(currentDirectoryName(nameA));
        EXPECT_STREQ(nameA, "/");
    }
    {
        // One byte short for the closing '/': left empty, never overrun.
        std::string deeper = tree.root + "/sub/deeper";
        useBuffers((ULONG)deeper.size() + 1);
        InDirectory here(deeper);
        EXPECT_TRUE(currentDirectoryName(nameA));
        EXPECT_STREQ(nameA, "");
        useBuffers((ULONG)deeper.size() + 2);
        EXPECT_TRUE(currentDirectoryName(nameA));
        EXPECT_EQ(std::string(nameA), deeper + "/");
    }
}

TEST_F(FileNames, RemovedCurrentDirectoryGivesAnEmptyName)
{
    tree.dir("gone");
    InDirectory here(tree.path("gone"));
    ASSERT_EQ(rmdir(tree.path("gone").c_str()), 0);
    std::strcpy(nameA, "stale");
    EXPECT_TRUE(currentDirectoryName(nameA));
    EXPECT_STREQ(nameA, "");
}

TEST_F(FileNames, NoScratchBufferEnds)
{
    InDirectory here(tree.root);
    buffersLeft = 0;
    // A full name is made in its own buffer: no scratch buffer is needed.
    EXPECT_EQ(resolve("a.txt"), RESOLVE_DONE);
    EXPECT_EQ(std::string(nameA), tree.root + "/a.txt");
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(currentDirectoryName(nameA));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Can not allocate memory");

    // Not found, and then no buffer for the current directory: both said.
    resetFakeServices();
    buffersLeft = 0;
    EXPECT_EQ(resolve("missing.txt"), RESOLVE_END);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "Can not find: " + tree.root + "/missing.txt");
    EXPECT_EQ(problems[1], "Can not allocate memory");
}

// Names that do not fit the buffer are refused, and nothing is written past
// it (the buffers are exactly maxPathLength bytes: the sanitizers watch).
TEST_F(FileNames, TooLongNamesAreRefused)
{
    InDirectory here(tree.root);
    // The tree's "sub" fills the buffer exactly, with no room for its '/'.
    std::string sub = tree.root + "/sub";
    useBuffers((ULONG)sub.size() + 1);
    EXPECT_EQ(resolve(sub), RESOLVE_ASK);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Name too long: " + sub);
    EXPECT_EQ(std::string(nameA), tree.root + "/"); // the current directory instead

    // A relative name whose full name does not fit cannot be made full.
    resetFakeServices();
    useBuffers((ULONG)tree.root.size() + 4);
    EXPECT_EQ(resolve("a.txt"), RESOLVE_ASK);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], "Cannot query a.txt");
    EXPECT_STREQ(nameA, "a.txt");

    // A command-line argument longer than the buffer is never copied.
    resetFakeServices();
    useBuffers(4096);
    std::string huge(5000, 'x');
    EXPECT_EQ(decide({huge, "b.txt"}), START_ASK);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind("Name too long: xxx", 0), 0u);
    EXPECT_LE(problems[0].size(), 511u);
    EXPECT_EQ(problems[0].substr(problems[0].size() - 3), "...");

    // Cut short between characters, not inside one.
    resetFakeServices();
    std::string wide;
    while (wide.size() < 5000) wide += "\xc3\xbc"; // "ü"
    EXPECT_EQ(decide({wide, "b.txt"}), START_ASK);
    ASSERT_EQ(problems.size(), 1u);
    std::string shown = problems[0].substr(0, problems[0].size() - 3);
    EXPECT_EQ((shown.size() - std::strlen("Name too long: ")) % 2, 0u);
    EXPECT_EQ(std::string(nameA), tree.root + "/");
    EXPECT_EQ(std::string(nameB), tree.root + "/b.txt");
}

struct DecideCase {
    std::vector<std::string> args;
    USHORT decision;
    const char *nameA; // relative to the tree
    const char *nameB;
    size_t problems;
};

TEST_F(FileNames, StartDecision)
{
    const DecideCase cases[] = {
        {{}, START_ASK, "/", "/", 0},
        {{"a.txt"}, START_ASK, "/a.txt", "/a.txt", 0},
        {{"sub"}, START_ASK, "/sub/", "/sub/", 0},
        {{"missing"}, START_ASK, "/", "/", 1},
        {{"a.txt", "b.txt"}, START_NOW, "/a.txt", "/b.txt", 0},
        {{"a.txt", "a.txt"}, START_NOW, "/a.txt", "/a.txt", 0},
        {{"a.txt", "sub"}, START_NOW, "/a.txt", "/sub/", 0},
        {{"a.txt", "sub/"}, START_NOW, "/a.txt", "/sub/", 0},
        {{"sub", "a.txt"}, START_ASK, "/sub/", "/a.txt", 0},
        {{"a.txt", "missing"}, START_ASK, "/a.txt", "/", 1},
        {{"missing", "b.txt"}, START_ASK, "/", "/b.txt", 1},
        {{"missing", "gone"}, START_ASK, "/", "/", 2},
        {{"a.txt", "b.txt", "ignored", "also ignored"}, START_NOW, "/a.txt", "/b.txt", 0},
        {{"with space.txt", "\xc3\xbcn\xc3\xaf.txt"},
         START_NOW,
         "/with space.txt",
         "/\xc3\xbcn\xc3\xaf.txt",
         0},
    };
    InDirectory here(tree.root);
    for (const DecideCase &c : cases) {
        resetFakeServices();
        std::string label = ::testing::PrintToString(c.args);
        EXPECT_EQ(decide(c.args), c.decision) << label;
        EXPECT_EQ(std::string(nameA), tree.root + c.nameA) << label;
        EXPECT_EQ(std::string(nameB), tree.root + c.nameB) << label;
        EXPECT_EQ(problems.size(), c.problems) << label;
    }
}

TEST_F(FileNames, NoBufferEndsTheProgram)
{
    InDirectory here(tree.root);
    buffersLeft = 0;
    EXPECT_GE(decide({}), 2);
    resetFakeServices();
    buffersLeft = 0;
    EXPECT_GE(decide({"missing", "b.txt"}), 2);
    // File A resolves, File B is missing and the current directory cannot
    // get its scratch buffer.
    resetFakeServices();
    buffersLeft = 0;
    EXPECT_GE(decide({"a.txt", "missing"}), 2);
    // Both names resolve without any scratch buffer.
    resetFakeServices();
    buffersLeft = 0;
    EXPECT_EQ(decide({"a.txt", "b.txt"}), START_NOW);
}

} // namespace

// Two folders open the folder window with their full names; anything else
// goes the way of decideStartNames, and nothing is said here.
TEST_F(FileNames, TwoFoldersAreRecognised)
{
    tree.dir("other");
    struct Case {
        std::vector<std::string> args;
        bool folders;
        const char *nameA, *nameB;
    } cases[] = {
        {{"sub", "other"}, true, "/sub/", "/other/"},
        {{"sub/", "./sub/deeper/.."}, true, "/sub/", "/sub/"},
        {{"sub", "other", "ignored"}, true, "/sub/", "/other/"},
        {{"sub"}, false, nullptr, nullptr},
        {{"sub", "a.txt"}, false, nullptr, nullptr},
        {{"a.txt", "sub"}, false, nullptr, nullptr},
        {{"sub", "missing"}, false, nullptr, nullptr},
    };
    InDirectory here(tree.root);
    for (const Case &c : cases) {
        resetFakeServices();
        std::string label = ::testing::PrintToString(c.args);
        std::vector<std::string> args = c.args;
        std::vector<char *> argv;
        for (auto &arg : args) argv.push_back(arg.data());
        EXPECT_EQ(bothFolders((int)argv.size(), argv.data(), nameA, nameB), c.folders ? TRUE : FALSE)
            << label;
        EXPECT_TRUE(problems.empty()) << label;
        if (!c.folders) continue;
        EXPECT_EQ(std::string(nameA), tree.root + c.nameA) << label;
        EXPECT_EQ(std::string(nameB), tree.root + c.nameB) << label;
    }
}
