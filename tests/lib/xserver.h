// A private X server for a test, started as tests/lib/xsession.sh starts the
// scripts' one: Xvfb -displayfd binds the first display no other server
// holds and names it, so that servers others run on this machine are never
// touched; the server is taken only once a client can connect to it, and a
// server that dies first or does not serve is replaced (three tries).
#pragma once

#include <string>

#include <sys/types.h>

struct XServer {
    pid_t pid = -1;
    std::string display; // ":N" once it serves
    std::string problem; // why it could not be started
};

// Starts an Xvfb with one screen of the given geometry ("1280x1024x24") and
// waits until it serves; FALSE with server.problem set when three tries
// failed.
bool startXServer(XServer &server, const char *screen);

// Ends the server (nothing when it never started).
void stopXServer(XServer &server);
