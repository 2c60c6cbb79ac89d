// Loading File A and File B: the text block, and every kind of bad input.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <ctime>
#include <sys/un.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/tablememory.h"
#include "engine/source.h"
#include "engine/load.h"
#include "engine/worker.h"
#include "invariants.h"
#include "platform/system/dos.h"
#include "platform/system/source.h"
#include "testkit.h"

namespace {

int openDescriptors()
{
    int count = 0;
    DIR *dir = opendir("/proc/self/fd");
    while (dirent *entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

class LoadTest : public EngineTest {
  protected:
    TempDir dir;
    int run(const std::string &nameA, const std::string &nameB)
    {
        setFileNames(nameA, nameB);
        int descriptors = openDescriptors();
        int outcome = runComparison(STAGE_LOAD);
        EXPECT_EQ(openDescriptors(), descriptors) << "a file was left open";
        if (outcome == RUN_COMPLETED) {
            EXPECT_TRUE(lineTableInvariants());
        }
        return outcome;
    }
    std::string good() { return dir.write("good.txt", "x\ny\n"); }
};

TEST_F(LoadTest, TextBlockHoldsBothFilesWithEndBytes)
{
    ASSERT_EQ(run(dir.write("a", "ab\ncd"), dir.write("b", "ef\n")), RUN_COMPLETED);
    EXPECT_EQ(textSize, 5 + 3);
    EXPECT_EQ(std::string(fileText, 10), std::string("ab\ncd\x1A"
                                                     "ef\n\x1A"));
    EXPECT_EQ(fileTextB, fileText + 6);
    EXPECT_EQ(lineCount[0], 2);
    EXPECT_EQ(lineCount[1], 1);
    EXPECT_EQ(lineText(2), "cd");
    EXPECT_EQ(lineText(3), "ef\n");
}

TEST_F(LoadTest, FileEndingIn1AGetsNoSecondEndByte)
{
    ASSERT_EQ(run(dir.write("a", "ab\n\x1A"), dir.write("b", "ab\n\x1A")), RUN_COMPLETED);
    EXPECT_EQ(fileTextB, fileText + 4);
    EXPECT_EQ(textSize, 8);
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(lineCount[1], 1);
    EXPECT_EQ(partner[1], 2);
}

TEST_F(LoadTest, EndByteInMidFileIsAnOrdinaryCharacter)
{
    ASSERT_EQ(run(dir.write("a", "a\nb\n\x1A"
                                 "c\nd\n"),
                  dir.write("b", "a\nc\nd\n")),
              RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 4);
    EXPECT_EQ(lineCount[1], 3);
    EXPECT_EQ(textSize, 9 + 6);
    EXPECT_EQ(lineText(3), "\x1A"
                           "c\n");
    EXPECT_EQ(partner[3], 0); // "c" with a 0x1A before it is not "c"
    EXPECT_EQ(partner[4], 7);
    EXPECT_EQ(fileTextEndA, fileText + 9); // the end byte stored after File A
    EXPECT_EQ(fileTextEndB, fileTextB + 6);
    EXPECT_EQ(lineBytesEnd(4), (const UCHAR *)fileTextEndA);
    EXPECT_EQ(lineBytesEnd(7), (const UCHAR *)fileTextEndB);
}

TEST_F(LoadTest, FileOfOnlyTheEndByteHasNoLines)
{
    ASSERT_EQ(run(dir.write("a", "\x1A"), dir.write("b", "p\nq\n")), RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 0);
    EXPECT_EQ(lineCount[1], 2);
    EXPECT_EQ(compositeEntries(), (std::vector<LONG>{1, 2}));
    for (LONG i = 1; i <= 2; i++) {
        EXPECT_EQ(foreSlot[i], 4);
        EXPECT_EQ(backSlot[i], 6);
    }
}

TEST_F(LoadTest, TwoFilesWithoutLinesGiveAnEmptyComparison)
{
    ASSERT_EQ(run(dir.write("a", "\x1A"), dir.write("b", "\x1A")), RUN_COMPLETED);
    EXPECT_EQ(totalLines, 0);
    EXPECT_EQ(lineCount[2], 0);
    EXPECT_EQ(compositeNext[0], 0);
    EXPECT_EQ(compositePrev[0], 0);
}

TEST_F(LoadTest, BadNamesFailWithTheirMessageAndReason)
{
    std::string missing = dir.path() + "/does not exist.txt";
    std::string directory = dir.path() + "/sub";
    mkdir(directory.c_str(), 0755);
    std::string socketName = dir.path() + "/socket";
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketName.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, (sockaddr *)&address, sizeof address), 0);
    const std::string device = " (Is a device, not a file or a pipe)";
    struct Case {
        std::string nameA, nameB, message;
    } cases[] = {
        {missing, good(), "Failed to open file: " + missing + " (No such file or directory)"},
        {good(), missing, "Failed to open file: " + missing + " (No such file or directory)"},
        {directory, good(), "Failed to open file: " + directory + " (Is a directory)"},
        {"/dev/zero", good(), "Failed to open file: /dev/zero" + device},
        {good(), "/dev/zero", "Failed to open file: /dev/zero" + device},
        {socketName, good(), "Failed to open file: " + socketName + " (Not a file or a pipe)"},
        {good(), "", "Failed to open file:  (No such file or directory)"},
    };
    for (const Case &c : cases) {
        messageText[0] = '\0';
        EXPECT_EQ(run(c.nameA, c.nameB), RUN_FAILED) << c.message;
        EXPECT_EQ(std::string(messageText), c.message);
    }
    close(sock);
}

// Texts that are not regular files of known size, each read to its end.
TEST_F(LoadTest, EmptyFilesAndDevNullHaveNoLinesAndCompare)
{
    std::string empty = dir.write("empty.txt", "");
    struct Case {
        std::string nameA, nameB;
        LONG linesA, linesB;
    } cases[] = {
        {empty, good(), 0, 2},       {good(), empty, 2, 0},      {"/dev/null", good(), 0, 2},
        {good(), "/dev/null", 2, 0}, {empty, "/dev/null", 0, 0},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(run(c.nameA, c.nameB), RUN_COMPLETED) << c.nameA << " " << c.nameB << ": " << messageText;
        EXPECT_EQ(lineCount[0], c.linesA);
        EXPECT_EQ(lineCount[1], c.linesB);
        EXPECT_EQ(lineCount[2], c.linesA + c.linesB); // nothing matches an empty side
    }
}

// A pipe of this process that holds `text` and then ends, named as the
// shell's process substitution names it. A text the pipe cannot hold at
// once is written by a thread of its own.
struct FilledPipe {
    int fds[2] = {-1, -1};
    std::thread writer;
    explicit FilledPipe(std::string text)
    {
        signal(SIGPIPE, SIG_IGN); // a writer whose reader gave up just stops
        EXPECT_EQ(pipe(fds), 0);
        int out = fds[1];
        auto feed = [out, text]() {
            size_t done = 0;
            while (done < text.size()) {
                ssize_t put = write(out, text.data() + done, text.size() - done);
                if (put <= 0) break;
                done += (size_t)put;
            }
            close(out);
        };
        if (text.size() <= 4096)
            feed();
        else
            writer = std::thread(feed);
    }
    ~FilledPipe()
    {
        close(fds[0]);
        if (writer.joinable()) writer.join();
    }
    std::string name() const { return "/dev/fd/" + std::to_string(fds[0]); }
};

TEST_F(LoadTest, PipeIsReadToItsEndAndKeptForTheNextLoad)
{
    FilledPipe fed("one\ntwo\nthree\n");
    std::string b = dir.write("b.txt", "one\nthree\n");
    ASSERT_EQ(run(fed.name(), b), RUN_COMPLETED) << messageText;
    EXPECT_EQ(lineCount[0], 3);
    EXPECT_EQ(lineText(2), "two\n");
    // A refresh: the pipe has nothing more to give, the text read stays;
    // the regular file is read again.
    dir.write("b.txt", "two\n");
    ASSERT_EQ(run(fed.name(), b), RUN_COMPLETED) << messageText;
    EXPECT_EQ(lineCount[0], 3);
    EXPECT_EQ(lineText(2), "two\n");
    EXPECT_EQ(lineCount[1], 1);
    EXPECT_EQ(partner[2], 4);
    // File A and File B trade places: the kept text follows its name.
    ASSERT_EQ(run(b, fed.name()), RUN_COMPLETED) << messageText;
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(lineCount[1], 3);
    // Once another file is compared, the kept text is let go.
    ASSERT_EQ(run(b, good()), RUN_COMPLETED);
    ASSERT_EQ(run(fed.name(), b), RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 0);
}

TEST_F(LoadTest, PipeLimitsApplyWhileItIsRead)
{
    // A text whose lines would take more memory than the process may use
    // stops with the memory message without waiting for the end (the
    // writer is still writing), as `yes | velk - b` does.
    {
        tableMemoryLimit = 2 << 20;
        FilledPipe lines(std::string(200000, '\n'));
        setFileNames(lines.name(), good());
        EXPECT_EQ(runComparison(STAGE_LOAD), RUN_FAILED);
        EXPECT_EQ(std::string(messageText), "Can not allocate memory");
        tableMemoryLimit = 0;
    }
    // 70,000 lines from a pipe are no longer too many.
    {
        FilledPipe lines(std::string(70000, '\n'));
        setFileNames(lines.name(), good());
        EXPECT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED);
        EXPECT_EQ(lineCount[0], 70000);
        resetEngine();
    }

