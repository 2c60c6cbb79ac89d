// A private X server for a test. Xvfb is started with -displayfd, writes the
// number of the display it bound to a pipe, and is then asked for a client
// connection the way Xlib opens one: the X protocol's opening exchange over
// the display's local socket (the abstract one first, then the file in
// /tmp/.X11-unix), a setup request without authorization that a serving
// server answers with "success". Until that answer comes the server is not
// used; one that ends first, or does not answer within 20 s, is ended and
// replaced by a new one. -noreset keeps the server from resetting when the
// check's connection, its last client, closes: a reset drops the clients
// that connected meanwhile, and velk would find no display.
#include "tests/lib/xserver.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto startPatience = std::chrono::seconds(20);
constexpr int tries = 3;

// Milliseconds left until `deadline`, at least 0.
int millisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? (int)left : 0;
}

// The opening exchange on a connected socket: byte order 'l' (least
// significant byte first), protocol 11.0, no authorization name or data.
// The first byte of the answer is 1 when the server accepts the client.
bool greets(int fd, Clock::time_point deadline)
{
    const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (send(fd, request, sizeof request, MSG_NOSIGNAL) != (ssize_t)sizeof request) return false;
    pollfd answer = {fd, POLLIN, 0};
    unsigned char status = 0;
    return poll(&answer, 1, millisecondsLeft(deadline)) == 1 && read(fd, &status, 1) == 1 && status == 1;
}

// Whether display `number` accepts a client on one of its local sockets.
bool serves(const std::string &number, Clock::time_point deadline)
{
    const std::string path = "/tmp/.X11-unix/X" + number;
    for (int abstract = 1; abstract >= 0; --abstract) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        if (path.size() + 2 > sizeof address.sun_path) return false;
        std::memcpy(address.sun_path + abstract, path.data(), path.size());
        // An abstract name is the bytes after the leading NUL, no terminator.
        socklen_t length = (socklen_t)(offsetof(sockaddr_un, sun_path) + abstract + path.size() + !abstract);
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        bool accepted = connect(fd, (sockaddr *)&address, length) == 0 && greets(fd, deadline);
        close(fd);
        if (accepted) return true;
    }
    return false;
}

bool ended(pid_t pid)
{
    int status;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void end(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::string contents(const std::string &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One try: an Xvfb that serves, or an empty display and the reason in
// `problem`.
bool tryStart(XServer &server, const char *screen)
{
    char logName[] = "/tmp/velk-xvfb-XXXXXX";
    int log = mkstemp(logName);
    if (log < 0) {
        server.problem = std::string("no log file for Xvfb: ") + std::strerror(errno);
        return false;
    }
    int number[2];
    if (pipe(number) != 0) {
        server.problem = std::string("no pipe for Xvfb: ") + std::strerror(errno);
        close(log);
        unlink(logName);
        return false;
    }
    // Everything the child needs is made before fork: after it only
    // async-signal-safe calls.
    std::string fd = std::to_string(number[1]);
    pid_t pid = fork();
    if (pid == 0) {
        close(number[0]);
        dup2(log, 1);
        dup2(log, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               "-noreset", (char *)nullptr);
        _exit(127);
    }
    close(number[1]);
    close(log);

    if (pid < 0) {
        server.problem = std::string("Xvfb could not be started: ") + std::strerror(errno);
        close(number[0]);
        unlink(logName);
        return false;
    }

    Clock::time_point deadline = Clock::now() + startPatience;
    std::string display;
    bool named = false;
    pollfd line = {number[0], POLLIN, 0};
    char c;
    // Xvfb writes the number and a line feed; an end of file means it ended.
    while (poll(&line, 1, millisecondsLeft(deadline)) == 1 && read(number[0], &c, 1) == 1) {
        if (c == '\n') {
            named = !display.empty();
            break;
        }
        display += c;
    }
    close(number[0]);

    bool serving = false, gone = false;
    while (named && !serving && Clock::now() < deadline) {
        if ((gone = ended(pid))) break;
        serving = serves(display, deadline);
        if (!serving) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (serving) {
        server.pid = pid;
        server.display = ":" + display;
    } else {
        server.problem = !named ? "Xvfb named no display: " + contents(logName)
                         : gone ? "Xvfb on :" + display + " ended before it served: " + contents(logName)
                                : "Xvfb on :" + display + " accepted no client: " + contents(logName);
        if (!gone) end(pid);
    }
    unlink(logName);
    return serving;
}

} // namespace

bool startXServer(XServer &server, const char *screen)
{
    for (int i = 0; i < tries; ++i)
        if (tryStart(server, screen)) return true;
    return false;
}

void stopXServer(XServer &server)
{
    if (server.pid > 0) end(server.pid);
    server.pid = -1;
    server.display.clear();
}
