// What the benchmarks of batch mode share: generated files that look like
// program text, and a tool run as a process with its output thrown away.
#pragma once

#include <string>
#include <vector>

// A well-mixed 64-bit value from `z` (splitmix64), so that the same seed
// always makes the same files.
unsigned long long scramble(unsigned long long z);

// A line that looks like program text, a quarter of them a lone "}".
std::string sourceLine(unsigned long long seed);

// Writes the lines (each with its end of line) to the file `name`; aborts
// when the file cannot be made.
void writeFile(const std::string &name, const std::vector<std::string> &lines);

// Runs the command with standard output and standard error to /dev/null;
// returns its exit status and, when peakKib is given, raises *peakKib to
// the child's peak resident memory.
int runQuietly(const std::vector<std::string> &command, long *peakKib = nullptr);

// The main of a batch benchmark program: runs the benchmarks the command
// line names, then removes the scratch folder `folder` (nothing when it is
// empty). Returns the program's exit status.
int runBenchmarksAndRemove(int argc, char **argv, const std::string &folder);