    std::size_t saved = sourceSizeLimit;
    sourceSizeLimit = 100;
    struct Case {
        size_t bytes;
        bool fits;
    } cases[] = {{99, true}, {100, true}, {101, false}, {100000, false}};
    for (const Case &c : cases) {
        FilledPipe fed(std::string(c.bytes, 'x'));
        setFileNames(fed.name(), dir.write("tiny", ""));
        int outcome = runComparison(STAGE_LOAD);
        EXPECT_EQ(outcome, c.fits ? RUN_COMPLETED : RUN_FAILED) << c.bytes;
        if (!c.fits) {
            EXPECT_EQ(std::string(messageText), "File too large to compare: " + fed.name());
        }
        resetEngine();
    }
    // The same limit holds for a regular file of known size.
    EXPECT_EQ(run(dir.write("big", std::string(101, 'x')), good()), RUN_FAILED);
    EXPECT_EQ(std::string(messageText), "File too large to compare: " + dir.path() + "/big");
    sourceSizeLimit = saved;
}

TEST_F(LoadTest, StandardInputIsReadUnlessItIsATerminalOrADevice)
{
    struct Case {
        const char *input; // what standard input is; "pty" for a terminal
        int outcome;
        std::string message;
    } cases[] = {
        {"pty", RUN_FAILED, "Failed to open file: - (Is a terminal, not a file or a pipe)"},
        {"/dev/zero", RUN_FAILED, "Failed to open file: - (Is a device, not a file or a pipe)"},
        {"/dev/null", RUN_COMPLETED, ""},
    };
    std::string other = good();
    for (const Case &c : cases) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = -1;
            if (std::string(c.input) == "pty") {
                int master = posix_openpt(O_RDWR | O_NOCTTY);
                if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(3);
                fd = open(ptsname(master), O_RDWR | O_NOCTTY);
            } else {
                fd = open(c.input, O_RDONLY);
            }
            if (fd < 0 || dup2(fd, 0) < 0) _exit(3);
            setFileNames("-", other);
            int outcome = runComparison(STAGE_LOAD);
            bool fine =
                outcome == c.outcome &&
                (outcome == RUN_COMPLETED ? lineCount[0] == 0 : std::string(messageText) == c.message);
            _exit(fine ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << c.input;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.input << ": " << c.message;
    }
}

