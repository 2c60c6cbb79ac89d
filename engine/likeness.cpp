// How alike two lines are: whether they share a word, and the length of
// the longest common subsequence of their texts without blanks (so that
// deep indentation never makes two short lines alike).
//
// The subsequence is counted with the bit-parallel method: one bit per
// character of the first line, in a row of 64-bit words, and for each
// character of the second line one masked add over the row. The row's zero
// bits then count the common characters. A pair of 200-character lines so
// costs 200 times 4 word steps, and the first line's masks are set once for
// all the lines it is weighed against.
//
// Lines longer than INLINE_CHARS normalised characters count only their
// common beginning and end (within the characters kept of each): cheaper,
// and never more than the true subsequence.
#include "engine/inline.h"

#define MASK_WORDS ((INLINE_CHARS + 63) / 64)

static bool cut(const NormalisedLine &line)
{
    return line.total > INLINE_CHARS;
}

void prepareLikeness(InlineWork *work)
{
    // Only the characters of the previous first line have masks to clear.
    for (LONG k = 0; k < work->maskUsedCount; k++)
        for (LONG w = 0; w < MASK_WORDS; w++) work->mask[work->maskUsed[k]][w] = 0;
    work->maskUsedCount = 0;
    const NormalisedLine &line = work->line[0];
    if (cut(line)) return;
    for (size_t i = 0; i < line.length; i++) {
        UCHAR c = line.text[i];
        unsigned long long *mask = work->mask[c];
        bool seen = false;
        for (LONG w = 0; w < MASK_WORDS && !seen; w++) seen = mask[w] != 0;
        if (!seen) work->maskUsed[work->maskUsedCount++] = c;
        mask[i / 64] |= 1ull << (i % 64);
    }
}

// The common beginning and end of two lines, within what each keeps.
static size_t commonEnds(const NormalisedLine &a, const NormalisedLine &b)
{
    size_t headA = cut(a) ? INLINE_CHARS / 2 : a.length;
    size_t headB = cut(b) ? INLINE_CHARS / 2 : b.length;
    size_t least = a.total < b.total ? a.total : b.total;
    size_t prefix = 0;
    while (prefix < headA && prefix < headB && a.text[prefix] == b.text[prefix]) prefix++;
    size_t tailA = cut(a) ? INLINE_CHARS / 2 : a.length;
    size_t tailB = cut(b) ? INLINE_CHARS / 2 : b.length;
    size_t suffix = 0;
    while (suffix < tailA && suffix < tailB && prefix + suffix < least &&
           a.text[a.length - 1 - suffix] == b.text[b.length - 1 - suffix])
        suffix++;
    return prefix + suffix;
}

size_t commonCharacters(InlineWork *work, const NormalisedLine &other)
{
    const NormalisedLine &line = work->line[0];
    if (cut(line) || cut(other)) return commonEnds(line, other);
    if (line.length == 0 || other.length == 0) return 0;
    LONG words = (LONG)((line.length + 63) / 64);
    unsigned long long row[MASK_WORDS];
    for (LONG w = 0; w < words; w++) row[w] = ~0ull;
    for (size_t k = 0; k < other.length; k++) {
        const unsigned long long *mask = work->mask[other.text[k]];
        unsigned long long carry = 0;
        for (LONG w = 0; w < words; w++) {
            unsigned long long v = row[w], u = v & mask[w];
            unsigned long long sum = v + u;
            unsigned long long c1 = sum < v;
            sum += carry;
            carry = c1 | (sum < carry);
            row[w] = sum | (v & ~mask[w]);
        }
    }
    size_t zeros = 0;
    for (LONG w = 0; w < words; w++) {
        unsigned long long v = row[w];
        size_t bits = w == words - 1 ? line.length - (size_t)w * 64 : 64;
        if (bits < 64) v |= ~0ull << bits;
        zeros += (size_t)(64 - __builtin_popcountll(v));
    }
    return zeros;
}

LineOptions likenessOptions(const LineOptions &options)
{
    LineOptions likeness = options;
    likeness.leading = likeness.trailing = likeness.all = true;
    return likeness;
}

static bool isWordByte(UCHAR c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

void collectWords(const UCHAR *text, const UCHAR *end, bool caseSensitive, WordSet *out)
{
    out->count = 0;
    out->bits = 0;
    out->more = false;
    for (const UCHAR *p = text; p < end;) {
        if (!isWordByte(*p)) {
            p++;
            continue;
        }
        ULONG hash = 2166136261u;
        for (; p < end && isWordByte(*p); p++) {
            UCHAR c = !caseSensitive && *p >= 'A' && *p <= 'Z' ? (UCHAR)(*p + 0x20) : *p;
            hash = (hash ^ c) * 16777619u;
        }
        out->bits |= 1ull << (hash >> 26);
        bool seen = false;
        for (LONG k = 0; k < out->count && !seen; k++) seen = out->hash[k] == hash;
        if (seen) continue;
        if (out->count < LINE_WORDS)
            out->hash[out->count++] = hash;
        else
            out->more = true;
    }
}

bool shareWord(const WordSet &a, const WordSet &b)
{
    if ((a.bits & b.bits) == 0) return false;
    for (LONG i = 0; i < a.count; i++)
        for (LONG j = 0; j < b.count; j++)
            if (a.hash[i] == b.hash[j]) return true;
    // Beyond the words kept, only the summary bits can tell.
    return a.more || b.more;
}

bool alikeLines(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
                const LineOptions &options, InlineWork *work)
{
    collectWords(a, aEnd, options.caseSensitive, &work->words[0]);
    collectWords(b, bEnd, options.caseSensitive, &work->words[1]);
    if (!shareWord(work->words[0], work->words[1])) return false;
    LineOptions likeness = likenessOptions(options);
    normaliseLine(a, aEnd, likeness, &work->line[0]);
    normaliseLine(b, bEnd, likeness, &work->line[1]);
    prepareLikeness(work);
    return alikeEnough(commonCharacters(work, work->line[1]), work->line[0].total, work->line[1].total);
}
