// The real velk binary on a private X server (Xvfb), its windows found by
// title with xdotool: two files open the main window at once; a missing file
// shows the problem box, then the Open Files dialog, and Cancel ends the
// program with status 0.
#include "tests/app/temptree.h"
#include "tests/lib/xserver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Generous: the sanitizer build starts slowly on a busy machine.
constexpr auto PATIENCE = 60s;

bool onPath(const char *tool)
{
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The output of a shell command, without its last newline.
std::string output(const std::string &command)
{
    std::string text;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

class EndToEnd : public ::testing::Test {
  protected:
    TempTree tree;
    TempTree config;
    XServer display;
    pid_t velk = -1;

    void SetUp() override
    {
        if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        ASSERT_TRUE(startXServer(display, "1280x1024x24")) << display.problem;
        setenv("DISPLAY", display.display.c_str(), 1);
        tree.file("a.txt", "alpha\nbeta\ngamma\n");
        tree.file("b.txt", "alpha\ngamma\ndelta\n");
    }
    void TearDown() override
    {
        if (velk > 0) {
            kill(velk, SIGKILL);
            waitpid(velk, nullptr, 0);
        }
        stopXServer(display);
    }
    void start(const std::vector<std::string> &args)
    {
        velk = fork();
        if (velk == 0) {
            if (chdir(tree.root.c_str()) != 0) _exit(126);
            setenv("XDG_CONFIG_HOME", config.root.c_str(), 1);
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            setenv("XDG_RUNTIME_DIR", config.root.c_str(), 1); // mkdtemp made it 0700
            std::string log = config.path("velk.log");
            int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            std::vector<char *> argv;
            argv.push_back((char *)VELK_BINARY);
            for (const std::string &arg : args) argv.push_back((char *)arg.c_str());
            argv.push_back(nullptr);
            execv(VELK_BINARY, argv.data());
            _exit(127);
        }
    }
    // The ids of the visible windows whose title matches `pattern`.
    std::string windows(const std::string &pattern)
    {
        return output("xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null");
    }
    std::string waitForWindow(const std::string &pattern)
    {
        auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (std::chrono::steady_clock::now() < until) {
            std::string found = windows(pattern);
            if (!found.empty()) return found.substr(0, found.find('\n'));
            if (exited()) return "";
            std::this_thread::sleep_for(100ms);
        }
        return "";
    }
    bool waitForNoWindow(const std::string &pattern)
    {
        auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (std::chrono::steady_clock::now() < until) {
            if (windows(pattern).empty()) return true;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }
    // Presses `key` in window `id` as the keyboard would, once the window
    // has the focus (windowfocus --sync waits until the server says so).
    void press(const std::string &id, const std::string &key)
    {
        EXPECT_EQ(std::system(("xdotool windowfocus --sync " + id + " 2>/dev/null").c_str()), 0)
            << "window " << id << " did not take the focus";
        std::system(("xdotool key --window " + id + " " + key + " 2>/dev/null").c_str());
    }
    int status = -1;
    bool exited()
    {
        if (status >= 0) return true;
        int raw;
        if (waitpid(velk, &raw, WNOHANG) == velk) {
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            velk = -1;
            return true;
        }
        return false;
    }
    // The exit status, or -1 when the program is still running after a while.
    int exitStatus()
    {
        auto until = std::chrono::steady_clock::now() + PATIENCE;
        while (!exited() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(100ms);
        return status;
    }
    std::string log() { return output("cat '" + config.path("velk.log") + "'"); }
};

TEST_F(EndToEnd, TwoFilesOpenTheMainWindowWithoutADialog)
{
    start({"a.txt", "b.txt"});
    // The frame is titled with both full names once the comparison is in.
    std::string frame = waitForWindow("^Velk ");
    ASSERT_FALSE(frame.empty()) << log();
    EXPECT_EQ(output("xdotool getwindowname " + frame),
              "Velk " + tree.path("a.txt") + " " + tree.path("b.txt"));
    EXPECT_TRUE(windows("^Open Files$").empty());
    EXPECT_TRUE(windows("^Problem$").empty());
    // F3 is Exit.
    press(frame, "F3");
    EXPECT_EQ(exitStatus(), 0) << log();
}

TEST_F(EndToEnd, MissingFileShowsTheProblemThenTheDialogAndCancelEnds)
{
    start({"a.txt", "missing.txt"});
    std::string box = waitForWindow("^Problem$");
    ASSERT_FALSE(box.empty()) << log();
    EXPECT_TRUE(windows("^Open Files$").empty()); // the box comes first
    press(box, "Return");
    std::string dialog = waitForWindow("^Open Files$");
    ASSERT_FALSE(dialog.empty()) << log();
    EXPECT_TRUE(waitForNoWindow("^Problem$"));
    EXPECT_TRUE(windows("^Velk").empty()); // no main window
    press(dialog, "Escape");
    EXPECT_EQ(exitStatus(), 0) << log();
}

TEST_F(EndToEnd, FailedRunOffersTheDialogAndCancelEnds)
{
    // Both names resolve, so the main window comes at once; loading the
    // device fails, the problem box says so, the dialog follows, and
    // Cancel ends the program while its worker thread still exists.
    start({"/dev/zero", "b.txt"});
    std::string box = waitForWindow("^Problem$");
    ASSERT_FALSE(box.empty()) << log();
    press(box, "Return");
    std::string dialog = waitForWindow("^Open Files$");
    ASSERT_FALSE(dialog.empty()) << log();
    press(dialog, "Escape");
    EXPECT_EQ(exitStatus(), 0) << log();
}

TEST_F(EndToEnd, OneNameOpensTheDialogAndEnterThereCompares)
{
    start({"a.txt"});
    std::string dialog = waitForWindow("^Open Files$");
    ASSERT_FALSE(dialog.empty()) << log();
    // File B's entry field is three tab stops on (past File A's two lists);
    // the keypad Enter there acts as Open.
    press(dialog, "Tab Tab Tab ctrl+a b period t x t KP_Enter");
    std::string frame = waitForWindow("^Velk ");
    ASSERT_FALSE(frame.empty()) << log();
    EXPECT_EQ(output("xdotool getwindowname " + frame),
              "Velk " + tree.path("a.txt") + " " + tree.path("b.txt"));
    press(frame, "F3");
    EXPECT_EQ(exitStatus(), 0) << log();
}

} // namespace