TEST_F(LoadTest, FileOfReportedSizeZeroIsReadToItsEnd)
{
    // /proc files give size 0 and have content.
    std::string version;
    FILE *file = std::fopen("/proc/version", "rb");
    ASSERT_NE(file, nullptr);
    int c;
    while ((c = std::fgetc(file)) != EOF) version += (char)c;
    std::fclose(file);
    ASSERT_FALSE(version.empty());
    ASSERT_EQ(run("/proc/version", dir.write("copy", version)), RUN_COMPLETED) << messageText;
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(partner[1], 2);
}

TEST_F(LoadTest, ReadErrorNamesTheFileAndTheReason)
{
    // Reading a process's own memory from address 0 fails with EIO.
    EXPECT_EQ(run("/proc/self/mem", good()), RUN_FAILED);
    EXPECT_EQ(std::string(messageText),
              "Error occurred while reading the file: /proc/self/mem (Input/output error)");
}

TEST_F(LoadTest, MessagesNameAFileByItsLabel)
{
    std::string b = dir.path() + "/tmp-blob/b.c";
    setFileLabel(0, "a/main.c");
    setFileLabel(1, "b/main.c");
    bindFileLabel(0, "/dev/zero");
    bindFileLabel(1, b.c_str());
    EXPECT_EQ(run("/dev/zero", good()), RUN_FAILED);
    // The real name, which says which file failed, with the label beside it.
    EXPECT_EQ(std::string(messageText),
              "Failed to open file: /dev/zero (label a/main.c) (Is a device, not a file or a pipe)");
    EXPECT_EQ(run(good(), b), RUN_FAILED);
    EXPECT_EQ(std::string(messageText),
              "Failed to open file: " + b + " (label b/main.c) (No such file or directory)");
    // A name the label was not given for shows itself.
    EXPECT_EQ(run(good(), "/dev/zero"), RUN_FAILED);
    EXPECT_EQ(std::string(messageText), "Failed to open file: /dev/zero (Is a device, not a file or a pipe)");
    setFileLabel(0, nullptr);
    setFileLabel(1, nullptr);
}

