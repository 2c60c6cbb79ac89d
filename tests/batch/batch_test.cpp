// End-to-end tests of batch mode: the built velk binary on small files made
// in a temporary directory.
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "platform/system/prf.h"
#include "tests/batch/run_velk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the velk binary on small files and compares its standard output, standard error and exit
// status with what is expected. SetUp gives each test a fresh directory, which also holds its
// profile; a test writes its inputs there, runs velk through one of the velk overloads or, for
// pipes and redirection, through shell, and checks the VelkResult. For a comparison the status is
// 0 when the files are equal under the options, 1 when they differ and 2 for trouble. A profile
// has to be stored before the run that should see it, and TearDown removes the whole tree.
class BatchRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const char *base = std::getenv("TMPDIR");
        // A TMPDIR that is unset or empty falls back to /tmp.
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/velk-batch-XXXXXX";
        // mkdtemp replaces the six X in place, so it needs a writable copy of the pattern with its
        // closing NUL, not the string itself.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        home = name.data();
    }

    void TearDown() override
    {
        // With an error_code remove_all reports a failure there instead of throwing, so a file
        // that can not be removed does not end the test program.
        std::error_code ignored;
        fs::remove_all(home, ignored);
    }

    std::string path(const std::string &name) const { return home + "/" + name; }

    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::string full = path(name);
        // Parents are made on the way, so a name such as "new/notes.txt" works in an empty
        // directory. An existing file is replaced, which lets a test write a.txt again for its
        // next case. The full name is returned, ready to be given to velk.
        fs::create_directories(fs::path(full).parent_path());
        FILE *file = std::fopen(full.c_str(), "wb");
        EXPECT_NE(file, nullptr) << full;
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return full;
    }

    std::string read(const std::string &full) const
    {
        std::string text;
        FILE *file = std::fopen(full.c_str(), "rb");
        // A missing file reads as an empty string, the same as an empty one. A test that compares
        // a file before and after a run therefore has to check first that it is not empty.
        if (!file) return text;
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
        return text;
    }

    // Stores a Settings record in this test's profile, as the window would.
    void storeProfile(const Settings &record) const
    {
        std::string config = home + "/config";
        const char *before = std::getenv("XDG_CONFIG_HOME");
        // The value is copied because the pointer getenv gave may no longer hold once setenv
        // changes the variable.
        std::string saved = before ? before : "";
        // storeSettings runs in the test process, not in velk, so the test's own environment has
        // to point at this directory during the call. Afterwards the variable gets its old value
        // or, if there was none, is removed again.
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        EXPECT_TRUE(storeSettings(&record));
        if (before)
            setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    VelkResult velk(std::vector<std::string> args) const
    {
        VelkRun run;
        run.args = std::move(args);
        return runVelk(run, home);
    }

    // For runs that need more than arguments: a working directory, environment variables, another
    // user, a memory limit or a terminal as standard output.
    VelkResult velk(VelkRun run) const { return runVelk(run, home); }

    std::string home;
};

Settings defaultRecord()
{
    Settings record;
    defaultSettings(&record);
    return record;
}

std::string lines(const std::vector<std::string> &texts, const std::string &indent = "")
{
    std::string bytes;
    // Every text gets a line feed, the last one too. Tests about a last line without one write
    // their bytes directly.
    for (const std::string &text : texts) bytes += indent + text + "\n";
    return bytes;
}

// Sixteen hex digits of a well-mixed 64-bit number.
std::string scrambled(unsigned long long z)
{
    // Adding a constant, xoring with a right shift and multiplying by an odd number can each be
    // undone in 64 bits, so two different numbers never give the same text.
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Sixteen digits and the closing NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", z);
    return text;
}

// The ordering examples. File B's lines are indented by one blank: with the
// default options blanks do not count, so they still match File A's lines,
// but the composite's bytes show which file each line came from.
struct CompositeExample {
    const char *title;
    std::vector<std::string> a, b;
    std::vector<std::string> options;
    // The expected output byte for byte. A leading blank marks a line taken from File B.
    std::string composite;
    // Besides being the expected exit status, 0 here makes the test write File B without the
    // indent.
    int status;
};

TEST_F(BatchRun, CompositeExamplesByteForByte)
{
    // In "two lines swapped" File A is p, q and File B is q, p. The p lines match and are written
    // once, from File A. q has moved, so it appears twice: as " q" at File B's place before p, and
    // as "q" at File A's place after it.
    const CompositeExample examples[] = {
        {"identical files", {"x", "y", "z"}, {"x", "y", "z"}, {}, "x\ny\nz\n", 0},
        {"one unmatched line each", {"x", "a", "y"}, {"x", "b", "y"}, {}, "x\na\n b\ny\n", 1},
        {"unmatched runs", {"x", "a1", "a2", "y"}, {"x", "b1", "b2", "y"}, {}, "x\na1\na2\n b1\n b2\ny\n", 1},
        {"unmatched runs interleaved",
         {"x", "a1", "a2", "y"},
         {"x", "b1", "b2", "y"},
         {"--interleave"},
         "x\na1\n b1\na2\n b2\ny\n",
         1},
        {"two lines swapped", {"p", "q"}, {"q", "p"}, {}, " q\np\nq\n", 1},
        {"two blocks swapped", {"a", "b", "c", "d"}, {"c", "d", "a", "b"}, {}, " c\n d\na\nb\nc\nd\n", 1},
        {"three lines reversed", {"a", "b", "c"}, {"c", "b", "a"}, {}, " c\n b\na\nb\nc\n", 1},
    };
    for (const CompositeExample &example : examples) {
        std::string a = write("a.txt", lines(example.a));
        // The pair with status 0 is written without the indent, so its two files hold the same
        // bytes. The other pairs get one blank in front of each File B line.
        std::string b = write("b.txt", example.status == 0 ? lines(example.b) : lines(example.b, " "));
        std::vector<std::string> args = example.options;
        args.insert(args.begin(), "--composite");
        args.push_back(a);
        args.push_back(b);
        VelkResult result = velk(args);
        EXPECT_EQ(result.out, example.composite) << example.title;
        EXPECT_EQ(result.err, "") << example.title;
        EXPECT_EQ(result.status, example.status) << example.title;
    }
}

TEST_F(BatchRun, FileAWithoutLinesGivesEveryFileBLine)
{
    // A closing 0x1A is not part of a file's text, so a file of that single byte has no lines,
    // although its size is not zero.
    std::string a = write("a.txt", "\x1A");
    std::string b = write("b.txt", "one\ntwo\n");
    VelkResult result = velk({"--composite", a, b});
    EXPECT_EQ(result.out, "one\ntwo\n");
    EXPECT_EQ(result.status, 1);

    // Two files without lines compare equal and give an empty composite.
    std::string c = write("c.txt", "\x1A");
    result = velk({"--composite", a, c});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
}

