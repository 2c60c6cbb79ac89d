// Starting velk in a child process with fork and exec.
#include "tests/batch/run_velk.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

// Runs the program once as a child process and returns its exit status and output. The parent
// prepares the environment and arguments before it forks; the child changes directory, redirects
// its outputs, takes on the limit and user asked for, and execs. Captured output goes through
// files in `home`, read back once the child has ended, so runs that overlap need different homes.
// Terminal output is read while the child runs. A run that cannot be prepared or forked returns
// the default result, status -1.
extern char **environ;

#ifndef VELK_BINARY
#error "VELK_BINARY must name the velk executable"
#endif

static bool isDroppedVariable(const std::string &entry)
{
    // These are prefixes. The equals sign pins a whole name, so "LANG=" does not cover LANGUAGE,
    // while "LC_" without one covers every locale category.
    static const char *dropped[] = {
        "LANG=", "LANGUAGE=", "LC_", "COLORTERM=", "NO_COLOR=", "TERM=", "XDG_CONFIG_HOME=", "HOME="};
    for (const char *prefix : dropped)
        if (entry.compare(0, std::strlen(prefix), prefix) == 0) return true;
    return false;
}

static std::vector<std::string> buildEnvironment(const VelkRun &run, const std::string &home)
{
    std::vector<std::string> env;
    for (char **entry = environ; *entry; entry++)
        if (!isDroppedVariable(*entry)) env.push_back(*entry);
    // Order matters: the run's own pairs follow the base three, so {"HOME", "/x"} replaces `home`,
    // and {"LC_ALL", ""} erases the C set just before and adds nothing.
    std::vector<std::pair<std::string, std::string>> settings = {
        {"LC_ALL", "C"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/config"}};
    for (const auto &setting : run.env) settings.push_back(setting);
    for (const auto &setting : settings) {
        std::string prefix = setting.first + "=";
        for (auto it = env.begin(); it != env.end();) {
            if (it->compare(0, prefix.size(), prefix) == 0)
                it = env.erase(it);
            else
                ++it;
        }
        if (!setting.second.empty()) env.push_back(prefix + setting.second);
    }
    return env;
}

static std::string readWhole(int fd)
{
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, (std::size_t)got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        return text; // end of file, or EIO once a terminal's last writer is gone
    }
}

static std::string readFile(const std::string &path)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return std::string();
    std::string text = readWhole(fd);
    close(fd);
    return text;
}

// A copy of velk that any user can run: the build tree may lie under a
// directory only its owner can enter (a clone in a `mktemp -d` directory),
// so a child that gives up root could not exec the binary where it was
// built. The copy lives in its own directory in /tmp and is removed after
// the run.
struct ReachableCopy {
    std::string directory, program;
    bool make()
    {
        char pattern[] = "/tmp/velk-test-binary.XXXXXX";
        if (mkdtemp(pattern) == nullptr) return false;
        // Recorded as soon as the directory exists, so the destructor also clears up after a
        // failed copy.
        directory = pattern;
        program = directory + "/velk";
        std::error_code error;
        std::filesystem::copy_file(VELK_BINARY, program, error);
        return !error && chmod(program.c_str(), 0755) == 0 && chmod(directory.c_str(), 0711) == 0;
    }
    // The child leaves through execve or _exit, neither of which runs destructors, so only the
    // parent removes the copy, after waiting for the child.
    ~ReachableCopy()
    {
        if (directory.empty()) return;
        unlink(program.c_str());
        rmdir(directory.c_str());
    }
};

VelkResult runVelk(const VelkRun &run, const std::string &home)
{
    std::vector<std::string> env = buildEnvironment(run, home);
    std::vector<char *> envp;
    for (std::string &entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = VELK_BINARY;
    ReachableCopy copy;
    if (run.userId != 0) {
        if (!copy.make()) return VelkResult();
        program = copy.program;
    }
    std::vector<std::string> args = run.args;
    std::vector<char *> argv;
    // argv and envp borrow the strings' own storage: `program` must have its final value by now,
    // and none of the strings may change before the fork.
    argv.push_back(program.data());
    for (std::string &arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    std::string outPath = run.stdoutPath.empty() ? home + "/velk.out" : run.stdoutPath;
    std::string errPath = home + "/velk.err";
    int master = -1, slave = -1;
    if (run.stdoutTerminal) {
        struct termios raw;
        cfmakeraw(&raw);
        if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return VelkResult();
    }

    pid_t child = fork();
    if (child == 0) {
        // Each step that fails before the program starts has its own exit code, 120 to 125, which
        // the test sees as the status.
        if (!run.directory.empty() && chdir(run.directory.c_str()) != 0) _exit(120);
        if (run.removeDirectory && rmdir(run.directory.c_str()) != 0) _exit(121);
        // Opened before the user changes, so a run as another user can write to files that user
        // could not create.
        int out = run.stdoutTerminal ? slave : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(122);
        if (master >= 0) close(master);
        if (run.addressLimit > 0) {
            struct rlimit limit = {(rlim_t)run.addressLimit, (rlim_t)run.addressLimit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(123);
        }
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (run.userId != 0 && (setgid(run.userId) != 0 || setuid(run.userId) != 0)) _exit(125);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(124);
    }

    VelkResult result;
    if (child < 0) return result;
    std::string terminalText;
    if (run.stdoutTerminal) {
        // While the parent holds this end open, the read below would never see the last writer go.
        // Reading comes before waitpid because a child facing a full terminal buffer would block
        // and never exit.
        close(slave);
        terminalText = readWhole(master);
        close(master);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A child killed by signal 9 gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (run.stdoutTerminal)
        result.out = terminalText;
    else if (run.stdoutPath.empty())
        result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}
