// The differing runs of two lines: words first, then characters.
//
// Both lines are normalised as comparing them normalises them (CR left
// out, ignored blanks left out, case folded when it does not count), each
// character keeping its byte offset in the line. The line feed never takes
// part: it is not shown. The normalised text is cut into words (letters,
// digits, '_' and the bytes of UTF-8 characters), runs of blanks (only
// when blanks count) and single other characters. The longest common
// subsequence of the two word lists (after their common leading and
// trailing words) leaves stretches of words that differ. A stretch whose two
// sides have at least half of the shorter side's characters in common at its
// start and end is narrowed by them, so "count" against "counts" marks the
// "s" alone; any other is marked whole, so "readFile" against "writeBuffer"
// or "beta" against "gamma" marks each word whole, never scattered letters.
// A left-out byte (an ignored blank) still ends a word, though it never
// counts itself.
//
// A stretch becomes runs of adjacent bytes: a byte the normalised text left
// out (an ignored blank, a CR) ends a run, so it is never marked. A run is
// widened to whole UTF-8 characters.
//
// Lines of more than INLINE_CHARS normalised characters or INLINE_TOKENS
// words are compared only by their common beginning and end: what lies
// between is one stretch. So the work per pair is bounded by INLINE_TOKENS
// squared table cells.
#include "engine/inline.h"

#include <cstring>

#include "platform/system/utf8.h"

static bool leftOutByte(UCHAR c, const LineOptions &options)
{
    return c == CARRIAGE_RETURN || c == LINE_FEED || (options.all && isBlankByte(c));
}

#define HALF_CHARS (INLINE_CHARS / 2)

void normaliseLine(const UCHAR *text, const UCHAR *end, const LineOptions &options, NormalisedLine *out)
{
    const UCHAR *p = text;
    if (options.leading)
        while (p < end && isBlankByte(*p) && *p != LINE_FEED) p++;
    const UCHAR *stop = end;
    if (options.trailing && !options.all)
        while (stop > p && isBlankByte(stop[-1])) stop--;
    // A line too long to keep whole keeps its first and its last HALF_CHARS
    // characters; the last ones go round in the upper half first.
    size_t total = 0;
    for (; p < stop; p++) {
        UCHAR c = *p;
        if (leftOutByte(c, options)) continue;
        if (!options.caseSensitive && c >= 'A' && c <= 'Z') c = (UCHAR)(c + 0x20);
        size_t slot = total < INLINE_CHARS ? total : HALF_CHARS + (total - HALF_CHARS) % HALF_CHARS;
        out->text[slot] = c;
        out->at[slot] = (size_t)(p - text);
        total++;
    }
    out->total = total;
    out->length = total < INLINE_CHARS ? total : INLINE_CHARS;
    if (total > INLINE_CHARS) {
        // Rotate the upper half so that it holds the last characters in order.
        size_t oldest = HALF_CHARS + (total - HALF_CHARS) % HALF_CHARS;
        UCHAR textCopy[HALF_CHARS];
        size_t atCopy[HALF_CHARS];
        std::memcpy(textCopy, out->text + HALF_CHARS, HALF_CHARS);
        std::memcpy(atCopy, out->at + HALF_CHARS, sizeof atCopy);
        for (size_t k = 0; k < HALF_CHARS; k++) {
            size_t from = (oldest - HALF_CHARS + k) % HALF_CHARS;
            out->text[HALF_CHARS + k] = textCopy[from];
            out->at[HALF_CHARS + k] = atCopy[from];
        }
    }
}

static bool isWordByte(UCHAR c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0x80;
}

// Cuts side s into words; FALSE when it has more than INLINE_TOKENS.
static bool cutWords(InlineWork *work, int s)
{
    const NormalisedLine &line = work->line[s];
    LONG count = 0;
    size_t k = 0;
    while (k < line.length) {
        if (count == INLINE_TOKENS) return false;
        size_t first = k;
        UCHAR c = line.text[k++];
        // A byte left out (an ignored blank) still ends a word.
        if (isWordByte(c))
            while (k < line.length && isWordByte(line.text[k]) && line.at[k] == line.at[k - 1] + 1) k++;
        else if (isBlankByte(c))
            while (k < line.length && isBlankByte(line.text[k])) k++;
        ULONG hash = 0x811C9DC5u;
        for (size_t i = first; i < k; i++) hash = (hash ^ line.text[i]) * 0x01000193u;
        work->tokenFirst[s][count] = (USHORT)first;
        work->tokenLength[s][count] = (USHORT)(k - first);
        work->tokenHash[s][count] = hash;
        count++;
    }
    work->tokenFirst[s][count] = (USHORT)line.length; // the end, for stretches
    work->tokenCount[s] = count;
    return true;
}