TEST_F(LoadTest, UnreadableFileFailsToOpen)
{
    std::string secret = dir.write("secret.txt", "hidden\n");
    chmod(secret.c_str(), 0);
    chmod(dir.path().c_str(), 0755);
    std::string other = good();
    if (geteuid() != 0) {
        EXPECT_EQ(run(secret, other), RUN_FAILED);
        EXPECT_EQ(std::string(messageText), "Failed to open file: " + secret + " (Permission denied)");
        return;
    }
    // Root reads everything: try as an ordinary user in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        setFileNames(secret, other);
        int outcome = runComparison(STAGE_LOAD);
        bool message = std::string(messageText) == "Failed to open file: " + secret + " (Permission denied)";
        _exit(outcome == RUN_FAILED && message ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LoadTest, NamesWithSpacesAndNonAsciiLoad)
{
    std::string a = dir.write("my file \xC3\xA4.txt", "one\ntwo\n");
    std::string b = dir.write("\xE6\x97\xA5 b.txt", "one\n");
    ASSERT_EQ(run(a, b), RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 2);
}

// A sparse file of `bytes` bytes.
std::string sparseFile(const TempDir &dir, const char *name, off_t bytes)
{
    std::string full = dir.write(name, "z\n");
    EXPECT_EQ(truncate(full.c_str(), bytes), 0);
    return full;
}

TEST_F(LoadTest, FilesLargerThanMemoryAreRefusedBeforeTheyAreRead)
{
    // A terabyte (sparse): more than the machine holds, so nothing is read.
    std::string huge = sparseFile(dir, "huge", (off_t)1 << 40);
    EXPECT_EQ(run(huge, good()), RUN_FAILED);
    EXPECT_EQ(std::string(messageText), "Can not allocate memory");
    EXPECT_EQ(fileText, nullptr); // nothing was allocated for it
    // Each fits the memory allowed, together they do not.
    tableMemoryLimit = (std::size_t)1 << 30;
    std::string half1 = sparseFile(dir, "half1", (off_t)600 << 20);
    std::string half2 = sparseFile(dir, "half2", (off_t)600 << 20);
    EXPECT_EQ(run(half1, half2), RUN_FAILED);
    tableMemoryLimit = 0;
    EXPECT_EQ(std::string(messageText), "Can not allocate memory");
    EXPECT_EQ(fileText, nullptr);
}

// Opens a regular file of known size as the loader does.
bool openSized(const std::string &name, HFILE *file, std::size_t *size)
{
    ULONG kind = 0;
    return openTextSource(name.c_str(), file, &kind, size) == NO_ERROR && kind == SOURCE_SIZED;
}

TEST_F(LoadTest, FileThatShrinksAfterItsSizeWasTakenFailsTheRead)
{
    std::string name = dir.write("shrinks", "0123456789\n");
    HFILE file;
    std::size_t size;
    ASSERT_TRUE(openSized(name, &file, &size));
    EXPECT_EQ(size, 11u);
    ASSERT_EQ(truncate(name.c_str(), 4), 0);
    std::string buffer(size + 1, '\x55');
    int descriptors = openDescriptors();
    EXPECT_FALSE(readFileText(file, buffer.data(), &size));
    EXPECT_EQ(openDescriptors(), descriptors - 1); // closed all the same
}

// A writer that, once a run opens the pipe `fifo` (as File B), shortens the
// file `name` to 4 bytes, whose size the run has already taken, and then
// ends the pipe with one line.
static std::thread shrinkOnceThePipeIsOpened(const std::string &fifo, const std::string &name)
{
    return std::thread([fifo, name] {
        int fd = open(fifo.c_str(), O_WRONLY); // returns once the run opened it
        EXPECT_EQ(truncate(name.c_str(), 4), 0);
        EXPECT_EQ(write(fd, "x\n", 2), 2);
        close(fd);
    });
}

TEST_F(LoadTest, FileThatShrinksWhileTheRunReadsItSaysSo)
{
    // File B is a pipe, read to its end before File A's text is read; the
    // writer shortens File A, whose size was already taken, before it ends
    // the pipe.
    std::string a = dir.write("shrinks", "0123456789\n");
    std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer = shrinkOnceThePipeIsOpened(fifo, a);
    EXPECT_EQ(run(a, fifo), RUN_FAILED);
    writer.join();
    EXPECT_EQ(std::string(messageText), "The file changed while it was being read: " + a);
    // Shown by its label when it has one.
    setFileLabel(0, "a/shrinks\x1B[2J");
    bindFileLabel(0, a.c_str());
    dir.write("shrinks", "0123456789\n");
    std::string fifo2 = dir.path() + "/pipe2";
    ASSERT_EQ(mkfifo(fifo2.c_str(), 0644), 0);
    std::thread again([&] {
        int fd = open(fifo2.c_str(), O_WRONLY);
        EXPECT_EQ(truncate(a.c_str(), 4), 0);
        close(fd);
    });
    EXPECT_EQ(run(a, fifo2), RUN_FAILED);
    again.join();
    setFileLabel(0, nullptr);
    EXPECT_EQ(std::string(messageText),
              "The file changed while it was being read: " + a + " (label a/shrinks\\e[2J)");
}

TEST_F(LoadTest, ReadAppendsTheEndByteOnlyWhenMissing)
{
    struct Case {
        std::string bytes;
        ULONG size;
    } cases[] = {{"ab", 3}, {"ab\x1A", 3}, {"\x1A", 1}, {"\n", 2}};
    for (const Case &c : cases) {
        std::string name = dir.write("r", c.bytes);
        HFILE file;
        std::size_t size;
        ASSERT_TRUE(openSized(name, &file, &size));
        std::string buffer(size + 1, '\0');
        ASSERT_TRUE(readFileText(file, buffer.data(), &size));
        EXPECT_EQ(size, c.size);
        EXPECT_EQ((unsigned char)buffer[size - 1], 0x1A);
    }
}

// `count` distinct lines; File A and File B take theirs from different
// ends of one set, so no line of one equals a line of the other.
std::string numberedLines(LONG count, const char *side)
{
    static const std::vector<std::string> lines = distinctLines(140000);
    std::string text;
    size_t offset = side[0] == 'a' ? 0 : 70000;
    for (LONG i = 0; i < count; i++) text += lines[(offset + (size_t)i) % lines.size()] + "\n";
    return text;
}

TEST_F(LoadTest, LinesPastTheOldLimitOf65535Load)
{
    struct Case {
        LONG linesA, linesB;
    } cases[] = {{40000, 25535}, {40000, 25536}, {65536, 1}, {1, 65535}, {70000, 10}, {40000, 40000}};
    for (const Case &c : cases) {
        std::string nameA = dir.write("a", numberedLines(c.linesA, "a"));
        std::string nameB = dir.write("b", numberedLines(c.linesB, "b"));
        ASSERT_EQ(run(nameA, nameB), RUN_COMPLETED) << c.linesA << "+" << c.linesB;
        EXPECT_EQ(lineCount[0], c.linesA);
        EXPECT_EQ(lineCount[1], c.linesB);
        EXPECT_EQ(entryCount, c.linesA + c.linesB + 1);
        EXPECT_EQ(lineCount[2], c.linesA + c.linesB); // no line in common
        EXPECT_TRUE(lineTableInvariants());
    }
    // All in one file is fine too.
    ASSERT_EQ(run(dir.write("a", numberedLines(70000, "a")), dir.write("b", "\x1A")), RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 70000);
    EXPECT_TRUE(lineTableInvariants());
}

TEST_F(LoadTest, LongLinesCapTheWidthAndNulAndCrOnlyTextsLoad)
{
    ASSERT_EQ(run(dir.write("a", std::string(600, 'q') + "\n"), dir.write("b", "\n")), RUN_COMPLETED);
    EXPECT_EQ(longestLine, 512);
    ASSERT_EQ(run(dir.write("a", "\n"), dir.write("b", "\n")), RUN_COMPLETED);
    EXPECT_EQ(longestLine, 8);
    ASSERT_EQ(run(dir.write("a", std::string(502, 'q') + "\r\n"),
                  dir.write("b", "  " + std::string(501, 'r') + "\r\n")),
              RUN_COMPLETED);
    EXPECT_EQ(longestLine, 512); // 505 bytes with blanks, CR and LF: 512 exactly
    ASSERT_EQ(run(dir.write("a", std::string(502, 'q') + "\n"), dir.write("b", "x")), RUN_COMPLETED);
    EXPECT_EQ(longestLine, 510);
    ASSERT_EQ(run(dir.write("a", std::string("a\0b\nc\n", 6)), dir.write("b", std::string("a\0b\n", 4))),
              RUN_COMPLETED);
    EXPECT_EQ(partner[1], 3);
    ASSERT_EQ(run(dir.write("a", "one\rtwo\rthree\r"), dir.write("b", "one\rtwo\r")), RUN_COMPLETED);
    EXPECT_EQ(lineCount[0], 1);
    EXPECT_EQ(lineCount[1], 1);
}

TEST_F(LoadTest, FileBDirectoryIsCompletedWithFileAsName)
{
    std::string a = dir.write("same.txt", "1\n2\n");
    mkdir((dir.path() + "/old").c_str(), 0755);
    dir.write("old/same.txt", "1\n3\n");
    setFileNames(a, dir.path() + "/old/");
    ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED);
    EXPECT_EQ(std::string(fileNameB), dir.path() + "/old/same.txt");
    EXPECT_EQ(lineCount[1], 2);
    // It stays completed for the next load.
    ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED);
    EXPECT_EQ(std::string(fileNameB), dir.path() + "/old/same.txt");
}