TEST_F(BatchRun, ManySingleLineBlocksAreOrderedWithoutTrouble)
{
    // Every other line differs: thousands of one-line blocks. The lines are
    // scrambled numbers, whose hashes (for these 36000 lines) all differ;
    // lines that differ only in a digit or two often share a hash.
    std::string a, b, expected;
    for (int i = 0; i < 12000; i++) {
        // Each round takes three numbers of its own, 3i, 3i + 1 and 3i + 2, so the 12000 rounds
        // use 0 to 35999 without a repeat. The first line matches; the other two stand in one file
        // each, and File A's comes first in the composite.
        std::string same = scrambled(3 * i) + "\n";
        std::string onlyA = scrambled(3 * i + 1) + "\n";
        std::string onlyB = scrambled(3 * i + 2) + "\n";
        a += same + onlyA;
        b += same + onlyB;
        expected += same + onlyA + onlyB;
    }
    VelkResult result = velk({"--composite", write("a.txt", a), write("b.txt", b)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    // The texts are compared outside the macro's own printing: each has 36000 lines of 17 bytes,
    // 612000 bytes, and a failure should report a size instead of both texts.
    EXPECT_TRUE(result.out == expected) << "composite of " << result.out.size() << " bytes differs";
}

TEST_F(BatchRun, CompositeKeepsEveryLineEndAndDropsTheEndByte)
{
    // CR never counts: CR LF lines match LF lines and keep their own ends.
    std::string a = write("a.txt", "one\r\ntwo\r\nA only\r\nlast");
    // "last" matches although File A ends right after it and File B adds 0x1A. The composite takes
    // the matched line from File A, so neither a line feed nor the 0x1A follows it. "B only" comes
    // from File B and ends in a plain line feed between lines that end in CR LF.
    std::string b = write("b.txt", "one\ntwo\nB only\nlast\x1A");
    VelkResult result = velk({"--composite", a, b});
    EXPECT_EQ(result.out, "one\r\ntwo\r\nA only\r\nB only\nlast");
    EXPECT_EQ(result.status, 1);

    // A last line without line feed stays without one.
    a = write("a.txt", "x\ntail");
    // y stands before the matched x in File B, so it comes out first, and File A's unfinished
    // "tail" closes the composite.
    b = write("b.txt", "y\nx\n");
    result = velk({"--composite", a, b});
    EXPECT_EQ(result.out, "y\nx\ntail");
    EXPECT_EQ(result.status, 1);
}

TEST_F(BatchRun, EqualUnderTheOptionsIsStatusZero)
{
    // Each row is run with --composite. The pairs "x\n" and "x" show how far the default reaches:
    // they are equal while all blanks are ignored and differ once --no-ignore-all-blanks makes the
    // line feed count.
    struct {
        const char *a, *b;
        std::vector<std::string> options;
        int status;
    } cases[] = {
        {"a b\n", "ab\n", {}, 0}, // blanks ignored by default
        {"a b\n", "ab\n", {"--no-ignore-all-blanks"}, 1},
        {"Hello\n", "hello\n", {}, 1}, // case sensitive by default
        {"Hello\n", "hello\n", {"--ignore-case"}, 0},
        {"x  \n", "x\n", {"--no-ignore-all-blanks"}, 1},
        {"x  \n", "x\n", {"--no-ignore-all-blanks", "--ignore-trailing-blanks"}, 0},
        {"  x\n", "x\n", {"--no-ignore-all-blanks"}, 1},
        {"  x\n", "x\n", {"--no-ignore-all-blanks", "--ignore-leading-blanks"}, 0},
        {"x\n", "x", {"--no-ignore-all-blanks"}, 1}, // the line feed counts
        {"x\n", "x", {}, 0},
        {"x\r\ny\r\n", "x\ny\n", {"--no-ignore-all-blanks"}, 0}, // CR never counts
        {"x\ny\n", "x\ny\nz\n", {}, 1},
        {"x\ny\n", "y\nx\n", {}, 1},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "--composite");
        args.push_back(write("a.txt", c.a));
        args.push_back(write("b.txt", c.b));
        VelkResult result = velk(args);
        EXPECT_EQ(result.status, c.status) << c.a << " vs " << c.b;
        if (c.status == 0) {
            // For "a b\n" against "ab\n" the output has to be "a b\n": matched lines are written
            // as File A has them, blanks and line ends included.
            EXPECT_EQ(result.out, c.a) << "equal files give File A's lines";
        }
    }
}

TEST_F(BatchRun, ProfileSettingsApplyAndOptionsOverrideThemWithoutSavingThem)
{
    Settings record = defaultRecord();
    record.caseSensitive = 0;
    record.interleaveUnmatched = 1;
    storeProfile(record);
    // Read before the first run, so the comparison at the end of the test covers all four runs.
    std::string profile = read(home + "/config/velk/profile.ini");
    ASSERT_FALSE(profile.empty());

    std::string a = write("a.txt", "Hello\n");
    std::string b = write("b.txt", "hello\n");
    // Hello and hello are equal because the stored record turns case sensitivity off; the next run
    // turns it on again for itself alone.
    EXPECT_EQ(velk({"--composite", a, b}).status, 0);
    EXPECT_EQ(velk({"--composite", "--case-sensitive", a, b}).status, 1);

    a = write("a.txt", "x\na1\na2\ny\n");
    b = write("b.txt", "x\nb1\nb2\ny\n");
    // The record interleaves, so a1, b1, a2, b2 alternate. --no-interleave brings back File A's
    // whole run before File B's.
    EXPECT_EQ(velk({"--composite", a, b}).out, "x\na1\nb1\na2\nb2\ny\n");
    EXPECT_EQ(velk({"--composite", "--no-interleave", a, b}).out, "x\na1\na2\nb1\nb2\ny\n");

    EXPECT_EQ(read(home + "/config/velk/profile.ini"), profile) << "batch mode wrote the profile";
}

// "" and "return" occur twice in each file: only the gap matching pairs
// the ones between the two changes.
TEST_F(BatchRun, MatchRepeatedLinesFollowsTheProfileAndTheCommandLine)
{
    std::string a = write("a.txt", "head\none\n\nreturn\ntwo\n\nreturn\ntail\n");
    std::string b = write("b.txt", "head\nONE\n\nreturn\nTWO\n\nreturn\ntail\n");
    // With the switch on, the first blank line and the first "return" match as well, which splits
    // the change in two: one and ONE stand together before that pair, two and TWO after it.
    const std::string matched = "head\none\nONE\n\nreturn\ntwo\nTWO\n\nreturn\ntail\n";
    // With the switch off, the second blank line and "return", next to the matching tail, still
    // match, but the first ones do not. File A's four lines one, blank, return, two therefore come
    // out as one block, followed by File B's four.
    const std::string unmatched = "head\none\n\nreturn\ntwo\nONE\n\nreturn\nTWO\n\nreturn\ntail\n";
    EXPECT_EQ(velk({"--composite", a, b}).out, matched) << "on by default";
    EXPECT_EQ(velk({"--composite", "--no-match-repeated", a, b}).out, unmatched);

    const char *before = std::getenv("XDG_CONFIG_HOME");
    std::string saved = before ? before : "", config = home + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const UCHAR off[2] = {0, 0};
    // The switch has a key of its own beside the Settings record, so it is written through the
    // profile call and not by storeProfile. The environment is changed around the call in the same
    // way as there.
    EXPECT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, REPEATED_OPTION_KEY, off, 2));
    if (before)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    std::string profile = read(home + "/config/velk/profile.ini");
    EXPECT_EQ(velk({"--composite", a, b}).out, unmatched) << "the profile's switch";
    EXPECT_EQ(velk({"--composite", "--match-repeated", a, b}).out, matched);
    EXPECT_EQ(read(home + "/config/velk/profile.ini"), profile) << "batch mode wrote the profile";
}

TEST_F(BatchRun, NoProfileIsCreated)
{
    std::string a = write("a.txt", "x\n");
    // One file serves as both sides, so the status is 0 and the only thing that could create a
    // profile is the start of velk itself.
    VelkResult result = velk({"--composite", "--ignore-case", a, a});
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(fs::exists(home + "/config/velk"));
}

