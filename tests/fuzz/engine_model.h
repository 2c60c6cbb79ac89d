// A plain model of one comparison, written from what the engine promises
// rather than from how it is built: lines compared as normalised strings,
// unique lines paired by counting, pairs grown over equal lines, blocks
// coloured and the composite ordered by plain recursion over vectors.
#pragma once

#include <string>
#include <vector>

struct ModelOptions {
    bool ignoreLeading, ignoreTrailing, ignoreAll, caseSensitive, interleave;
};

struct ModelResult {
    long nA, n;
    std::vector<std::string> lines; // 1..n: each line's bytes with its LF
    std::vector<long> partner;      // 0..n
    std::vector<int> foreSlot;      // 1..n
    std::vector<int> backSlot;      // 1..n
    std::vector<long> composite;    // the composite's entries in order
};

// The lines of a file's text as the engine reads it: after each LF, and a
// last line without one. A 0x1A is an ordinary byte, except as the text's
// very last byte, which ends it.
std::vector<std::string> modelLines(const std::string &text);
// What a line is compared as under the options.
std::string modelKey(const std::string &line, const ModelOptions &options);
void modelCompare(const std::string &textA, const std::string &textB, const ModelOptions &options,
                  ModelResult *result);