static bool sameToken(const InlineWork *work, LONG i, LONG j)
{
    return work->tokenHash[0][i] == work->tokenHash[1][j] &&
           work->tokenLength[0][i] == work->tokenLength[1][j] &&
           std::memcmp(work->line[0].text + work->tokenFirst[0][i],
                       work->line[1].text + work->tokenFirst[1][j], work->tokenLength[0][i]) == 0;
}

static void addRun(InlineSide *side, size_t start, size_t end)
{
    if (start >= end) return;
    if (side->count > 0 && side->run[side->count - 1].end >= start) {
        if (end > side->run[side->count - 1].end) side->run[side->count - 1].end = end;
        return;
    }
    if (side->count == INLINE_RUNS) {
        side->run[INLINE_RUNS - 1].end = end;
        return;
    }
    side->run[side->count].start = start;
    side->run[side->count].end = end;
    side->count++;
}

static bool continuationByte(UCHAR c)
{
    return (c & 0xC0) == 0x80;
}

// The first byte of the character that byte `at` belongs to, by the rule
// the display draws by.
static size_t characterStart(const UCHAR *text, size_t length, size_t at)
{
    for (size_t back = 1; back <= 3 && back <= at; back++) {
        size_t k = at - back;
        if (continuationByte(text[k])) continue;
        if (k + (size_t)characterBytes(text + k, (LONG)(length - k < 4 ? length - k : 4)) > at) return k;
        break;
    }
    return at;
}

// The run of bytes start..end of the line at `text`, widened to whole
// characters.
static void addWholeRun(InlineSide *side, const UCHAR *text, size_t length, size_t start, size_t end)
{
    if (start >= end) return;
    start = characterStart(text, length, start);
    size_t lastStart = characterStart(text, length, end - 1);
    size_t lastEnd =
        lastStart +
        (size_t)characterBytes(text + lastStart, (LONG)(length - lastStart < 4 ? length - lastStart : 4));
    if (lastEnd > end) end = lastEnd;
    addRun(side, start, end);
}

// Marks the normalised characters first..last-1 of `line`: adjacent bytes
// make one run, a byte left out between them ends it.
static void markCharacters(InlineSide *side, const NormalisedLine &line, size_t first, size_t last,
                           const UCHAR *text, size_t length)
{
    size_t k = first;
    while (k < last) {
        size_t start = line.at[k];
        size_t end = start + 1;
        for (k++; k < last && line.at[k] == end; k++) end++;
        addWholeRun(side, text, length, start, end);
    }
}

struct LineBytes {
    const UCHAR *text;
    size_t length;
};

// A stretch of differing characters: a0..a1 of side 0 against b0..b1 of
// side 1, narrowed by what they have in common at both ends.
static void markStretch(InlineWork *work, size_t a0, size_t a1, size_t b0, size_t b1, const LineBytes *bytes,
                        InlineSide *sideA, InlineSide *sideB)
{
    const UCHAR *ta = work->line[0].text, *tb = work->line[1].text;
    size_t p = 0, q = 0; // common leading and trailing characters
    while (a0 + p < a1 && b0 + p < b1 && ta[a0 + p] == tb[b0 + p]) p++;
    while (a0 + p + q < a1 && b0 + p + q < b1 && ta[a1 - 1 - q] == tb[b1 - 1 - q]) q++;
    // Only words that are mostly alike are narrowed: "beta" against
    // "gamma" stays whole rather than losing its last letter.
    size_t shorter = a1 - a0 < b1 - b0 ? a1 - a0 : b1 - b0;
    if (2 * (p + q) >= shorter) {
        a0 += p, b0 += p;
        a1 -= q, b1 -= q;
    }
    markCharacters(sideA, work->line[0], a0, a1, bytes[0].text, bytes[0].length);
    markCharacters(sideB, work->line[1], b0, b1, bytes[1].text, bytes[1].length);
}

