// Comparing two lines by their normalised texts.
//
// The normalised text of a line is the sequence of bytes that enter its
// hash, without the hash's limit of 512 characters: CR never counts; with
// leading blanks ignored the blanks before the first non-blank (stopping at
// the LF) are left out; with trailing blanks ignored everything after the
// last non-blank is; with all blanks ignored every blank is (the LF too);
// without case, A-Z are folded to a-z. Lines with equal normalised texts
// always have equal hashes, so the hash filters and this decides.
//
// Most lines compared here are byte for byte the same (equal hashes of
// matching lines), which one memcmp settles; only the others are walked
// byte by byte.
#include "engine/linetext.h"

#include <cstring>

#include "engine/linetable.h"
#include "engine/settings.h"

LineOptions lineOptions = {false, false, true, true};

LineOptions readLineOptions()
{
    return {readSettingsFlag(&settings.ignoreLeadingBlanks) != 0,
            readSettingsFlag(&settings.ignoreTrailingBlanks) != 0,
            readSettingsFlag(&settings.ignoreAllBlanks) != 0, readSettingsFlag(&settings.caseSensitive) != 0};
}

// The first byte that can count: after the leading blanks when they are
// ignored (the LF itself is never skipped as leading).
static const UCHAR *countedStart(const UCHAR *p, const UCHAR *end, const LineOptions &options)
{
    if (options.leading)
        while (p < end && isBlankByte(*p) && *p != LINE_FEED) p++;
    return p;
}

// One past the last byte that can count: after the last non-blank when
// trailing blanks are ignored (and all blanks are not, which leaves every
// blank out anyway).
static const UCHAR *countedEnd(const UCHAR *start, const UCHAR *end, const LineOptions &options)
{
    if (options.trailing && !options.all)
        while (end > start && isBlankByte(end[-1])) end--;
    return end;
}

static inline bool leftOut(UCHAR c, const LineOptions &options)
{
    return c == CARRIAGE_RETURN || (options.all && isBlankByte(c));
}

static inline UCHAR folded(UCHAR c, const LineOptions &options)
{
    return !options.caseSensitive && c >= 'A' && c <= 'Z' ? (UCHAR)(c + 0x20) : c;
}

bool sameText(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
              const LineOptions &options)
{
    if (aEnd - a == bEnd - b && std::memcmp(a, b, (size_t)(aEnd - a)) == 0) return true;
    a = countedStart(a, aEnd, options);
    b = countedStart(b, bEnd, options);
    aEnd = countedEnd(a, aEnd, options);
    bEnd = countedEnd(b, bEnd, options);
    for (;;) {
        while (a < aEnd && leftOut(*a, options)) a++;
        while (b < bEnd && leftOut(*b, options)) b++;
        if (a == aEnd || b == bEnd) return a == aEnd && b == bEnd;
        if (folded(*a, options) != folded(*b, options)) return false;
        a++;
        b++;
    }
}

std::atomic<bool> equalLinesDifferInBytes;

bool differentBytesSameText(LONG x, LONG y)
{
    bool same = sameText(lineBytes(x), lineBytesEnd(x), lineBytes(y), lineBytesEnd(y), lineOptions);
    // Threads of one pass may both find such lines: the flag is only read
    // until it is set.
    if (same && !equalLinesDifferInBytes.load(std::memory_order_relaxed))
        equalLinesDifferInBytes.store(true, std::memory_order_relaxed);
    return same;
}

ULONG secondLineHash(LONG x)
{
    const UCHAR *p = countedStart(lineBytes(x), lineBytesEnd(x), lineOptions);
    const UCHAR *end = countedEnd(p, lineBytesEnd(x), lineOptions);
    ULONG hash = 0x811C9DC5u; // FNV-1a over the normalised text
    for (; p < end; p++)
        if (!leftOut(*p, lineOptions)) hash = (hash ^ folded(*p, lineOptions)) * 0x01000193u;
    return hash;
}