TEST(FileBCompletion, NameThatWouldNotFitIsRefusedWithoutWritingPastTheBuffer)
{
    struct Case {
        std::string nameB, nameA;
        ULONG size;
        bool fits;
        std::string result;
    } cases[] = {
        {"/d/", "/x/a.txt", 9, true, "/d/a.txt"}, // 8 characters and the NUL
        {"/d/", "/x/a.txt", 8, false, "/d/"},
        {"/d/", "a.txt", 16, true, "/d/a.txt"}, // no '/' in File A: its whole name
        {"/d/", "/x/", 16, true, "/d/"},        // File A a directory: nothing to add
        {"/d/f", "/x/a.txt", 16, true, "/d/f"}, // not a directory: unchanged
    };
    for (const Case &c : cases) {
        std::string buffer(c.size + 8, '#');
        std::memcpy(buffer.data(), c.nameB.c_str(), c.nameB.size() + 1);
        messageText[0] = '\0';
        EXPECT_EQ(completeFileBName(buffer.data(), c.size, c.nameA.c_str()), c.fits ? TRUE : FALSE);
        EXPECT_EQ(std::string(buffer.c_str()), c.result);
        EXPECT_EQ(buffer.substr(c.size), std::string(8, '#')) << "written past the buffer";
        if (!c.fits) {
            EXPECT_EQ(std::string(messageText), "Name too long: " + c.nameB);
        }
    }
}

