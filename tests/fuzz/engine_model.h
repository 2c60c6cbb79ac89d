// A plain model of one comparison, written from what the engine promises
// rather than from how it is built: lines compared as normalised strings,
// unique lines paired by counting, pairs grown over equal lines, the gaps
// between in-order blocks matched on their own, blocks coloured and the
// composite ordered by plain recursion over vectors; and where each line
// lies in the loaded text, whatever its size.
#pragma once

#include <string>
#include <vector>

struct ModelOptions {
    bool ignoreLeading, ignoreTrailing, ignoreAll, caseSensitive, interleave;
    bool matchRepeated; // "Match repeated lines": the gaps between in-order blocks matched too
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

// Where each entry begins in the text a run loads (File A, its end byte,
// File B, its end byte) followed by pasted texts, placed `at` bytes into a
// text that may be larger than 4 GB: entries 1..n are the files' lines,
// entry n + 1 the offset after File B's end byte, and each paste's lines
// follow it (the first where the files' text or the last paste ends) with
// the offset after them. Entry 0 is unused.
std::vector<size_t> modelOffsets(const std::string &textA, const std::string &textB,
                                 const std::vector<std::string> &pastes, size_t at);
// The first entry at or past each 4 GB boundary, in order, of a text whose
// offsets (from modelOffsets at 0) are placed `at` bytes on: entry x lies
// past boundary k when at plus its offset is at least k times 4 GB.
std::vector<long> modelBoundaryEntries(const std::vector<size_t> &offsets, size_t at);