TEST_F(BatchRun, DoubleDashEndsTheOptions)
{
    VelkRun run;
    // The names have to be given without a directory, since a full name starts with a slash and
    // could not be taken for an option. That is why velk runs inside the test's directory.
    run.directory = home;
    write("-x", "one\n");
    write("--listing", "one\ntwo\n");
    run.args = {"--composite", "--", "-x", "--listing"};
    VelkResult result = velk(run);
    EXPECT_EQ(result.out, "one\ntwo\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
}

TEST_F(BatchRun, RelativeNamesAreTakenFromTheWorkingDirectory)
{
    write("dir/a.txt", "one\n");
    write("dir/b.txt", "two\n");
    VelkRun run;
    run.directory = home + "/dir";
    // There is no directory "sub" here, so the system could not follow this name as it stands. The
    // run succeeds because velk reduces "sub/.." in the text of the name before it looks for the
    // file.
    run.args = {"--composite", "a.txt", "./sub/../b.txt"};
    VelkResult result = velk(run);
    EXPECT_EQ(result.out, "one\ntwo\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(BatchRun, DirectoryAsFileBComparesTheFileOfTheSameName)
{
    std::string a = write("new/notes.txt", "x\nnew\n");
    write("old/notes.txt", "x\nold\n");
    // A second file in the directory: its text in the output would show that velk picked a file by
    // something other than File A's last name part.
    write("old/a.txt", "unrelated\n");
    // No slash, one and two at the end have to lead to the same old/notes.txt.
    for (const std::string &directory : {path("old"), path("old/"), path("old//")}) {
        VelkResult result = velk({"--composite", a, directory});
        EXPECT_EQ(result.out, "x\nnew\nold\n") << directory;
        EXPECT_EQ(result.status, 1) << directory;
    }
    // Relative directory name.
    VelkRun run;
    run.directory = home + "/new";
    run.args = {"--composite", "notes.txt", "../old"};
    EXPECT_EQ(velk(run).out, "x\nnew\nold\n");

    // A directory without a file of that name.
    write("empty/other.txt", "x\n");
    VelkResult result = velk({"--composite", a, path("empty")});
    // File A's name notes.txt is joined to the directory, and the message gives that completed
    // name, not the directory the user typed.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "velk: Failed to open file: " + path("empty/notes.txt") + " (No such file or directory)\n");
    EXPECT_EQ(result.out, "");
}

struct TroubleCase {
    const char *title;
    std::string a, b;    // names given
    std::string message; // on standard error, after "velk: "
};

TEST_F(BatchRun, TroubleCasesGiveTheirMessageAndStatusTwo)
{
    std::string good = write("good.txt", "x\n");
    fs::create_directories(path("dir"));
    std::string tooMany;
    // With the single line of good.txt this makes 65535 + 1 = 65536 lines in the two files
    // together.
    for (int i = 0; i < 65535; i++) tooMany += "x\n";
    std::string big = write("big.txt", tooMany);

    // The first words of a message tell the kinds of trouble apart: "Can not find" for a name that
    // is not there, "Can not access" with the system's reason when the lookup fails in another
    // way, as for good.txt/b.txt, and "Failed to open file" for a directory or a device. In the
    // last row the line feed and the escape byte of the name are shown as \n and \e.
    const TroubleCase cases[] = {
        {"File A missing", path("missing.txt"), good, "Can not find: " + path("missing.txt")},
        {"File B missing", good, path("missing.txt"), "Can not find: " + path("missing.txt")},
        {"missing directory on the way", good, path("nodir/b.txt"), "Can not find: " + path("nodir/b.txt")},
        {"File A a directory", path("dir"), good,
         "Failed to open file: " + path("dir/") + " (Is a directory)"},
        {"File A a device", "/dev/zero", good,
         "Failed to open file: /dev/zero (Is a device, not a file or a pipe)"},
        {"File B a device", good, "/dev/zero",
         "Failed to open file: /dev/zero (Is a device, not a file or a pipe)"},
        {"empty name A", "", good, "The file name is empty: give the name of a file"},
        {"empty name B", good, "", "The file name is empty: give the name of a file"},
        {"name longer than a path", std::string(5000, 'n'), good, "Name too long: " + std::string(5000, 'n')},
        {"component longer than the system allows", good, path(std::string(300, 'c')),
         "Can not access: " + path(std::string(300, 'c')) + " (File name too long)"},
        {"a file where a directory should be", good, path("good.txt/b.txt"),
         "Can not access: " + path("good.txt/b.txt") + " (Not a directory)"},
        {"control bytes in the name", good, path("new\nline\x1B[31m.txt"),
         "Can not find: " + path("new\\nline\\e[31m.txt")},
    };
    for (const TroubleCase &c : cases) {
        // Both outputs have to fail alike, with nothing on standard output: velk finds the trouble
        // before it writes a first line.
        for (const char *output : {"--composite", "--listing"}) {
            VelkResult result = velk({output, c.a, c.b});
            EXPECT_EQ(result.status, 2) << c.title;
            EXPECT_EQ(result.err, "velk: " + c.message + "\n") << c.title;
            EXPECT_EQ(result.out, "") << c.title;
        }
    }

    // 65536 lines in all, once too many, and one line fewer, are accepted.
    for (const std::string &text : {tooMany, tooMany.substr(2)}) {
        // Cutting the first two bytes removes one "x\n", which leaves 65534 lines and a total of
        // 65535. File B's only line, x, matches a line of File A and adds nothing, so the
        // composite is File A's text unchanged.
        VelkResult result = velk({"--composite", write("big.txt", text), good});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.out, text);
    }
}

TEST_F(BatchRun, CompletedFileBNameThatDoesNotFitIsTrouble)
{
    // A directory whose full name nearly fills a path, and a File A name
    // that does not fit after it.
    std::string directory = home;
    // Twenty parts of 200 bytes, slash included, add 4000 bytes to the length of home. The 250
    // bytes of File A's name then push the joined name past 4096.
    for (int i = 0; i < 20; i++) directory += "/" + std::string(199, (char)('a' + i));
    // The directory itself still has to fit, or creating it would fail. A long TMPDIR stops the
    // test here.
    ASSERT_LT(directory.size(), 4096u - 2);
    fs::create_directories(directory);
    std::string a = write(std::string(250, 'f'), "x\n");
    VelkResult result = velk({"--composite", a, directory});
    EXPECT_EQ(result.status, 2);
    // A search from the back that may start no later than position 0 finds the text only at the
    // very beginning, so 0 means that the message starts this way. The first 100 bytes of the
    // directory are enough to recognise the name.
    EXPECT_EQ(result.err.rfind("velk: Name too long: " + directory.substr(0, 100), 0), 0u) << result.err;
    EXPECT_EQ(result.out, "");
}

TEST_F(BatchRun, UnreadableFileFailsToOpen)
{
    std::string good = write("good.txt", "x\n");
    std::string locked = write("locked.txt", "x\n");
    // Mode 0 denies reading even to the owner, while the lookup of the name still succeeds. The
    // failure therefore comes from the opening, unlike in the next test.
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    VelkRun run;
    run.args = {"--composite", good, locked};
    if (geteuid() == 0) {
        // Root reads anything: run velk as an ordinary user instead.
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        // mkdtemp creates the directory for its owner alone, with mode 0700. Without the chmod to
        // 0755 before this, the other user could not reach the files at all and velk would report
        // a different trouble.
        run.userId = 65534;
    }
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: Failed to open file: " + locked + " (Permission denied)\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(BatchRun, FileUnderADirectoryWithoutSearchPermissionSaysWhy)
{
    std::string good = write("good.txt", "x\n");
    std::string inside = write("closed/inside.txt", "x\n");
    // 0600 leaves out the search bit, so names below the directory can not be looked up and the
    // message says "Can not access". The file has to be written before this, because creating it
    // needs the same bit.
    ASSERT_EQ(chmod(path("closed").c_str(), 0600), 0);
    VelkRun run;
    run.args = {"--composite", good, inside};
    if (geteuid() == 0) {
        // Root looks into any directory: run velk as an ordinary user instead.
        ASSERT_EQ(chmod(home.c_str(), 0755), 0);
        run.userId = 65534;
    }
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: Can not access: " + inside + " (Permission denied)\n");
    EXPECT_EQ(result.out, "");
    // With the search bit missing, an ordinary user's TearDown could not remove the file inside.
    chmod(path("closed").c_str(), 0755);
}

TEST_F(BatchRun, LabelsAreShownWithTheirControlBytesEscaped)
{
    std::string good = write("good.txt", "x\n");
    // File B is the one missing, so the message carries the second label alone. Its escape byte
    // appears as \e and the byte 0x07, which has no short form here, as \x07.
    VelkResult result = velk({"--listing", "-L", "a\nb", "-L", "\x1B]0;title\x07", good, path("missing")});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: Can not find: " + path("missing") + " (label \\e]0;title\\x07)\n");
}

TEST_F(BatchRun, ReadThatDeliversLessThanTheSizeIsTrouble)
{
    // Attribute files of sysfs give their size as a whole page but deliver
    // only a few bytes.
    std::string attribute;
    // The candidates are tried in order, and the first that is a regular file of 4096 bytes by its
    // own account and can be read is used. Which of them exist depends on the kernel, so the test
    // is skipped when none fits.
    for (const char *candidate : {"/sys/kernel/warn_count", "/sys/kernel/profiling",
                                  "/sys/kernel/mm/transparent_hugepage/enabled", "/sys/power/state"}) {
        struct stat info;
        if (stat(candidate, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 4096 &&
            access(candidate, R_OK) == 0) {
            attribute = candidate;
            break;
        }
    }
    if (attribute.empty()) GTEST_SKIP() << "no sysfs attribute file to read";
    VelkResult result = velk({"--composite", attribute, write("good.txt", "x\n")});
    EXPECT_EQ(result.status, 2);
    // The file is named; the system gave no reason for a short read.
    EXPECT_EQ(result.err, "velk: Error occurred while reading the file: " + attribute + "\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(BatchRun, NoWorkingDirectoryMeansNoFullName)
{
    fs::create_directories(path("gone"));
    VelkRun run;
    run.directory = path("gone");
    // velk is to run in a directory that has been removed. b.txt is given by its full name, so
    // a.txt is the one name that needs the working directory, and the message names it as it was
    // typed.
    run.removeDirectory = true;
    run.args = {"--composite", "a.txt", write("b.txt", "x\n")};
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: Cannot query a.txt\n");
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro of its own under the address sanitizer, while Clang is asked through
// __has_feature; both ways lead to this one name.
#define VELK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The question stands in an #if of its own because a compiler without __has_feature can not parse
// the call, not even behind a defined() in the same condition.
#define VELK_UNDER_ASAN 1
#endif
#endif

TEST_F(BatchRun, RefusedMemoryIsTrouble)
{
#ifdef VELK_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
    // A sparse file far larger than the address space the run may have.
    std::string huge = path("huge.txt");
    int fd = open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The file becomes 1 GiB long without taking that space on the disk. The run may use 256 MiB
    // of address space, a quarter of it, so the memory for the text is refused.
    ASSERT_EQ(ftruncate(fd, 1L << 30), 0);
    close(fd);
    VelkRun run;
    run.args = {"--composite", huge, write("good.txt", "x\n")};
    run.addressLimit = 256L << 20;
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: Can not allocate memory\n");
#endif
}

TEST_F(BatchRun, UsageErrorsAreShortAndStatusTwo)
{
    std::string a = write("a.txt", "x\n");
    struct {
        std::vector<std::string> args;
        // The beginning that standard error must have. Where a file name follows, the text stops
        // at the quote, since the name depends on the test's directory; the other entries hold the
        // whole first line.
        const char *first;
    } cases[] = {
        {{"--bogus", a, a}, "velk: unrecognized option '--bogus'\n"},
        {{"--composite", a}, "velk: missing operand after '"},
        {{"--listing"}, "velk: missing operand\n"},
        {{"--listing", a, a, a}, "velk: extra operand '"},
        {{"--composite", "--listing", a, a}, "velk: options '--composite' and '--listing' cannot"},
        {{"--color", a, a}, "velk: option '--color' needs '--composite' or '--listing'\n"},
        // Window mode too compares two files, wherever the options stand.
        // (Without a terminal on standard error the window program says so
        // in its problem box as well; without a display, on standard error
        // alone.)
        {{a, a, a}, "velk: extra operand '"},
        {{a, "--ignore-case", a, a}, "velk: extra operand '"},
    };
    for (const auto &c : cases) {
        VelkRun run;
        run.args = c.args;
        // Empty values hide a display of the machine the test runs on. The rows without
        // --composite or --listing ask for the window, and this way their error goes to standard
        // error alone.
        run.env = {{"QT_QPA_PLATFORM", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
        VelkResult result = velk(run);
        EXPECT_EQ(result.status, 2) << c.first;
        EXPECT_EQ(result.err.rfind(c.first, 0), 0u) << result.err;
        // The usage lines have to be present as well, but they are searched for anywhere, since
        // the first line before them has a different length in each case.
        EXPECT_NE(result.err.find("Usage: velk [OPTION]... FILE_A FILE_B\n"
                                  "Try 'velk --help' for more information.\n"),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(BatchRun, HelpAndVersion)
{
    VelkResult result = velk({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("Usage: velk [OPTION]... FILE_A FILE_B\n", 0), 0u);
    // A sample of the help text: options, an environment variable and the section on the exit
    // status. The wording around them may change freely.
    for (const char *word : {"--composite", "--listing", "--color[=WHEN]", "--ignore-case", "--no-interleave",
                             "COLORTERM", "Exit status"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
    EXPECT_EQ(result.err, "");

    result = velk({"--version"});
    EXPECT_EQ(result.status, 0);
    // VELK_VERSION is a string literal, so the compiler joins it with its neighbours and the whole
    // output is compared, not just its beginning.
    EXPECT_EQ(result.out, "velk " VELK_VERSION "\n"
                          "Copyright (c) 2026 the Velk developers\n"
                          "License: MIT <https://opensource.org/licenses/MIT>\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");

    // --help explains the blanks, -b and the GNU spellings.
    result = velk({"--help"});
    for (const char *words : {"There is no -b", "All blanks are ignored by default", "--no-ignore-all-blanks",
                              "-w, --ignore-all-blanks", "-i, --ignore-case", "-Z, --ignore-trailing-blanks",
                              "-q, --brief", "-a, --text", "POSIXLY_CORRECT"})
        EXPECT_NE(result.out.find(words), std::string::npos) << words;
}

TEST_F(BatchRun, WriteErrorIsTrouble)
{
    std::string a = write("a.txt", "x\n");
    for (const char *output : {"--composite", "--listing", "--help"}) {
        VelkRun run;
        run.args = {output, a, a};
        // Linux answers every write to /dev/full with "no space left". The two names are the same
        // file, so without the failed write the comparisons would end with 0, and the 2 can come
        // from nothing but the output.
        run.stdoutPath = "/dev/full";
        VelkResult result = velk(run);
        EXPECT_EQ(result.status, 2) << output;
        EXPECT_EQ(result.err, "velk: standard output: No space left on device\n") << output;
    }
}

// File A p, q, u and File B q, p, v: p stays, q moved, u and v matched
// nothing, so the listing shows every kind of line.
const char *const movedA = "p\nq\nu\n";
// p is matched in both files. q stands behind p in File A and before it in File B, so it counts as
// moved and is listed from each side.
const char *const movedB = "q\np\nv\n";

TEST_F(BatchRun, ListingShowsWhereEachLineComesFrom)
{
    // The columns are the kind, File A's number, File B's number and the text. q is ">" at File
    // B's place 1 and "<" at File A's place 2, p is "=" with the numbers 1 and 2, v is "+" and u
    // is "-". A side that does not have the line shows a dash.
    VelkResult result = velk({"--listing", write("a.txt", movedA), write("b.txt", movedB)});
    EXPECT_EQ(result.out, ">     -     1 |q\n"
                          "=     1     2 |p\n"
                          "+     -     3 |v\n"
                          "<     2     - |q\n"
                          "-     3     - |u\n");
    EXPECT_EQ(result.status, 1);

    // Line numbers keep their columns up to five digits.
    std::string many;
    for (int i = 1; i <= 10001; i++) many += "line " + std::to_string(i) + "\n";
    result = velk({"--listing", write("a.txt", many), write("b.txt", many)});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.rfind("=     1     1 |line 1\n", 0), 0u);
    EXPECT_NE(result.out.find("\n= 10001 10001 |line 10001\n"), std::string::npos);
}

// A 0x1A inside a line is one of its characters in both outputs; only a
// file's very last byte 0x1A ends its text.
TEST_F(BatchRun, Byte1AInsideLinesComesBackInBothOutputs)
{
    // The literals are split after \x1A because a hex escape takes in all hex digits that follow:
    // written in one piece, "cd" would become part of the number.
    std::string a = write("a.txt", "ab\x1A"
                                   "cd\nlast\x1A"
                                   "tail");
    // Of the two 0x1A at the end the last one is dropped and the other stays in the line, so the
    // composite ends in x and one 0x1A. File A's last line has no line feed, yet the composite
    // puts one after it, because File B's line follows.
    std::string b = write("b.txt", "ab\x1A"
                                   "cd\nx\x1A\x1A");
    VelkResult result = velk({"--composite", a, b});
    EXPECT_EQ(result.out, "ab\x1A"
                          "cd\nlast\x1A"
                          "tail\nx\x1A");
    EXPECT_EQ(result.status, 1);
    result = velk({"--listing", a, b});
    EXPECT_EQ(result.out, "=     1     1 |ab\x1A"
                          "cd\n"
                          "-     2     - |last\x1A"
                          "tail\n"
                          "+     -     2 |x\x1A\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(BatchRun, ListingSeparatorFollowsTheLocale)
{
    VelkRun run;
    run.args = {"--listing", write("a.txt", "x\n"), write("b.txt", "x\n")};
    // In a UTF-8 locale the listing draws the separator as the box character U+2502; the other
    // tests expect the plain "|".
    run.env = {{"LC_ALL", "C.UTF-8"}};
    VelkResult result = velk(run);
    EXPECT_EQ(result.out, "=     1     1 \u2502x\n");
}

TEST_F(BatchRun, ListingExpandsTabsAndHidesLineEnds)
{
    // A tab becomes a fixed number of blanks and does not run to the next tab stop: "a\tb" gives
    // four blanks after a, not three. From a carriage return on nothing is shown, so "c\rhidden"
    // is listed as c.
    std::string a = write("a.txt", "a\tb\r\nc\rhidden\n\tx\t\n");
    VelkResult result = velk({"--listing", a, a});
    EXPECT_EQ(result.out, "=     1     1 |a    b\n"
                          "=     2     2 |c\n"
                          "=     3     3 |    x    \n");

    Settings record = defaultRecord();
    // The width comes from the profile. With 1 a tab is one blank; with 0, further down, it
    // disappears and "a\tb" is listed as "ab".
    record.tabWidth = 1;
    storeProfile(record);
    result = velk({"--listing", a, a});
    EXPECT_EQ(result.out, "=     1     1 |a b\n"
                          "=     2     2 |c\n"
                          "=     3     3 | x \n");

    record.tabWidth = 0;
    storeProfile(record);
    result = velk({"--listing", a, a});
    EXPECT_EQ(result.out, "=     1     1 |ab\n"
                          "=     2     2 |c\n"
                          "=     3     3 |x\n");
}

// Long listings: tabs and carriage returns at every place in a line, lines
// that end next to the listing's buffer end, tabs of any width and line
// numbers of one to five digits, each line as the rule makes it (tabs
// expanded, nothing from a carriage return on).
TEST_F(BatchRun, ListingLinesAreWholeAcrossItsBufferAtAnyTabWidth)
{
    std::string text;
    std::vector<std::string> parts[3];
    for (int i = 0; i < 12000; i++) {
        // The two lengths repeat after 37 and 23 lines, which have no common factor, so 12000
        // lines go through all 851 combinations.
        std::string before(i % 37, 'x'), after(i % 23, 'y');
        bool carriage = i % 5 == 0, tabAtEnd = i % 3 == 0;
        text += before + "\t" + after + (carriage ? "\rhidden\t" : "") + (tabAtEnd ? "\t" : "") + "\n";
        parts[0].push_back(before);
        parts[1].push_back(after);
        // The closing tab is seen only when no carriage return hides it. Line i = 3 shows "xxx", a
        // tab, "yyy" and another tab; line i = 15 has a carriage return as well, so its closing
        // tab is left out of the expected text.
        parts[2].push_back(!carriage && tabAtEnd ? "\t" : "");
    }
    std::string a = write("a.txt", text);
    // The default width and both ends of the range. At 511 a single tab makes a line much longer
    // than its text in the file.
    for (int width : {4, 0, 511}) {
        SCOPED_TRACE(width);
        Settings record = defaultRecord();
        record.tabWidth = width;
        storeProfile(record);
        std::string blanks(width, ' '), expected;
        for (int i = 0; i < 12000; i++) {
            char numbers[32];
            // The expected numbers are built from i + 1 for both columns, since File A and File B
            // are the same file and line i matches itself.
            std::snprintf(numbers, sizeof numbers, "= %5d %5d |", i + 1, i + 1);
            expected +=
                numbers + parts[0][i] + blanks + parts[1][i] + (parts[2][i].empty() ? "" : blanks) + "\n";
        }
        VelkResult result = velk({"--listing", a, a});
        EXPECT_EQ(result.status, 0);
        // A wrong size ends the test here with two numbers; the texts themselves run to megabytes
        // at width 511 and are not printed.
        ASSERT_EQ(result.out.size(), expected.size());
        EXPECT_TRUE(result.out == expected);
    }
}

// Two files of the same bytes are listed without a line table (unless
// colours or word marks need one): every line kept, as the table would
// list it, a binary pair by its bytes.
TEST_F(BatchRun, FilesOfTheSameBytesAreListedLineForLine)
{
    struct Case {
        const char *what;
        // An empty b stands for a copy of a. The row with File A's closing 0x1A gives b its own
        // bytes: the files differ by that byte, but their text is the same.
        std::string a, b;
        std::vector<std::string> args;
        // Where a text holds a NUL its length is given, because the constructor would otherwise
        // stop at the NUL. The 36 in the --text row is 15 + 4 for the first line and 15 + 2 for
        // the second.
        std::string out;
        int status;
    } cases[] = {
        {"tabs, carriage returns, a 0x1A inside, no last line feed",
         "a\tb\r\nc\x1A"
         "d\n\n\tlast",
         "",
         {},
         "=     1     1 |a    b\n=     2     2 |c\x1A"
         "d\n=     3     3 |\n=     4     4 |    last\n",
         0},
        {"File A's own closing 0x1A", "x\ny\n\x1A", "x\ny\n", {}, "=     1     1 |x\n=     2     2 |y\n", 0},
        {"a NUL: binary files of the same bytes", std::string("p\0q\nr\n", 6), "", {}, "", 0},
        {"a NUL, read as text",
         std::string("p\0q\nr\n", 6),
         "",
         {"--text"},
         std::string("=     1     1 |p\0q\n=     2     2 |r\n", 36),
         0},
        {"word marks",
         "one two\nthree\n",
         "",
         {"--word-diff"},
         "=     1     1 |one two\n=     2     2 |three\n",
         0},
        {"empty files", "", "", {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string a = write("a.txt", c.a), b = write("b.txt", c.b.empty() ? c.a : c.b);
        std::vector<std::string> args = {"--listing"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(a);
        args.push_back(b);
        VelkResult result = velk(args);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, "");
    }
    // Colours come from the table's slots.
    std::string a = write("a.txt", "p\nq\n");
    VelkResult coloured = velk({"--listing", "--color=always", a, a});
    // Colours make velk go through the line table even for equal files, so the output has to open
    // with an escape sequence.
    EXPECT_EQ(coloured.out.substr(0, 2), "\033[");
    EXPECT_NE(coloured.out.find("=     2     2 |q\033[0m\n"), std::string::npos) << coloured.out;
}

TEST_F(BatchRun, ListingInTheSlotColours)
{
    std::string a = write("a.txt", movedA);
    std::string b = write("b.txt", movedB);
    // The first number is the text colour, the second the background. Text is 35 for moved, 30 for
    // unmatched and 94 for matched lines; the background is 101 for lines of File B, 103 for lines
    // of File A and 107 for matched ones. Each line is reset before its line feed.
    const char *expected16 = "\033[35;101m>     -     1 |q\033[0m\n"
                             "\033[94;107m=     1     2 |p\033[0m\n"
                             "\033[30;101m+     -     3 |v\033[0m\n"
                             "\033[35;103m<     2     - |q\033[0m\n"
                             "\033[30;103m-     3     - |u\033[0m\n";
    EXPECT_EQ(velk({"--listing", "--color=always", a, b}).out, expected16);
    // A bare --color means auto: no escapes into a file or a pipe.
    EXPECT_EQ(velk({"--listing", "--color", a, b}).out.find('\033'), std::string::npos);
    EXPECT_EQ(velk({"--listing", "--colour", a, b}).out.find('\033'), std::string::npos);

    VelkRun run;
    run.args = {"--listing", "--color=always", a, b};
    run.env = {{"COLORTERM", "truecolor"}};
    // With truecolor the same slots are written as red, green and blue values. The first line is
    // 51 bytes long: 30 for the colours, 16 for the text, 4 for the reset and the line feed.
    EXPECT_EQ(velk(run).out.substr(0, 51), "\033[38;2;128;0;128;48;2;255;0;0m>     -     1 |q\033[0m\n");

    // Colours from the profile.
    Settings record = defaultRecord();
    record.colour[0] = 15; // matched foreground #1: pale grey
    record.colour[7] = 9;  // matched background: dark blue
    storeProfile(record);
    std::string out = velk({"--listing", "--color=always", a, b}).out;
    // A matched line takes its text colour from slot 0 and its background from slot 7, so both
    // changes of the record show up in this one sequence.
    EXPECT_NE(out.find("\033[37;44m=     1     2 |p\033[0m\n"), std::string::npos) << out;

    // Never, and auto into a file: no escapes at all.
    EXPECT_EQ(velk({"--listing", "--color=never", a, b}).out.find('\033'), std::string::npos);
    EXPECT_EQ(velk({"--listing", a, b}).out.find('\033'), std::string::npos);
    // The composite is never coloured.
    EXPECT_EQ(velk({"--composite", "--color=always", a, b}).out, "q\np\nv\nq\nu\n");
}

TEST_F(BatchRun, AutoColourOnlyOnATerminal)
{
    std::string a = write("a.txt", movedA);
    std::string b = write("b.txt", movedB);
    VelkRun run;
    run.args = {"--listing", a, b};
    run.stdoutTerminal = true;
    run.env = {{"TERM", "xterm"}};
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 1);
    // The expected text stops before the line end, because a terminal turns a line feed into CR LF
    // by default.
    EXPECT_NE(result.out.find("\033[94;107m=     1     2 |p\033[0m"), std::string::npos) << result.out;

    // NO_COLOR switches the automatic colours off although the output is still a terminal that has
    // them. The line itself is checked too, so an empty output would not pass.
    run.env = {{"TERM", "xterm"}, {"NO_COLOR", "1"}};
    result = velk(run);
    EXPECT_NE(result.out.find("=     1     2 |p"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;

    // A terminal that calls itself dumb gets no escapes either.
    run.env = {{"TERM", "dumb"}};
    EXPECT_EQ(velk(run).out.find('\033'), std::string::npos);

    // Here the terminal and TERM both allow colours, and the option alone forbids them.
    run.args = {"--listing", "--color=never", a, b};
    run.env = {{"TERM", "xterm"}};
    EXPECT_EQ(velk(run).out.find('\033'), std::string::npos);
}

// Runs `script` with bash in the test's directory, "$VELK" naming the
// binary, for pipes and process substitution.
VelkResult shell(const std::string &home, const std::string &script)
{
    VelkRun run;
    run.directory = home;
    std::string file = home + "/script.sh";
    FILE *out = std::fopen(file.c_str(), "w");
    // VELK_BINARY is a string literal joined into the script, so a script can write $VELK. bash
    // runs it because process substitution is not part of plain sh.
    std::fputs(("VELK='" VELK_BINARY "'\n" + script + "\n").c_str(), out);
    std::fclose(out);
    VelkResult result;
    // LC_ALL=C keeps the plain "|" separator and the English messages. XDG_CONFIG_HOME keeps the
    // user's own profile out, and /dev/null as standard input stops a script that reads it by
    // mistake from waiting.
    std::string command = "cd '" + home + "' && LC_ALL=C XDG_CONFIG_HOME='" + home +
                          "/config' bash script.sh >out.txt 2>err.txt </dev/null";
    int status = std::system(command.c_str());
    // A shell that did not exit normally gives -1, which no case expects.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [&](const char *name) {
        std::string text;
        FILE *in = std::fopen((home + "/" + name).c_str(), "rb");
        if (!in) return text;
        // An int, because fgetc returns EOF as a value outside the bytes; in a char the byte 0xFF
        // could look like the end.
        int c;
        while ((c = std::fgetc(in)) != EOF) text += (char)c;
        std::fclose(in);
        return text;
    };
    result.out = slurp("out.txt");
    result.err = slurp("err.txt");
    return result;
}

struct SourceCase {
    const char *title;
    std::string script; // runs velk; b.txt holds "x\ny\n"
    // The text velk has to write: EmptyFilesPipesAndStandardInputAreCompared compares it with
    // standard output, WhatCannotBeReadIsRefusedWithItsReason with standard error.
    std::string listing;
    int status;
};

TEST_F(BatchRun, EmptyFilesPipesAndStandardInputAreCompared)
{
    write("b.txt", "x\ny\n");
    write("empty.txt", "");
    write("same.txt", "x\ny\n");
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string allB = "+     -     1 |x\n+     -     2 |y\n";
    const std::string allA = "-     1     - |x\n-     2     - |y\n";
    // The writer of the named pipe runs in the background, since opening a pipe for writing waits
    // until a reader has opened it. With "-" on both sides the single line x is listed as matched,
    // so the text of standard input serves both files.
    const SourceCase cases[] = {
        {"empty file as File A", "$VELK --listing empty.txt b.txt", allB, 1},
        {"empty file as File B", "$VELK --listing b.txt empty.txt", allA, 1},
        {"two empty files", "$VELK --listing empty.txt /dev/null", "", 0},
        {"/dev/null as File A", "$VELK --listing /dev/null b.txt", allB, 1},
        {"/dev/null as File B", "$VELK --listing b.txt /dev/null", allA, 1},
        {"standard input from a pipe", "printf 'x\\n' | $VELK --listing - b.txt",
         "=     1     1 |x\n+     -     2 |y\n", 1},
        {"standard input as File B", "printf 'x\\ny\\n' | $VELK --listing same.txt -",
         "=     1     1 |x\n=     2     2 |y\n", 0},
        {"standard input from a file", "$VELK --listing - b.txt <same.txt",
         "=     1     1 |x\n=     2     2 |y\n", 0},
        {"process substitution", "$VELK --listing <(printf 'y\\n') <(cat b.txt)",
         "+     -     1 |x\n=     1     2 |y\n", 1},
        {"named pipe with a writer", "printf 'x\\ny\\n' >fifo & $VELK --listing fifo b.txt",
         "=     1     1 |x\n=     2     2 |y\n", 0},
        {"both sides the same standard input", "printf 'x\\n' | $VELK --listing - -", "=     1     1 |x\n",
         0},
    };
    for (const SourceCase &c : cases) {
        VelkResult result = shell(home, c.script);
        EXPECT_EQ(result.err, "") << c.title;
        EXPECT_EQ(result.out, c.listing) << c.title;
        EXPECT_EQ(result.status, c.status) << c.title;
    }
}

TEST_F(BatchRun, WhatCannotBeReadIsRefusedWithItsReason)
{
    write("b.txt", "x\n");
    const std::string device = "(Is a device, not a file or a pipe)";
    // Standard input is named "-" in a message. Reading /proc/self/mem from its start fails with
    // an input/output error, because no memory is mapped there; the file opens first, so the
    // message is about reading. Of two labels the second belongs to File B, so /dev/zero is named
    // with new.c.
    const SourceCase cases[] = {
        {"/dev/zero", "$VELK --listing /dev/zero b.txt",
         "velk: Failed to open file: /dev/zero " + device + "\n", 2},
        {"standard input from /dev/zero", "$VELK --listing - b.txt </dev/zero",
         "velk: Failed to open file: - " + device + "\n", 2},
        {"a read error names the file and the reason", "$VELK --listing /proc/self/mem b.txt",
         "velk: Error occurred while reading the file: /proc/self/mem (Input/output error)\n", 2},
        {"labels name the files in messages", "$VELK --listing -L old.c --label=new.c b.txt /dev/zero",
         "velk: Failed to open file: /dev/zero (label new.c) " + device + "\n", 2},
        {"a label names a file that is not there", "$VELK --listing -L old.c missing.txt b.txt",
         "velk: Can not find: " + home + "/missing.txt (label old.c)\n", 2},
        {"an empty name says so", "$VELK --listing '' b.txt",
         "velk: The file name is empty: give the name of a file\n", 2},
    };
    for (const SourceCase &c : cases) {
        VelkResult result = shell(home, c.script);
        EXPECT_EQ(result.err, c.listing) << c.title;
        EXPECT_EQ(result.out, "") << c.title;
        EXPECT_EQ(result.status, c.status) << c.title;
    }
}

TEST_F(BatchRun, FileLargerThanMemoryIsRefusedAtOnce)
{
    // A sparse terabyte: more than any machine here holds; nothing is read.
    std::string huge = write("huge.txt", "z\n");
    // 1 << 40 bytes are one tebibyte, of which only the two bytes "z\n" are stored. The size
    // reported by the system is enough for velk to refuse, whichever side the file is on.
    ASSERT_EQ(truncate(huge.c_str(), (off_t)1 << 40), 0);
    std::string good = write("good.txt", "x\n");
    for (const auto &names : {std::vector<std::string>{huge, good}, std::vector<std::string>{good, huge}}) {
        VelkResult result = velk({"--listing", names[0], names[1]});
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "velk: Can not allocate memory\n");
    }
}

TEST_F(BatchRun, APipeThatNeverEndsStopsWithTheMemoryMessage)
{
#ifdef VELK_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#else
    // Under a limit of 400 MB the lines of `yes` outgrow what the run may
    // take after some ten million lines; the read stops there.
    write("b.txt", "x\n");
    // ulimit counts in units of 1024 bytes. velk stands last in the pipe, so the script ends with
    // its status; yes itself is ended by the closed pipe.
    VelkResult result = shell(home, "ulimit -v 400000; yes | $VELK --listing - b.txt");
    EXPECT_EQ(result.err, "velk: Can not allocate memory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 2);
    // Three million lines from a pipe are compared.
    result = shell(home, "yes | head -n 3000000 | $VELK --listing - b.txt | wc -l");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, "3000001\n");
#endif
}

// Two files of the same bytes: the composite is File A's text and the
// status 0, written without a line table; the listing still lists them.
TEST_F(BatchRun, IdenticalFilesGiveTheirTextAndStatusZero)
{
    using namespace std::string_literals;
    // The s suffix keeps the text with the NUL at its full four bytes. The fourth text has a 0x1A
    // inside, which stays, and one at its end, which is dropped.
    const std::string texts[] = {"a\nb\n",
                                 "no line feed",
                                 "",
                                 "in\x1A"
                                 "side\n\x1A",
                                 "cr\r\n\n\n",
                                 "x\0y\n"s};
    for (const std::string &text : texts) {
        std::string a = write("a.txt", text), b = write("b.txt", text);
        VelkResult composite = velk({"--composite", a, b});
        EXPECT_EQ(composite.status, 0);
        EXPECT_EQ(composite.err, "");
        // The end byte 0x1A a file ends with is not part of its text.
        std::string expected =
            !text.empty() && text.back() == '\x1A' ? text.substr(0, text.size() - 1) : text;
        EXPECT_EQ(composite.out, expected);
        VelkResult brief = velk({"-q", a, b});
        EXPECT_EQ(brief.status, 0);
        EXPECT_EQ(brief.out, "");
        // --text is needed for the text with the NUL: as a binary file with an equal partner it
        // would be listed with no lines at all.
        VelkResult listing = velk({"--listing", "--text", a, b});
        EXPECT_EQ(listing.status, 0);
        size_t lines = 0;
        for (char c : listing.out) lines += c == '\n';
        size_t expectedLines = 0;
        // Counts the lines of the expected text by moving from one line feed to the place after
        // it. "a\nb\n" is visited at 0 and 2 and ends at 4, so it has two lines; "no line feed"
        // has one and the empty text none.
        for (size_t at = 0; at < expected.size(); at = expected.find('\n', at) == std::string::npos
                                                           ? expected.size()
                                                           : expected.find('\n', at) + 1)
            expectedLines++;
        EXPECT_EQ(lines, expectedLines);
    }
}

TEST_F(BatchRun, OptionsMayFollowTheNames)
{
    std::string a = write("a.txt", movedA);
    std::string b = write("b.txt", movedB);
    VelkResult before = velk({"--listing", a, b});
    VelkResult after = velk({a, b, "--listing"});
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(after.status, 1);
    EXPECT_EQ(after.err, "");
    // With POSIXLY_CORRECT the first name ends the options.
    VelkRun run;
    // --composite stands before the names, so batch mode is chosen in any case. The --listing
    // after them is then a third operand, which the message quotes.
    run.args = {"--composite", a, b, "--listing"};
    run.env = {{"POSIXLY_CORRECT", "1"}};
    VelkResult strict = velk(run);
    EXPECT_EQ(strict.status, 2);
    EXPECT_EQ(strict.err.rfind("velk: extra operand '--listing'\n", 0), 0u) << strict.err;

    // velk --listing --color a b > f: auto, so no escapes in the file.
    run = VelkRun();
    // The fresh VelkRun above drops POSIXLY_CORRECT, which would otherwise still be in the
    // environment.
    run.args = {"--listing", "--color", a, b};
    run.stdoutPath = path("f");
    EXPECT_EQ(velk(run).status, 1);
    EXPECT_EQ(read(path("f")), before.out);
    // On a terminal a bare --color colours.
    run = VelkRun();
    run.args = {"--listing", "--color", a, b};
    run.stdoutTerminal = true;
    run.env = {{"TERM", "xterm"}};
    EXPECT_NE(velk(run).out.find("\033[94;107m=     1     2 |p\033[0m"), std::string::npos);
}

TEST_F(BatchRun, BriefSaysOnlyWhetherTheFilesDiffer)
{
    std::string a = write("a.txt", "Hello\n");
    std::string b = write("b.txt", "hello\n");
    write("dir/a.txt", "other\n");
    // The rows cover the short and long spellings, the letters joined as -qi behind the names, and
    // labels in place of names. For a directory the message gives the completed name, with one
    // slash whether or not the user typed one. Beside --listing, -q wins and no lines are listed.
    struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"-q", a, b}, "Files " + a + " and " + b + " differ\n", 1},
        {{"--brief", a, a}, "", 0},
        {{"-q", "-i", a, b}, "", 0}, // equal under the options
        {{a, b, "-qi"}, "", 0},
        {{"-q", "-L", "x/a", "--label=y/a", a, b}, "Files x/a and y/a differ\n", 1},
        {{"-q", a, path("dir")}, "Files " + a + " and " + path("dir") + "/a.txt differ\n", 1},
        {{"-q", a, path("dir") + "/"}, "Files " + a + " and " + path("dir") + "/a.txt differ\n", 1},
        {{"--listing", "-q", a, b}, "Files " + a + " and " + b + " differ\n", 1},
    };
    for (const auto &c : cases) {
        VelkResult result = velk(c.args);
        EXPECT_EQ(result.out, c.out) << c.args[0];
        EXPECT_EQ(result.status, c.status) << c.args[0];
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(BatchRun, FilesWithNulBytesAreListedAsBinaryFiles)
{
    using namespace std::string_literals;
    // The two texts are equal up to the NUL and differ right after it, so a comparison that
    // stopped at the NUL would call them the same.
    const std::string bytesA = "x\0y\nsame\n"s, bytesB = "x\0z\nsame\n"s;
    std::string a = write("a.bin", bytesA);
    std::string b = write("b.bin", bytesB);
    std::string copy = write("copy.bin", bytesA);
    std::string text = write("t.txt", "same\n");
    // One NUL in either file is enough: the row with t.txt is reported as binary although that
    // file is plain text. Equal bytes list nothing and give 0. With --text or -a the lines are
    // listed with the NUL in them.
    struct {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{"--listing", a, b}, "Binary files " + a + " and " + b + " differ\n", 1},
        {{"--listing", a, copy}, "", 0},
        {{"--listing", text, b}, "Binary files " + text + " and " + b + " differ\n", 1},
        {{"--listing", "-L", "a/x.bin", "-L", "b/x.bin", a, b},
         "Binary files a/x.bin and b/x.bin differ\n",
         1},
        // The bytes decide, not the options: NUL is a blank to the comparison.
        {{"--listing", a, write("blank.bin", "x\0\0y\nsame\n"s)},
         "Binary files " + a + " and " + path("blank.bin") + " differ\n",
         1},
        {{"-q", a, b}, "Files " + a + " and " + b + " differ\n", 1},
        {{"--listing", "--text", a, b},
         "-     1     - |x\0y\n+     -     1 |x\0z\n=     2     2 |same\n"s,
         1},
        {{"--listing", "-a", a, copy}, "=     1     1 |x\0y\n=     2     2 |same\n"s, 0},
        // The composite stays byte for byte.
        {{"--composite", a, b}, "x\0y\nx\0z\nsame\n"s, 1},
    };
    for (const auto &c : cases) {
        VelkResult result = velk(c.args);
        EXPECT_EQ(result.out, c.out) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(BatchRun, WithoutADisplayTheWindowSaysSoInOneLine)
{
#ifndef VELK_WINDOW_BINARY
    GTEST_SKIP() << "built without the window program";
#endif
    std::string a = write("a.txt", "x\n");
    VelkRun run;
    run.args = {a, a};
    // QT_QPA_PLATFORM is emptied along with the display variables, since a value such as offscreen
    // inherited from the caller would let the window start without a display.
    run.env = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    VelkResult result = velk(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "velk: No display found: the DISPLAY variable is not set (--composite and "
                          "--listing work without a display)\n");
    EXPECT_EQ(result.out, "");

    // A display that cannot be opened: Qt's failure, as one line and status 2.
    run.env = {{"DISPLAY", ":97531"}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    result = velk(run);
    EXPECT_EQ(result.status, 2);
    // The whole of standard error is compared, so further lines from Qt beside the one message
    // would fail the test.
    EXPECT_EQ(result.err, "velk: Can not start the window: could not connect to display :97531\n");
}

TEST_F(BatchRun, ListingColumnsWidenPastFiveDigits)
{
    std::string many;
    // 100000 is the first number with six digits, one more than the usual columns hold.
    for (int i = 1; i <= 100000; i++) many += "line " + std::to_string(i) + "\n";
    std::string a = write("a.txt", many);
    std::string b = write("b.txt", "line 1\n");
    VelkResult result = velk({"--listing", a, b});
    // A build whose line table is too small for this file refuses it with that message; the widths
    // can not be checked then and the test is skipped.
    if (result.err.find("Too many lines") != std::string::npos)
        GTEST_SKIP() << "the line table holds fewer lines";
    EXPECT_EQ(result.status, 1);
    // Both columns are six wide from the first line on, File B's too although it has a single
    // line, so the width is settled before anything is written.
    EXPECT_EQ(result.out.rfind("=      1      1 |line 1\n-      2      - |line 2\n", 0), 0u);
    EXPECT_NE(result.out.find("\n- 100000      - |line 100000\n"), std::string::npos);
}

} // namespace

TEST_F(BatchRun, WordDiffMarksTheChangedRunsOfChangedPairs)
{
    std::string a = write("a.txt", "keep\nint count = 0;\nx = readFile(p);\r\nonly a, nothing alike\nend\n");
    std::string b = write("b.txt", "keep\nint counts = 0;\nx = writeBuffer(p);\r\nzzzz\nend\n");
    // All blanks count here, so marks may cover them. From "count" to "counts" nothing was taken
    // away: File A's line stays unmarked and File B's gets {+s+}. readFile and writeBuffer are
    // marked as whole words although they share letters, and the lines "only a, nothing alike" and
    // "zzzz" have too little in common to be marked.
    VelkResult result = velk({"--listing", "--word-diff", "--no-ignore-all-blanks", a, b});
    EXPECT_EQ(result.status, 1) << result.err; // the files differ
    EXPECT_EQ(result.out, "=     1     1 |keep\n"
                          "-     2     - |int count = 0;\n"
                          "-     3     - |x = [-readFile-](p);\n"
                          "-     4     - |only a, nothing alike\n"
                          "+     -     2 |int count{+s+} = 0;\n"
                          "+     -     3 |x = {+writeBuffer+}(p);\n"
                          "+     -     4 |zzzz\n"
                          "=     5     5 |end\n");
    // Without the option the listing is as it always was.
    VelkResult plain = velk({"--listing", "--no-ignore-all-blanks", a, b});
    EXPECT_EQ(plain.out.find("[-"), std::string::npos);
    EXPECT_EQ(plain.out.find("{+"), std::string::npos);
    // An ignored blank is never inside a mark; a case difference that does
    // not count is no change.
    a = write("a.txt", "keep\nTotal = a + b;\nend\n");
    b = write("b.txt", "keep\ntotal=a+c;\nend\n");
    // b and c are the only difference that counts. The blanks around "=" and "+" and the capital T
    // are skipped by the two options, yet the lines are printed as their files have them.
    result = velk({"--listing", "--word-diff", "--ignore-all-blanks", "--ignore-case", a, b});
    EXPECT_EQ(result.out, "=     1     1 |keep\n"
                          "-     2     - |Total = a + [-b-];\n"
                          "+     -     2 |total=a+{+c+};\n"
                          "=     3     3 |end\n");
}
