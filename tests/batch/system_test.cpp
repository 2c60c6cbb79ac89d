// Batch mode meets the system: a file-size limit on standard output (a
// failed write, reported, not a signal), a closed pipe (the ordinary end of
// a filter), and file names that climb out of a symbolic link.
#include "tests/batch/run_velk.h"
#include "tests/app/temptree.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class BatchSystem : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(tree.root.empty()) << "no temporary folder";
        home = tree.root;
    }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        EXPECT_TRUE(tree.write(name, bytes)) << name;
        return tree.path(name);
    }
    std::string read(const std::string &name) const
    {
        std::string text;
        FILE *file = std::fopen((home + "/" + name).c_str(), "rb");
        if (!file) return text;
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
        std::fclose(file);
        return text;
    }
    // Runs `command` with bash in the test's directory, the program's name
    // as $0 and `args` after it; the exit status, or 128 + the signal.
    int bash(const std::string &command, const std::string &program,
             const std::vector<std::string> &args) const
    {
        std::vector<std::string> words = {"bash", "-c", command, program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = fork();
        if (child == 0) {
            if (chdir(home.c_str()) != 0) _exit(120);
            setenv("LC_ALL", "C", 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            execv("/bin/bash", argv.data());
            _exit(124);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    TempTree tree;
    std::string home;
};

// Under `ulimit -f` a composite larger than the limit fails to be written:
// the message and status 2, not death by SIGXFSZ (status 153). Both
// programs set this up: velk and the window program, which runs batch mode
// too when asked.
TEST_F(BatchSystem, AFileSizeLimitIsAFailedWriteNotASignal)
{
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of a composite over the limit\n";
    write("a.txt", text);
    write("b.txt", "b\n");
    std::vector<std::string> programs = {VELK_BINARY};
#ifdef VELK_WINDOW_BINARY
    programs.push_back(VELK_WINDOW_BINARY);
#endif
    for (const std::string &program : programs) {
        SCOPED_TRACE(program);
        int status = bash("ulimit -f 16; exec \"$0\" \"$@\" >out.txt 2>err.txt", program,
                          {"--composite", "a.txt", "b.txt"});
        EXPECT_EQ(status, 2);
        EXPECT_EQ(read("err.txt"), "velk: standard output: File too large\n");
        EXPECT_EQ(read("out.txt").size(), 16u * 1024u);
    }
}

// Output into a pipe nobody reads ends velk as it ends other filters.
TEST_F(BatchSystem, AClosedPipeEndsBatchModeWithSigpipe)
{
    write("a.txt", "a\n");
    write("b.txt", "b\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        dup2(ends[1], 1);
        if (chdir(home.c_str()) != 0) _exit(120);
        execl(VELK_BINARY, "velk", "--listing", "a.txt", "b.txt", (char *)nullptr);
        _exit(124);
    }
    close(ends[1]);
    int wait = 0;
    waitpid(child, &wait, 0);
    ASSERT_TRUE(WIFSIGNALED(wait)) << "exit status " << WEXITSTATUS(wait);
    EXPECT_EQ(WTERMSIG(wait), SIGPIPE);
}

// A composite larger than a pipe's usual 64 KB goes into the pipe it is
// written to, widened for it (so that velk does not wait on the reader for
// every 64 KB), and arrives whole.
TEST_F(BatchSystem, ALargeOutputWidensItsPipeAndArrivesWhole)
{
    std::string text;
    for (int i = 0; i < 8000; ++i)
        text += "line " + std::to_string(i) + " of a composite that fills a pipe\n";
    ASSERT_GT(text.size(), 4u * 65536u);
    write("a.txt", text);
    write("b.txt", text);
    for (const char *mode : {"--composite", "--listing"}) {
        SCOPED_TRACE(mode);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(fcntl(ends[0], F_SETPIPE_SZ, 65536), 65536);
        pid_t child = fork();
        if (child == 0) {
            dup2(ends[1], 1);
            close(ends[0]);
            close(ends[1]);
            if (chdir(home.c_str()) != 0) _exit(120);
            setenv("LC_ALL", "C", 1);
            setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            execl(VELK_BINARY, "velk", mode, "a.txt", "b.txt", (char *)nullptr);
            _exit(124);
        }
        close(ends[1]);
        std::string out;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) out.append(buffer, (size_t)got);
        int wait = 0;
        waitpid(child, &wait, 0);
        int size = fcntl(ends[0], F_GETPIPE_SZ);
        close(ends[0]);
        ASSERT_TRUE(WIFEXITED(wait));
        EXPECT_EQ(WEXITSTATUS(wait), 0);
        EXPECT_GE(size, 4 * 65536) << "the pipe keeps its 64 KB";
        if (std::string(mode) == "--composite") {
            EXPECT_EQ(out, text);
        } else {
            std::string first = "=     1     1 |line 0 of a composite that fills a pipe\n";
            std::string last = "=  8000  8000 |line 7999 of a composite that fills a pipe\n";
            ASSERT_GT(out.size(), first.size() + last.size());
            EXPECT_EQ(out.substr(0, first.size()), first);
            EXPECT_EQ(out.substr(out.size() - last.size()), last);
        }
    }
}

// "link/../f" is the f beside the link's target, as cat reads it, even
// when a file of that name lies beside the link.
TEST_F(BatchSystem, DotDotAfterASymbolicLinkNamesTheFileTheSystemOpens)
{
    int status = bash("mkdir -p real/sub; echo REAL > real/f; echo LEXICAL > f; ln -s real/sub link; "
                      "exec \"$0\" --listing link/../f /dev/null >out.txt 2>err.txt",
                      VELK_BINARY, {});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(read("out.txt"), "-     1     - |REAL\n");
    EXPECT_EQ(read("err.txt"), "");
    status = bash("rm f; exec \"$0\" --composite link/../f link/../f >out.txt 2>err.txt", VELK_BINARY, {});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("out.txt"), "REAL\n");
    EXPECT_EQ(read("err.txt"), "");
}

} // namespace