// The line too long for words: everything between the common beginning and
// end (within the characters kept) is one stretch, marked byte by byte.
static void markLongLines(InlineWork *work, const LineBytes *bytes, const LineOptions &options,
                          InlineSide *sides[2])
{
    const NormalisedLine &a = work->line[0], &b = work->line[1];
    size_t headA = a.total > INLINE_CHARS ? HALF_CHARS : a.length;
    size_t headB = b.total > INLINE_CHARS ? HALF_CHARS : b.length;
    size_t prefix = 0;
    while (prefix < headA && prefix < headB && a.text[prefix] == b.text[prefix]) prefix++;
    if (prefix == a.total && prefix == b.total) return; // equal texts
    // The common end, kept clear of the common beginning: a whole line
    // offers all its characters, a cut one its last HALF_CHARS.
    size_t least = a.total < b.total ? a.total : b.total;
    size_t tailA = a.total > INLINE_CHARS ? HALF_CHARS : a.length;
    size_t tailB = b.total > INLINE_CHARS ? HALF_CHARS : b.length;
    size_t suffix = 0;
    while (suffix < tailA && suffix < tailB && prefix + suffix < least &&
           a.text[a.length - 1 - suffix] == b.text[b.length - 1 - suffix])
        suffix++;
    const NormalisedLine *line[2] = {&a, &b};
    for (int s = 0; s < 2; s++) {
        const NormalisedLine &n = *line[s];
        if (prefix + suffix >= n.total) continue; // nothing of its own
        size_t from = prefix > 0 ? n.at[prefix - 1] + 1 : n.at[0];
        size_t to = suffix > 0 ? n.at[n.length - suffix] : n.at[n.length - 1] + 1;
        for (size_t p = from; p < to;) {
            while (p < to && leftOutByte(bytes[s].text[p], options)) p++;
            size_t start = p;
            while (p < to && !leftOutByte(bytes[s].text[p], options)) p++;
            addWholeRun(sides[s], bytes[s].text, bytes[s].length, start, p);
        }
    }
}

// The word LCS of the middle words first..countA-last and first..countB-last
// in work->table: table[i][j] is the LCS of the words from i and from j.
static void fillTable(InlineWork *work, LONG first, LONG n, LONG m)
{
    LONG width = m + 1;
    USHORT *t = work->table;
    for (LONG j = 0; j <= m; j++) t[n * width + j] = 0;
    for (LONG i = n - 1; i >= 0; i--) {
        t[i * width + m] = 0;
        for (LONG j = m - 1; j >= 0; j--) {
            if (sameToken(work, first + i, first + j))
                t[i * width + j] = (USHORT)(t[(i + 1) * width + j + 1] + 1);
            else {
                USHORT down = t[(i + 1) * width + j], right = t[i * width + j + 1];
                t[i * width + j] = down > right ? down : right;
            }
        }
    }
}

void changedRuns(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
                 const LineOptions &options, InlineSide *sideA, InlineSide *sideB, InlineWork *work)
{
    sideA->count = sideB->count = 0;
    normaliseLine(a, aEnd, options, &work->line[0]);
    normaliseLine(b, bEnd, options, &work->line[1]);
    LineBytes bytes[2] = {{a, (size_t)(aEnd - a)}, {b, (size_t)(bEnd - b)}};
    InlineSide *sides[2] = {sideA, sideB};
    if (work->line[0].total > INLINE_CHARS || work->line[1].total > INLINE_CHARS || !cutWords(work, 0) ||
        !cutWords(work, 1)) {
        markLongLines(work, bytes, options, sides);
        return;
    }
    LONG countA = work->tokenCount[0], countB = work->tokenCount[1];
    LONG first = 0;
    while (first < countA && first < countB && sameToken(work, first, first)) first++;
    LONG last = 0; // common trailing words
    while (last < countA - first && last < countB - first &&
           sameToken(work, countA - 1 - last, countB - 1 - last))
        last++;
    LONG n = countA - first - last, m = countB - first - last;
    if (n == 0 && m == 0) return;
    fillTable(work, first, n, m);
    LONG width = m + 1;
    const USHORT *t = work->table;
    LONG i = 0, j = 0, stretchI = 0, stretchJ = 0;
    const USHORT *fa = work->tokenFirst[0], *fb = work->tokenFirst[1];
    for (;;) {
        bool atEnd = i == n && j == m;
        bool match = !atEnd && i < n && j < m && sameToken(work, first + i, first + j) &&
                     t[i * width + j] == t[(i + 1) * width + j + 1] + 1;
        if (atEnd || match) {
            if (stretchI < i || stretchJ < j)
                markStretch(work, fa[first + stretchI], fa[first + i], fb[first + stretchJ], fb[first + j],
                            bytes, sideA, sideB);
            if (atEnd) break;
            i++, j++;
            stretchI = i, stretchJ = j;
        } else if (j == m || (i < n && t[(i + 1) * width + j] >= t[i * width + j + 1]))
            i++;
        else
            j++;
    }
}
