// The user profile file: where it lives, entries kept apart, atomic replace.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/system/prf.h"
#include "tests/engine/testkit.h"
#include "tests/app/without_dac_override.h"

namespace {

// Each test gets its own configuration folder through XDG_CONFIG_HOME, which keeps it away from
// the profile of the user running the tests. Neither the profile nor its velk folder exists at
// first: a write makes both, while tests that place a file by hand make the folder themselves.
class ProfileTest : public ::testing::Test {
  protected:
    TempDir config;
    std::string file;
    void SetUp() override
    {
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        file = config.path() + "/velk/profile.ini";
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    std::string query(const char *application, const char *key, ULONG offer = 64)
    {
        char buffer[256];
        ULONG size = offer;
        if (!PrfQueryProfileData(HINI_USERPROFILE, application, key, buffer, &size)) return "<none>";
        return std::string(buffer, size);
    }
    bool write(const char *application, const char *key, const std::string &value)
    {
        return PrfWriteProfileData(HINI_USERPROFILE, application, key, value.data(), (ULONG)value.size());
    }
};

TEST_F(ProfileTest, MissingProfileHasNoEntries)
{
    char buffer[8];
    // A missing entry sets the size to 0 besides returning FALSE. The file name is still given
    // when no file is there.
    ULONG size = sizeof buffer;
    EXPECT_FALSE(PrfQueryProfileData(HINI_USERPROFILE, "Velk", "Options", buffer, &size));
    EXPECT_EQ(size, 0u);
    char name[4096];
    ASSERT_TRUE(profileFileName(name, sizeof name));
    EXPECT_EQ(std::string(name), file);
}

TEST_F(ProfileTest, EntriesAreStoredByteForByteAndKeptApart)
{
    // The explicit length is needed because the first byte is NUL, where a plain literal would
    // end. The line feed, "=" and the brackets are the file's own syntax; they survive because
    // values are stored as hex digits.
    std::string binary("\x00\x01\xFF\n=[]\x1A", 8);
    ASSERT_TRUE(write("Velk", "Options", binary));
    ASSERT_TRUE(write("Velk", "Other", "two"));
    ASSERT_TRUE(write("Another", "Options", "three"));
    EXPECT_EQ(query("Velk", "Options"), binary);
    EXPECT_EQ(query("Velk", "Other"), "two");
    EXPECT_EQ(query("Another", "Options"), "three");
    EXPECT_EQ(query("Velk", "Opt"), "<none>");
    ASSERT_TRUE(write("Velk", "Options", "changed"));
    EXPECT_EQ(query("Velk", "Options"), "changed");
    EXPECT_EQ(query("Velk", "Other"), "two");
    ULONG size = 0;
    EXPECT_TRUE(PrfQueryProfileSize(HINI_USERPROFILE, "Velk", "Options", &size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(query("Velk", "Options", 3), "cha"); // never more than offered
    // A null value removes this one key and leaves the section's other entries.
    ASSERT_TRUE(PrfWriteProfileData(HINI_USERPROFILE, "Velk", "Other", nullptr, 0));
    EXPECT_EQ(query("Velk", "Other"), "<none>");
    EXPECT_EQ(query("Velk", "Options"), "changed");
}

TEST_F(ProfileTest, LinesItDoesNotKnowAreKeptAndBadValuesReadAsMissing)
{
    mkdir((config.path() + "/velk").c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the first query. XYZ holds no hex digits and 123 has an odd number of them, while each byte
    // needs two.
    std::ofstream(file) << "; a comment\n[Velk]\nBroken=XYZ\nOdd=123\n[Mine]\nkey=value\n";
    EXPECT_EQ(query("Velk", "Broken"), "<none>");
    EXPECT_EQ(query("Velk", "Odd"), "<none>");
    ASSERT_TRUE(write("Velk", "Options", "ok"));
    std::string text = readAll(file);
    EXPECT_NE(text.find("; a comment\n"), std::string::npos);
    EXPECT_NE(text.find("[Mine]\nkey=value\n"), std::string::npos);
    // The new key goes to the end of its own section, before [Mine]; "ok" is stored as 6F 6B.
    EXPECT_NE(text.find("[Velk]\nBroken=XYZ\nOdd=123\nOptions=6F6B\n"), std::string::npos) << text;
}

TEST_F(ProfileTest, ReplaceIsAtomicAndLeavesNoTemporaryFiles)
{
    ASSERT_TRUE(write("Velk", "Options", "one"));
    // The old file still holds its inode number while the new one is made, so a replacement has to
    // show a different number.
    struct stat before;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    ASSERT_TRUE(write("Velk", "Options", "two"));
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "a new file is renamed over the old one";
    DIR *dir = opendir((config.path() + "/velk").c_str());
    // The loop leaves out "." and "..", which start with a dot and have at most two characters; a
    // longer hidden name, such as a temporary file might have, still counts.
    int entries = 0;
    while (dirent *entry = readdir(dir)) entries += entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2;
    closedir(dir);
    EXPECT_EQ(entries, 1);
}

TEST_F(ProfileTest, UnwritableProfileFailsAndKeepsTheOldOne)
{
    ASSERT_TRUE(write("Velk", "Options", "old"));
    // Replacing the profile means making a new file in the folder, so the folder's permission
    // decides here and not the file's.
    chmod((config.path() + "/velk").c_str(), 0555);
    if (geteuid() != 0) {
        EXPECT_FALSE(write("Velk", "Options", "new"));
    } else {
        // Root writes anywhere: try as an ordinary user in a child process.
        chmod(config.path().c_str(), 0755);
        // The configuration folder is opened to others first, so that the child can reach the velk
        // folder and fails there, at the permission under test. A child is used because a process
        // that has given up root this way cannot take it back.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, since after setuid the process may no longer change it. Exit
            // code 3 means the user could not be changed, 1 that the write went through, 0 that it
            // failed as expected; _exit skips the exit handlers inherited from the parent.
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
            _exit(write("Velk", "Options", "new") ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    chmod((config.path() + "/velk").c_str(), 0700);
    EXPECT_EQ(query("Velk", "Options"), "old");
}

// A profile kept elsewhere and linked into place (as dotfile managers do)
// is written through the link: the link stays and its target changes.
TEST_F(ProfileTest, SymbolicLinkedProfileIsWrittenThroughToItsTarget)
{
    TempDir dotfiles;
    mkdir((config.path() + "/velk").c_str(), 0700);
    const std::string target = dotfiles.write("velk.ini", "[Velk]\nOptions=6F6C64\n");
    // Set explicitly, so the umask has no part in it, and different from the 0600 a new profile
    // gets.
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    EXPECT_EQ(query("Velk", "Options"), "old");
    ASSERT_TRUE(write("Velk", "Options", "new"));
    struct stat st;
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(readAll(target), "[Velk]\nOptions=6E6577\n");
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "the profile keeps its mode";
    ASSERT_TRUE(write("Velk", "Options", "again"));
    EXPECT_EQ(query("Velk", "Options"), "again");
    // Nothing is left beside the link or beside the target.
    DIR *dir = opendir(dotfiles.path().c_str());
    int entries = 0;
    while (dirent *entry = readdir(dir)) entries += entry->d_name[0] != '.' || std::strlen(entry->d_name) > 2;
    closedir(dir);
    EXPECT_EQ(entries, 1);
}

// A profile the user made read-only is not written: the write fails and
// the file stays as it was.
TEST_F(ProfileTest, ReadOnlyProfileIsAFailedWriteAndStaysAsItWas)
{
    ASSERT_TRUE(write("Velk", "Options", "old"));
    // The folder stays writable, so a rename over the file would succeed: the system checks the
    // folder for that, not the file. The write has to look at the file's own permission.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    std::string before = readAll(file);
    struct stat old;
    ASSERT_EQ(stat(file.c_str(), &old), 0);
    {
        // Root would pass the permission check, so the override is given up for the write.
        // GTEST_SKIP returns from the test where that is not possible.
        WithoutDacOverride dropped;
        if (!dropped.active) GTEST_SKIP() << "cannot give up the permission override";
        EXPECT_FALSE(write("Velk", "Options", "new"));
    }
    struct stat after;
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // The inode tells a file left alone from one replaced by a copy with the same text and mode.
    EXPECT_EQ(after.st_ino, old.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0444u);
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(query("Velk", "Options"), "old");
}

TEST_F(ProfileTest, ANewProfileIsPrivateAndAnExistingOneKeepsItsMode)
{
    ASSERT_TRUE(write("Velk", "Options", "one"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // A write replaces the file, so the old mode has to be carried over to the new one.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    ASSERT_TRUE(write("Velk", "Options", "two"));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ProfileTest, ProfileThatIsNotAFileIsNeitherReadNorReplaced)
{
    mkdir((config.path() + "/velk").c_str(), 0700);
    mkdir(file.c_str(), 0700);
    EXPECT_EQ(query("Velk", "Options"), "<none>");
    EXPECT_FALSE(write("Velk", "Options", "x"));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST_F(ProfileTest, HomeConfigIsUsedWhenXdgConfigHomeIsUnsetOrRelative)
{
    TempDir home;
    std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    setenv("HOME", home.path().c_str(), 1);
    char name[4096];
    // Unset, empty and relative values lead to the same place. The cast gives the list one element
    // type, as a bare nullptr would not match the strings.
    for (const char *value : {(const char *)nullptr, "", "relative/dir"}) {
        if (value == nullptr)
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", value, 1);
        ASSERT_TRUE(profileFileName(name, sizeof name));
        EXPECT_EQ(std::string(name), home.path() + "/.config/velk/profile.ini");
    }
    // The last value, relative/dir, is still set here. The write makes the missing .config and
    // velk folders under the new home.
    ASSERT_TRUE(write("Velk", "Options", "home"));
    EXPECT_EQ(readAll(home.path() + "/.config/velk/profile.ini"), "[Velk]\nOptions=686F6D65\n");
    if (savedHome.empty())
        unsetenv("HOME");
    else
        setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(ProfileTest, NamesThatWouldBreakTheFileAreRefused)
{
    // "]" would end the header early, "=" the key and a line feed the line, so the entry would not
    // be read back under the name it was written with.
    EXPECT_FALSE(write("Ve]lk", "Options", "x"));
    EXPECT_FALSE(write("Velk", "Opt=ions", "x"));
    EXPECT_FALSE(write("Velk", "Opt\nions", "x"));
    EXPECT_FALSE(write("Velk", ";Options", "x")); // would read as a comment
    EXPECT_FALSE(write("Velk", "#Options", "x"));
    EXPECT_FALSE(write("", "Options", "x"));
    EXPECT_FALSE(write("Velk", " Options", "x")); // blanks at the ends are not read as part of a name
    EXPECT_FALSE(write("Velk", "Options\t", "x"));
    EXPECT_FALSE(write("Velk ", "Options", "x"));
    EXPECT_FALSE(PrfWriteProfileData(12345, "Velk", "Options", "x", 1));
    EXPECT_EQ(query("Velk", "Options"), "<none>");
}

// Profiles as other programs, older Velk versions or line-end conversions
// leave them: what Velk reads, and the file after it stores a new record.
TEST_F(ProfileTest, AnyLineEndIsReadAndNoSectionOrKeyIsWrittenTwice)
{
    struct Case {
        const char *what, *before, *read, *after;
    };
    // Rules the cases share: line ends come out as LF; the last repeat with a valid value wins, so
    // 41 followed by 6F6C64 reads "old", while an empty or XYZ repeat leaves the earlier value.
    // Writing merges repeated sections into the first and keeps one line for the key. With A=41,
    // then [Mine], then a second section holding Options and B, the result is A, Options, B and
    // then [Mine]. A missing section is appended after a blank line, but an empty file gets none.
    // Other keys keep their blanks, as "B = 42" does.
    const Case cases[] = {
        {"LF", "[Velk]\nOptions=6F6C64\n", "old", "[Velk]\nOptions=6E6577\n"},
        {"CR LF", "[Velk]\r\nOptions=6F6C64\r\n[Mine]\r\nk=41\r\n", "old",
         "[Velk]\nOptions=6E6577\n[Mine]\nk=41\n"},
        {"CR CR LF", "[Velk]\r\r\nOptions=6F6C64\r\r\n[Mine]\r\r\nk=41\r\r\n", "old",
         "[Velk]\nOptions=6E6577\n[Mine]\nk=41\n"},
        {"lone CR", "[Velk]\rOptions=6F6C64\r", "old", "[Velk]\nOptions=6E6577\n"},
        {"no last line feed", "[Velk]\nOptions=6F6C64", "old", "[Velk]\nOptions=6E6577\n"},
        {"empty file", "", "<none>", "[Velk]\nOptions=6E6577\n"},
        {"section missing", "; note\n[Other]\nx=41\n", "<none>",
         "; note\n[Other]\nx=41\n\n[Velk]\nOptions=6E6577\n"},
        {"section missing, no last line feed", "[Other]\r\r\nx=41", "<none>",
         "[Other]\nx=41\n\n[Velk]\nOptions=6E6577\n"},
        {"key missing", "[Velk]\nA=41\n\n[Mine]\n", "<none>", "[Velk]\nA=41\nOptions=6E6577\n\n[Mine]\n"},
        // What the writer used to leave from a CR CR LF file: a second section.
        {"section twice, empty repeat", "[Velk]\r\r\nOptions=6F6C64\r\r\n\n[Velk]\nOptions=\n", "old",
         "[Velk]\nOptions=6E6577\n\n"},
        {"section twice, newer repeat", "[Velk]\r\r\nOptions=41\r\r\n\n[Velk]\nOptions=6F6C64\n", "old",
         "[Velk]\nOptions=6E6577\n\n"},
        {"section twice, other keys", "[Velk]\nA=41\n[Mine]\nk=42\n[Velk]\nOptions=6F6C64\nB=43\n", "old",
         "[Velk]\nA=41\nOptions=6E6577\nB=43\n[Mine]\nk=42\n"},
        {"key twice", "[Velk]\nOptions=41\nOptions=6F6C64\n", "old", "[Velk]\nOptions=6E6577\n"},
        {"key twice, bad repeat", "[Velk]\nOptions=6F6C64\nOptions=XYZ\n", "old", "[Velk]\nOptions=6E6577\n"},
        // Hand edits: blanks around the key, the value and the header, a
        // byte-order mark before the first line (kept).
        {"blanks around =", "[Velk]\nOptions = 6F6C64\n", "old", "[Velk]\nOptions=6E6577\n"},
        {"blanks and tabs", " [Velk] \n\t Options\t=\t6F6C64 \nB = 42\n", "old",
         "[Velk]\nOptions=6E6577\nB = 42\n"},
        {"blank repeat of a key", "[Velk]\nOptions=41\nOptions = 6F6C64\n", "old",
         "[Velk]\nOptions=6E6577\n"},
        {"byte-order mark", "\xEF\xBB\xBF[Velk]\r\nOptions=6F6C64\r\n", "old",
         "\xEF\xBB\xBF[Velk]\nOptions=6E6577\n"},
        {"byte-order mark, no section", "\xEF\xBB\xBF; mine\n", "<none>",
         "\xEF\xBB\xBF; mine\n\n[Velk]\nOptions=6E6577\n"},
        {"a comment that looks like a key", "[Velk]\n ; Options=41\n", "<none>",
         "[Velk]\n ; Options=41\nOptions=6E6577\n"},
    };
    mkdir((config.path() + "/velk").c_str(), 0700);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Binary mode writes the CR and LF bytes as given, and trunc drops the text of the case
        // before.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.before;
        EXPECT_EQ(query("Velk", "Options"), c.read);
        ASSERT_TRUE(write("Velk", "Options", "new"));
        EXPECT_EQ(readAll(file), c.after);
        EXPECT_EQ(query("Velk", "Options"), "new");
    }
}

// Lines before any section are no entries: kept as they are, also when
// they start with the bytes of a byte-order mark, so that a second write
// finds the text the first one left and changes nothing.
TEST_F(ProfileTest, WritingTwiceGivesTheSameTextAndKeepsTheLinesBeforeAnySection)
{
    struct Case {
        const char *what, *before, *after;
    };
    // A byte-order mark counts only at the very start of the file. In the first case a tab stands
    // before it: if a write dropped the tab, the mark would become the first bytes and the next
    // write would read the line differently. x=1 and x=2 are both kept, as keys are merged only
    // inside a section.
    const Case cases[] = {
        {"mark inside the first line, then a repeat", "\t\xEF\xBB\xBFx=1\n\xEF\xBB\xBFx=2\n",
         "\t\xEF\xBB\xBFx=1\n\xEF\xBB\xBFx=2\n\n[Velk]\nOptions=6E6577\n"},
        {"repeat before a section", "\t\xEF\xBB\xBFx=1\nx=3\n\xEF\xBB\xBFx=2\n[Velk]\nOptions=41\n",
         "\t\xEF\xBB\xBFx=1\nx=3\n\xEF\xBB\xBFx=2\n[Velk]\nOptions=6E6577\n"},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBFx=1\r\n[Velk]\r\n",
         "\xEF\xBB\xBF\xEF\xBB\xBFx=1\n[Velk]\nOptions=6E6577\n"},
    };
    mkdir((config.path() + "/velk").c_str(), 0700);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.before;
        ASSERT_TRUE(write("Velk", "Options", "new"));
        EXPECT_EQ(readAll(file), c.after);
        ASSERT_TRUE(write("Velk", "Options", "new"));
        EXPECT_EQ(readAll(file), c.after) << "the second write changed the profile";
        EXPECT_EQ(query("Velk", "Options"), "new");
    }
}

// Every way a write can fail says why, in errno and once to whoever asks
// afterwards, and leaves what was there as it was. Root writes through
// permissions, so the permission cases give up that override.
TEST_F(ProfileTest, AFailedWriteKeepsItsReasonUntilAskedOnce)
{
    struct Case {
        const char *what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the
        // configuration folder and the profile's path as arguments. It runs once the velk folder
        // exists.
        void (*arrange)(const std::string &config, const std::string &file);
        int reason;
        bool permissions; // needs the permission checks that root skips
    };
    // A write follows links to their end, so a link to a directory fails like a directory, with
    // EISDIR. A read-only folder and a read-only file both give EACCES: the first because no new
    // file can be made in it, the second although one could.
    const Case cases[] = {
        {"a directory in its place",
         [](const std::string &, const std::string &file) { mkdir(file.c_str(), 0700); }, EISDIR, false},
        {"a link loop",
         [](const std::string &config, const std::string &file) {
             // Each link points to the other, so following them never reaches a file and the
             // system gives up with ELOOP.
             symlink((config + "/velk/loop").c_str(), file.c_str());
             symlink(file.c_str(), (config + "/velk/loop").c_str());
         },
         ELOOP, false},
        {"a link to a directory",
         [](const std::string &config, const std::string &file) { symlink(config.c_str(), file.c_str()); },
         EISDIR, false},
        {"a read-only directory",
         [](const std::string &config, const std::string &) { chmod((config + "/velk").c_str(), 0555); },
         EACCES, true},
        {"a read-only profile",
         [](const std::string &, const std::string &file) {
             std::ofstream(file) << "[Velk]\nOptions=6F6C64\n";
             chmod(file.c_str(), 0444);
         },
         EACCES, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        setenv("XDG_CONFIG_HOME", place.path().c_str(), 1);
        const std::string profile = place.path() + "/velk/profile.ini";
        mkdir((place.path() + "/velk").c_str(), 0700);
        c.arrange(place.path(), profile);
        std::string before = readAll(profile);
        // Empties the stored reason: the first failure is kept until taken, so one left from an
        // earlier write would hide this case's.
        takeProfileWriteError();
        {
            WithoutDacOverride dropped;
            if (c.permissions && !dropped.active) {
                chmod((place.path() + "/velk").c_str(), 0700);
                continue; // cannot give up the permission override here
            }
            // Cleared so that the value checked comes from the write; it is read right after,
            // before another call can change errno.
            errno = 0;
            EXPECT_FALSE(write("Velk", "Options", "new"));
            EXPECT_EQ(errno, c.reason) << std::strerror(errno);
            EXPECT_FALSE(write("Velk", "Other", "new")); // a second failure in a row
        }
        EXPECT_EQ(takeProfileWriteError(), c.reason) << "the first failure's reason is kept";
        EXPECT_EQ(takeProfileWriteError(), 0) << "and given once";
        EXPECT_EQ(readAll(profile), before);
        chmod((place.path() + "/velk").c_str(), 0700);
    }
    // A configuration folder that is a file: the profile's folder cannot be made.
    TempDir place;
    // The folder config/velk needs config to be a directory, so making it fails with ENOTDIR. The
    // reason is stored for this failure too, although no profile was ever reached.
    setenv("XDG_CONFIG_HOME", place.write("config", "a file").c_str(), 1);
    EXPECT_FALSE(write("Velk", "Options", "new"));
    EXPECT_EQ(takeProfileWriteError(), ENOTDIR);
    // A write that succeeds leaves no reason behind.
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // The stored reason was already taken above, so the 0 below shows that a success adds none.
    ASSERT_TRUE(write("Velk", "Options", "new"));
    EXPECT_EQ(takeProfileWriteError(), 0);
}

} // namespace