TEST_F(LoadTest, MessageWithAVeryLongNameStaysInsideMessageText)
{
    std::string longName =
        dir.path() + "/" + std::string(200, 'n') + "/" + std::string(200, 'm') + "/" + std::string(200, 'o');
    EXPECT_EQ(run(longName, good()), RUN_FAILED);
    EXPECT_LT(std::strlen(messageText), sizeof messageText);
    EXPECT_EQ(std::string(messageText).rfind("Failed to open file: " + dir.path(), 0), 0u);
}

} // namespace

namespace {

// Batch mode's loading of large texts: regular files mapped instead of
// read (here texts of any size). The table is
// the one the reading gives, line for line; a file that shrinks or is
// written after it was mapped never ends the process and is reported.
class MappedLoadTest : public EngineTest {
  protected:
    TempDir dir;
    void SetUp() override
    {
        EngineTest::SetUp();
        mapTextsFromBytes = 0; // texts of any size
    }
    void TearDown() override
    {
        mapTextsFromBytes = SIZE_MAX;
        mapTextsBelowBytes = 0;
        compareCheckHook = nullptr;
        EngineTest::TearDown();
    }
    struct Table {
        std::vector<std::string> lines;
        std::vector<LONG> partners, composite;
        LONG nA;
    };
    Table tableOf(const std::string &nameA, const std::string &nameB, bool mapped)
    {
        mapTextsFromBytes = mapped ? 0 : SIZE_MAX;
        setFileNames(nameA, nameB);
        Table t;
        EXPECT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED) << messageText;
        EXPECT_TRUE(lineTableInvariants());
        for (LONG x = 1; x <= totalLines; x++) t.lines.push_back(lineText(x));
        t.partners.assign(partner + 1, partner + totalLines + 1);
        t.composite = compositeEntries();
        t.nA = lineCount[0];
        return t;
    }
};

