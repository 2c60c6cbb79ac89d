// The main window headless on a comparison of two generated files, as the
// benchmarks of the window thread (painting, scrolling, editing) need it.
#pragma once

#include <string>

// The scratch folder of the two files and the profile; removeBenchFolder
// takes it away again.
extern std::string benchFolder;

// Makes a scratch folder /tmp/<name>-XXXXXX, has writeFiles put a.txt and
// b.txt in it, opens the main window on them headless (offscreen, the
// profile in the folder, message boxes answered OK) at 1000 x 800 and runs
// the comparison to the end; hwndFrame and hwndClient are then the window.
// False, with the reason on stderr where there is one, when any of that
// fails.
bool openBenchWindow(const char *name, void (*writeFiles)(const std::string &folder));

void removeBenchFolder();

// The main of a benchmark program on such a window: runs the benchmarks the
// command line asks for, then takes the scratch folder away.
int runBenchWindowBenchmarks(int argc, char **argv);
