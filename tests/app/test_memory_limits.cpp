// The window program under a limit on its address space (ulimit -v), on two
// files of a million lines (40 MB) each: at every limit it either shows the
// comparison or says "Can not allocate memory" and ends with status 2,
// never by a signal and never hanging.
//
// Each limit is one run of the real start-up (runVelk, the real problem box
// and toolkit, headless) in a child process of its own, which sets the
// limit just before it starts. The program's first-paint hook ends a run
// that got as far as painting the composite with status 0; the real problem
// box is shown and then closed by a windowing-layer hook that notes its
// text, and the Open Files dialog that follows a failed run is cancelled.
// Headless (offscreen) by default; memory_limits_x.sh runs it on an X
// server, where the toolkit's display connection and font library take
// their share too (there the window once crashed in the font library at
// 400,000 KB and aborted inside the problem box at 405,000 KB).
//
// Where the limits lie depends on the machine (its libraries, its number of
// processors); the table spans the limits at which the window once crashed
// or aborted. The outcome at each limit is checked wherever it falls; when
// the table meets no shortage at all, or never a success, the test says so
// and is skipped, since it then did not cross this machine's thresholds.
#include "app/startup.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "tests/app/temptree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELK_SANITIZED 1
#endif
#endif

namespace {

int boxTexts = -1; // the child's end of the pipe that takes the problem boxes' texts

void noteAndCloseBox(HWND box, PCSZ text)
{
    std::string line = std::string("box: ") + text + "\n";
    (void)!write(boxTexts, line.data(), line.size());
    WinDismissDlg(box, MBID_OK);
}

void cancelDialogs(HWND dialog, ULONG)
{
    WinDismissDlg(dialog, DID_CANCEL);
}

struct Outcome {
    bool ended = false; // within the time allowed
    int status = -1;    // exit status, or -1
    int signal = 0;     // the signal that ended it, or 0
    std::string output; // standard error and the boxes' texts
};

// Runs the window program on nameA and nameB with the address space limited
// to `kilobytes` (0: no limit).
Outcome runLimited(const std::string &config, const std::string &nameA, const std::string &nameB,
                   rlim_t kilobytes)
{
    Outcome outcome;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return outcome;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        dup2(pipeEnds[1], STDERR_FILENO);
        boxTexts = pipeEnds[1];
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        setenv("VELK_BENCH_FIRST_PAINT", "1", 1);
        pmtestSetShownBoxHook(noteAndCloseBox);
        pmtestSetDialogHook(cancelDialogs);
        if (kilobytes != 0) {
            struct rlimit limit = {kilobytes * 1024, kilobytes * 1024};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(99);
        }
        std::string a = nameA, b = nameB;
        char *names[] = {a.data(), b.data()};
        // The program has no handler around its start-up: an exception it
        // does not catch ends it as it would end the real program.
        try {
            _exit(runVelk(2, names));
        } catch (...) {
            std::terminate();
        }
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return outcome;
    }
    // Read until the child has closed its end (it is ending), for at most
    // two minutes.
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    char chunk[4096];
    bool closed = false;
    for (;;) {
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        struct pollfd ready = {pipeEnds[0], POLLIN, 0};
        if (poll(&ready, 1, (int)left.count()) <= 0) continue;
        ssize_t got = read(pipeEnds[0], chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            closed = true;
            break;
        }
        outcome.output.append(chunk, (size_t)got);
    }
    close(pipeEnds[0]);
    int status = 0;
    if (!closed) {
        kill(child, SIGKILL); // still running: the run hangs
        waitpid(child, &status, 0);
        return outcome;
    }
    waitpid(child, &status, 0);
    outcome.ended = true;
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    return outcome;
}

// A file of a million lines of 41 bytes; every seventh line differs
// between the two.
void writeMillionLines(const std::string &name, bool other)
{
    std::string text;
    text.reserve(41000000);
    char line[64];
    for (int i = 0; i < 1000000; i++) {
        if (other && i % 7 == 0)
            std::snprintf(line, sizeof line, "other %08d yyyyyyyyyyyyyyyyyyyyyyyyy\n", i);
        else
            std::snprintf(line, sizeof line, "line %08d xxxxxxxxxxxxxxxxxxxxxxxxxx\n", i);
        text += line;
    }
    std::FILE *file = std::fopen(name.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);
}

TEST(MemoryLimits, EveryLimitShowsTheComparisonOrSaysWhyWithStatus2)
{
#ifdef VELK_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory does not run under a limit on the address space";
#endif
    TempTree tree;
    ASSERT_FALSE(tree.root.empty());
    tree.dir("config");
    writeMillionLines(tree.path("A"), false);
    writeMillionLines(tree.path("B"), true);

    Outcome free = runLimited(tree.path("config"), tree.path("A"), tree.path("B"), 0);
    ASSERT_TRUE(free.ended) << "without a limit the comparison was not painted within two minutes";
    ASSERT_EQ(free.status, 0) << free.output;
    ASSERT_NE(free.output.find("velk-first-paint"), std::string::npos) << free.output;

    const rlim_t limits[] = {80000,  90000,  100000, 110000, 120000, 150000, 200000, 250000, 300000, 350000,
                             380000, 400000, 405000, 420000, 450000, 500000, 550000, 600000, 700000, 800000};
    int painted = 0, refused = 0;
    for (rlim_t limit : limits) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limit));
        Outcome run = runLimited(tree.path("config"), tree.path("A"), tree.path("B"), limit);
        ASSERT_TRUE(run.ended) << "no end within two minutes:\n" << run.output;
        EXPECT_EQ(run.signal, 0) << "ended by signal " << run.signal << " (" << strsignal(run.signal)
                                 << "):\n"
                                 << run.output;
        std::string reason = run.output.substr(0, run.output.find('\n'));
        std::printf("ulimit -v %7lu: %s\n", (unsigned long)limit,
                    run.status == 0 && run.output.find("velk-first-paint") != std::string::npos ? "painted"
                    : run.signal ? strsignal(run.signal)
                                 : ("status " + std::to_string(run.status) + ", " + reason).c_str());
        if (run.status == 0) {
            EXPECT_NE(run.output.find("velk-first-paint"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("box: "), std::string::npos) << run.output;
            painted++;
            continue;
        }
        EXPECT_EQ(run.status, 2) << run.output;
        // The reason, in the problem box or (once the toolkit itself cannot
        // go on) on standard error, and never another one: not a display
        // that could not be reached nor a thread that could not start.
        EXPECT_NE(run.output.find("Can not allocate memory"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("Can not start the window"), std::string::npos) << run.output;
        refused++;
    }
    if (painted == 0 || refused == 0)
        GTEST_SKIP() << "this machine's thresholds lie outside the table: " << painted << " limits painted, "
                     << refused << " ran short";
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