// Text of about `bytes` bytes: lines of a few letters, the last one cut.
std::string textOf(size_t bytes, unsigned seed)
{
    std::string text;
    for (unsigned i = 0; text.size() < bytes; i++) text += "line " + std::to_string((i * seed) % 97) + "\n";
    return text.substr(0, bytes);
}

TEST_F(MappedLoadTest, MappedTextsGiveTheTableReadTextsGive)
{
    struct Case {
        const char *what;
        std::string a, b;
    } cases[] = {
        {"short files", "a\nb\nc\n", "a\nc\nd"},
        {"File A one byte short of a page", textOf(4095, 3), textOf(5000, 5)},
        {"File A a page exactly", textOf(4096, 3), textOf(4096, 5)},
        {"File A a page and a byte", textOf(4097, 3), textOf(3, 5)},
        {"File A ending in its end byte", textOf(4095, 3) + "\x1A", textOf(8191, 3) + "\x1A"},
        {"File B a page, ending in LF", textOf(9000, 7), textOf(4095, 7) + "\n"},
        {"an empty File A", "", textOf(6000, 3)},
        {"an empty File B", textOf(6000, 3), ""},
        {"identical files", textOf(20000, 11), textOf(20000, 11)},
    };
    for (const Case &c : cases) {
        std::string a = dir.write("a", c.a), b = dir.write("b", c.b);
        Table read = tableOf(a, b, false);
        Table mapped = tableOf(a, b, true);
        EXPECT_EQ(mapped.nA, read.nA) << c.what;
        EXPECT_EQ(mapped.lines, read.lines) << c.what;
        EXPECT_EQ(mapped.partners, read.partners) << c.what;
        EXPECT_EQ(mapped.composite, read.composite) << c.what;
        // File B's text starts on a page boundary after File A's end byte.
        EXPECT_EQ((std::uintptr_t)fileTextB % 4096, 0u) << c.what;
        EXPECT_GT(fileTextB, fileTextEndA) << c.what;
        EXPECT_EQ((UCHAR)*fileTextEndA, END_OF_TEXT) << c.what;
        EXPECT_EQ((UCHAR)*fileTextEndB, END_OF_TEXT) << c.what;
        EXPECT_TRUE(loadedTextsIntact()) << c.what;
    }
}

TEST_F(MappedLoadTest, OnlyTextsOfTheSizeAskedForAreMapped)
{
    // Mapped from `from` bytes together on, and below `below`.
    struct Case {
        size_t below, from, bytesA, bytesB;
        bool mapped;
    } cases[] = {
        {0, 10000, 3000, 3000, false},    {0, 10000, 5000, 4999, false},   {0, 10000, 5000, 5000, true},
        {0, 10000, 9000, 4000, true},     {6000, 10000, 3000, 2999, true}, {6000, 10000, 3000, 3000, false},
        {6000, 10000, 5000, 4999, false}, {6000, 10000, 5000, 5000, true}, {6000, SIZE_MAX, 0, 5999, true},
    };
    for (const Case &c : cases) {
        mapTextsBelowBytes = c.below;
        mapTextsFromBytes = c.from;
        setFileNames(dir.write("a", textOf(c.bytesA, 3)), dir.write("b", textOf(c.bytesB, 5)));
        ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED) << messageText;
        // Read, File B follows File A's end byte; mapped, it starts a page.
        EXPECT_EQ(fileTextB != fileTextEndA + 1, c.mapped) << c.bytesA << " + " << c.bytesB;
        EXPECT_EQ(std::string(fileTextB, fileTextEndB), textOf(c.bytesB, 5));
    }
}

