// What of a line's bytes counts in a comparison, under the blank and case
// options: its normalised text. Two lines are equal exactly when their
// normalised texts are; the hash of the splitter only filters the pairs
// whose texts are compared.
#pragma once

#include <atomic>
#include <cstdint>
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
// settles: a line of up to 32 bytes by loads from both ends of each (short
// lines are the most common, and a call costs more than comparing them), a
// longer one with one memcmp.
bool differentBytesSameText(LONG x, LONG y);
// Set when two lines whose bytes differ are found equal (blanks, case or a
// CR left out); a run clears it before it matches. While it is clear,
// every two lines the run found equal are the same bytes, which writers of
// the result need not compare again.
extern std::atomic<bool> equalLinesDifferInBytes;
// Whether the `length` bytes at a and at b are the same, for a length of
// up to 32.
static inline bool sameShortBytes(const UCHAR *a, const UCHAR *b, size_t length)
{
    if (length >= 8) {
        std::uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8), std::memcpy(&a1, a + length - 8, 8);
        std::memcpy(&b0, b, 8), std::memcpy(&b1, b + length - 8, 8);
        if (((a0 ^ b0) | (a1 ^ b1)) != 0) return false;
        if (length <= 16) return true;
        std::memcpy(&a0, a + 8, 8), std::memcpy(&a1, a + length - 16, 8);
        std::memcpy(&b0, b + 8, 8), std::memcpy(&b1, b + length - 16, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (length >= 4) {
        std::uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4), std::memcpy(&a1, a + length - 4, 4);
        std::memcpy(&b0, b, 4), std::memcpy(&b1, b + length - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    for (size_t k = 0; k < length; k++)
        if (a[k] != b[k]) return false;
    return true;
}
static inline bool sameLineText(LONG x, LONG y)
{
    const UCHAR *a = lineBytes(x), *b = lineBytes(y);
    size_t length = (size_t)(lineBytesEnd(x) - a);
    if (length == (size_t)(lineBytesEnd(y) - b) &&
        (length <= 32 ? sameShortBytes(a, b, length) : std::memcmp(a, b, length) == 0))
        return true;
    return differentBytesSameText(x, y);
}

// A second hash of entry x's normalised text, of another kind than the
// splitter's, so lines whose splitter hashes collide still spread in the
// hash table: lines with equal normalised texts have equal second hashes.
ULONG secondLineHash(LONG x);
