// What the harnesses that run a comparison share: the two files they write
// their texts to, in a temporary folder removed at exit, the process-wide
// state a run needs, and the lines of a text cut after each LF.
#pragma once

#include <string>
#include <vector>

// File A's and File B's names in the folder setUpFuzzPair made.
extern std::string fuzzNameA, fuzzNameB;

// Makes the folder velk-fuzz-TAG.XXXXXX (in /dev/shm where it may, else
// /tmp), removed with its two files at exit, and readies a comparison run:
// the path buffers, the comparison's event semaphore, default settings.
void setUpFuzzPair(const char *tag);

// Writes `text` as the whole of the file `name`.
void writeFuzzFile(const std::string &name, const std::string &text);

// The text cut after each LF, the rest after the last LF a line of its own.
std::vector<std::string> splitAfterFeeds(const std::string &text);
