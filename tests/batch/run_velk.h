// Runs the built velk binary for the end-to-end tests: arguments, working
// directory, environment and limits chosen by the test; standard output and
// standard error captured whole.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct VelkRun {
    std::vector<std::string> args;                        // after the program name
    std::string directory;                                // working directory
    std::vector<std::pair<std::string, std::string>> env; // set (or, with an empty
                                                          // value, removed) over the base
    std::string stdoutPath;       // write standard output to this file instead of capturing it
    bool stdoutTerminal = false;  // standard output is a pseudo terminal
    long addressLimit = 0;        // RLIMIT_AS in bytes, 0 for none
    bool removeDirectory = false; // remove `directory` after entering it
    unsigned userId = 0;          // run as this user (and group), 0 for the test's own
};

struct VelkResult {
    int status = -1; // exit status, or 128 + signal
    std::string out;
    std::string err;
};

// The base environment is the test's own without locale, colour and profile
// variables, with LC_ALL=C, HOME and XDG_CONFIG_HOME set to `home`.
VelkResult runVelk(const VelkRun &run, const std::string &home);
