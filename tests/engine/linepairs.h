// Pairs of lines that Velk must tell apart or must match, under the four
// blank and case options: lines whose hashes collide (built by changing
// twelve neighbouring counted characters so that the hash stays the same),
// lines that differ only after 512 counted
// characters, lines holding a 0x1A, and equal pairs under each option.
#pragma once

#include <string>
#include <vector>

#include "platform/base.h"

struct LineOptionFlags {
    USHORT leading, trailing, all, caseSensitive;
};

struct LinePair {
    std::string name;
    std::string a, b; // the lines, without their LF
    LineOptionFlags options;
    bool equal;    // equal under the options
    bool collides; // unequal, but built to hash alike
};

std::vector<LinePair> linePairs();
// The batch options that select `options`.
std::vector<std::string> batchOptions(const LineOptionFlags &options);
// Applies `options` to the Settings record.
void useLineOptions(const LineOptionFlags &options);
// `line` with its characters k .. k+11 (counted positions k .. k+11, each
// a letter or digit) changed, each by at most 4 within its kind, so that
// the hash stays the same: the t-th such change that is found (t >= 1).
std::string collide(std::string line, size_t k, int t);
