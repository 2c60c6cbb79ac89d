// Splitting a file's text into lines and hashing each line.
//
// A line runs to and including its LF, or to the end of its file's text (a
// 0x1A inside the text is an ordinary character). Its hash is the sum of its counted characters, each multiplied by
// the multiplier of its position: CR never counts, blanks (bytes up to 0x20
// other than 0x1A) may be left out at the start, at the end or everywhere,
// letters may be folded to lower case, and only the first 512 counted
// characters matter. Equal hashes only make two lines candidates: matching
// decides by their normalised texts (engine/linetext.cpp).
#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"

struct MultiplierTable {
    ULONG value[HASH_CHARS];
    constexpr MultiplierTable() : value()
    {
        ULONG m = 0xABCDEF01u;
        for (int k = 0; k < HASH_CHARS; k++) {
            value[k] = m;
            m = 5u * m + 0xABCDEF01u;
        }
    }
};
static constexpr MultiplierTable multipliers;
static_assert(multipliers.value[1] == 0x06D39A06u && multipliers.value[3] == 0xB17DA49Cu);
static_assert(multipliers.value[HASH_CHARS - 1] == 0x13FD3E00u);

const ULONG hashMultiplier[HASH_CHARS] = {
#define M(k)   multipliers.value[k]
#define M8(k)  M(k), M(k + 1), M(k + 2), M(k + 3), M(k + 4), M(k + 5), M(k + 6), M(k + 7)
#define M64(k) M8(k), M8(k + 8), M8(k + 16), M8(k + 24), M8(k + 32), M8(k + 40), M8(k + 48), M8(k + 56)
    M64(0), M64(64), M64(128), M64(192), M64(256), M64(320), M64(384), M64(448),
#undef M64
#undef M8
#undef M
};

static inline bool isBlank(UCHAR c)
{
    return isBlankByte(c);
}

// Hashes the line at `p`; returns the position after it (at the end of the
// text or after its LF).
static inline const UCHAR *hashLine(const UCHAR *p, const UCHAR *end, const LineOptions &flags, ULONG *hash)
{
    if (flags.leading)
        while (p < end && isBlank(*p) && *p != LINE_FEED) p++;
    ULONG sum = 0, trail = 0;
    int k = 0;
    for (;;) {
        if (p == end) break;
        UCHAR c = *p;
        p++;
        bool counts = !(flags.all && isBlank(c)) && c != CARRIAGE_RETURN && k < HASH_CHARS;
        if (counts) {
            if (!flags.caseSensitive && c >= 'A' && c <= 'Z') c = (UCHAR)(c + 0x20);
            sum += (ULONG)c * hashMultiplier[k];
            k++;
            if (flags.trailing && !isBlank(c)) trail = sum;
        }
        if (c == LINE_FEED) break;
    }
    *hash = flags.trailing && !flags.all ? trail : sum;
    return p;
}

LONG splitAndHash(const CHAR *text, const CHAR *textEnd, LONG first)
{
    const UCHAR *p = (const UCHAR *)text, *end = (const UCHAR *)textEnd;
    lineOptions = readLineOptions();
    if (p == end) return first - 1;
    if (first > MAX_TOTAL_LINES) return LINE_CAPACITY;
    LineOptions flags = lineOptions;
    LONG longest = longestLine;
    for (LONG i = first;; i++) {
        lineStart[i] = (PCHAR)p;
        const UCHAR *after = hashLine(p, end, flags, &lineHash[i]);
        lineEnd[i] = (PCHAR)after;
        long bytes = (long)(after - p); // a line may be longer than any width we keep
        LONG width = bytes > 4096 ? 4096 + 7 : (LONG)bytes + 7;
        if (width > longest) longest = width;
        p = after;
        if (p == end) {
            longestLine = longest;
            return i;
        }
        if (i == MAX_TOTAL_LINES) {
            longestLine = longest;
            return LINE_CAPACITY;
        }
    }
}