TEST_F(MappedLoadTest, APipeBesideAMappedFileIsCopiedIntoTheRegion)
{
    std::string a = dir.write("a", textOf(10000, 3));
    std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string textB = textOf(7000, 3);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        EXPECT_EQ(write(fd, textB.data(), textB.size()), (ssize_t)textB.size());
        close(fd);
    });
    setFileNames(a, fifo);
    ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED) << messageText;
    writer.join();
    EXPECT_EQ(std::string(fileTextB, fileTextEndB), textB);
    EXPECT_EQ(std::string(fileText, fileTextEndA), readAll(a));
}

// The file shrinks, within its last page or by pages, or is written in
// place, once its text is in the table: reading every line of it touches
// the pages it no longer has, which read as zeros, and the change is
// reported.
TEST_F(MappedLoadTest, AFileThatChangesAfterItWasMappedIsReportedNeverFaults)
{
    struct Case {
        const char *what;
        std::function<void(const std::string &)> change;
    } cases[] = {
        {"shorter by pages", [](const std::string &name) { ASSERT_EQ(truncate(name.c_str(), 100), 0); }},
        {"shorter within its last page",
         [](const std::string &name) { ASSERT_EQ(truncate(name.c_str(), 3 * 4096 + 10), 0); }},
        {"emptied", [](const std::string &name) { ASSERT_EQ(truncate(name.c_str(), 0), 0); }},
        {"written in place",
         [](const std::string &name) {
             struct timespec before;
             clock_gettime(CLOCK_REALTIME, &before);
             int fd = open(name.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "XY", 2, 5), 2);
             // A file system whose times are coarse may not show the write
             // at once: the change of its times is made plain.
             struct timespec later[2] = {{0, UTIME_OMIT}, {before.tv_sec + 5, 0}};
             futimens(fd, later);
             close(fd);
         }},
    };
    for (const Case &c : cases) {
        std::string a = dir.write("a", textOf(3 * 4096 + 500, 3)), b = dir.write("b", textOf(900, 5));
        setFileNames(a, b);
        ASSERT_EQ(runComparison(STAGE_LOAD), RUN_COMPLETED) << c.what << ": " << messageText;
        ASSERT_TRUE(loadedTextsIntact()) << c.what;
        c.change(a);
        size_t bytes = 0;
        for (LONG x = 1; x <= totalLines; x++) bytes += lineText(x).size(); // touches every page
        EXPECT_GT(bytes, 3u * 4096) << c.what;
        EXPECT_FALSE(loadedTextsIntact()) << c.what;
        EXPECT_EQ(std::string(messageText), "The file changed while it was being read: " + a) << c.what;
    }
}

// A change during the run (here at its first check, after loading) fails
// the run with the message; so does a file that shrank after its size was
// taken and before it was mapped.
TEST_F(MappedLoadTest, AFileThatChangesDuringTheRunFailsIt)
{
    static std::string shrinking;
    shrinking = dir.write("a", textOf(5 * 4096, 3));
    std::string b = dir.write("b", textOf(900, 5));
    compareCheckHook = [] {
        if (!shrinking.empty()) truncate(shrinking.c_str(), 4096);
        shrinking.clear();
    };
    setFileNames(shrinking, b);
    std::string a = shrinking;
    EXPECT_EQ(runComparison(STAGE_LOAD), RUN_FAILED);
    EXPECT_EQ(std::string(messageText), "The file changed while it was being read: " + a);
    compareCheckHook = nullptr;

    dir.write("a", "0123456789\n");
    std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::thread writer = shrinkOnceThePipeIsOpened(fifo, a);
    setFileNames(a, fifo);
    EXPECT_EQ(runComparison(STAGE_LOAD), RUN_FAILED);
    writer.join();
    EXPECT_EQ(std::string(messageText), "The file changed while it was being read: " + a);
}

} // namespace
