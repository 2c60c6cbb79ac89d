// What of a line's bytes counts in a comparison, under the blank and case
// options: its normalised text. Two lines are equal exactly when their
// normalised texts are; the hash of the splitter only filters the pairs
// whose texts are compared.
#pragma once

#include <cstring>

#include "engine/linetable.h"
#include "platform/base.h"

// The comparison options of one split, read once from the Settings record.
struct LineOptions {
    bool leading, trailing, all, caseSensitive;
};
// The options of the latest splitAndHash; matching compares under them.
extern LineOptions lineOptions;

// Reads the four comparison flags from the Settings record.
LineOptions readLineOptions();

// Blanks are the bytes up to 0x20 other than 0x1A (which, being no blank,
// counts as an ordinary character wherever it stands inside a text).
static inline bool isBlankByte(UCHAR c)
{
    return c <= 0x20 && c != 0x1A;
}

// TRUE when the normalised texts of the bytes a..aEnd and b..bEnd are equal
// under `options`: CR left out, leading blanks (up to the LF), trailing
// blanks or all blanks left out as the options ask, A-Z folded when case
// does not count. The whole line counts, however long.
bool sameText(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
              const LineOptions &options);

// sameText of table entries x and y (lineStart..lineEnd) under lineOptions.
// Most lines compared are byte for byte the same, which the inline part
// settles with one memcmp.
bool differentBytesSameText(LONG x, LONG y);
static inline bool sameLineText(LONG x, LONG y)
{
    size_t length = (size_t)(lineBytesEnd(x) - lineBytes(x));
    if (length == (size_t)(lineBytesEnd(y) - lineBytes(y)) &&
        std::memcmp(lineBytes(x), lineBytes(y), length) == 0)
        return true;
    return differentBytesSameText(x, y);
}

// A second hash of entry x's normalised text, of another kind than the
// splitter's, so lines whose splitter hashes collide still spread in the
// hash table: lines with equal normalised texts have equal second hashes.
ULONG secondLineHash(LONG x);
