// Changed characters inside lines: which lines of File A and File B form a
// changed pair, and which characters of a pair differ.
//
// A File A line and a File B line form a changed pair when both are
// unmatched, lie in the same gap between the same two in-order neighbours
// (or the files' ends) and are alike: they share a word, and at least half
// of the characters of the two lines together are common,
// 4 * LCS >= lengthA + lengthB, where LCS is the longest common subsequence
// of their texts without blanks (case folded when it does not count), in
// every mode: indentation alone never makes two lines alike.
// Within a pair the lines are compared word by word first; what differs is
// narrowed by its common leading and trailing characters, so a changed
// identifier shows as one run. Only counted bytes are ever in a run: a blank
// the options ignore never shows as changed.
//
// Nothing here allocates: the work space and the runs are the caller's fixed
// buffers, and the pairing keeps a small fixed cache of gaps.
#pragma once

#include <cstddef>

#include "engine/linetext.h"
#include "platform/base.h"

// Normalised characters compared exactly per line; a longer line is
// compared by its common beginning and end only (the cheaper measure).
#define INLINE_CHARS  1024
// Words compared exactly per line; a line of more words marks everything
// between its common leading and trailing words as one changed stretch.
#define INLINE_TOKENS 256
// Runs kept per side of a pair; past them the last run reaches to the end
// of the last difference.
#define INLINE_RUNS   32

// A run of differing bytes: offsets from the line's first byte.
struct InlineRun {
    size_t start, end;
};
struct InlineSide {
    InlineRun run[INLINE_RUNS];
    LONG count;
};

// One line's normalised text, at most INLINE_CHARS characters of it, each
// with its byte offset in the line; `total` counts all of them.
struct NormalisedLine {
    UCHAR text[INLINE_CHARS];
    size_t at[INLINE_CHARS];
    size_t length, total;
};

// The words of a line (runs of letters, digits, '_' and the bytes of UTF-8
// characters; case folded when it does not count), by their hashes: the
// first LINE_WORDS different ones, and a summary bit of every word.
#define LINE_WORDS 64
struct WordSet {
    ULONG hash[LINE_WORDS];
    LONG count;
    unsigned long long bits;
    bool more; // words beyond the first LINE_WORDS
};
void collectWords(const UCHAR *text, const UCHAR *end, bool caseSensitive, WordSet *out);

// The work space of one comparison of two lines; zeroed before its first
// use (static storage is).
struct InlineWork {
    NormalisedLine line[2];
    // Words: first character and length in `line`, and a hash.
    USHORT tokenFirst[2][INLINE_TOKENS + 1];
    USHORT tokenLength[2][INLINE_TOKENS + 1];
    ULONG tokenHash[2][INLINE_TOKENS + 1];
    LONG tokenCount[2];
    // Lengths of the common subsequences of word suffixes.
    USHORT table[(INLINE_TOKENS + 1) * (INLINE_TOKENS + 1)];
    // Bit masks of the characters of line 0, for the character LCS, and
    // the characters whose masks are set.
    unsigned long long mask[256][(INLINE_CHARS + 63) / 64];
    UCHAR maskUsed[256];
    LONG maskUsedCount;
    WordSet words[2];
};

// Fills `out` with the normalised text of the bytes text..end under
// `options`.
void normaliseLine(const UCHAR *text, const UCHAR *end, const LineOptions &options, NormalisedLine *out);

// Likeness. prepareLikeness takes work->line[0] as the first line;
// commonCharacters then gives the LCS of it and `other` (the cheaper measure
// when either is longer than INLINE_CHARS). The masks of line 0 stay set
// until the next prepareLikeness.
void prepareLikeness(InlineWork *work);
size_t commonCharacters(InlineWork *work, const NormalisedLine &other);
// The rule of a changed pair for two normalised lengths and their LCS.
static inline bool alikeEnough(size_t common, size_t lengthA, size_t lengthB)
{
    return 4 * common >= lengthA + lengthB;
}
// The options likeness is measured under: those of the comparison with
// every blank left out.
LineOptions likenessOptions(const LineOptions &options);
// Whether two lines share a word.
bool shareWord(const WordSet &a, const WordSet &b);
// Whether the two byte ranges are alike under `options`: they share a
// word, and their likeness texts (normalised under likenessOptions into
// work->line[0] and line[1]) pass the rule.
bool alikeLines(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
                const LineOptions &options, InlineWork *work);

// The runs of a..aEnd that differ from b..bEnd, and those of b..bEnd that
// differ from a..aEnd, under `options`, in byte order and never
// overlapping. Two lines with equal normalised texts have no runs.
void changedRuns(const UCHAR *a, const UCHAR *aEnd, const UCHAR *b, const UCHAR *bEnd,
                 const LineOptions &options, InlineSide *sideA, InlineSide *sideB, InlineWork *work);

// Changed pairs of the line table, under lineOptions.
//
// A gap holds the unmatched lines between two in-order neighbours; the
// lines of moved blocks inside it are passed over. A gap of more than
// PAIR_GAP_LINES unmatched lines on either side pairs nothing. Its pairing
// is the one that keeps the files' order and has the most total likeness
// (2 * LCS / (lengthA + lengthB) summed over the pairs) among pairs whose
// places in the gap differ by at most PAIR_REACH, so each line is weighed
// against at most 2 * PAIR_REACH + 1 others. A gap is paired whole when one
// of its lines is first asked about, and remembered for the result.
#define PAIR_GAP_LINES 512
#define PAIR_REACH     8

// The changed-pair partner of table entry x, or 0 (a matched line, a
// pasted line, a line that pairs with nothing).
LONG changedPartner(LONG x);
// The runs of entry x within its changed pair; nullptr when it is in none.
// The result stays valid until the next call.
const InlineSide *changedRunsOf(LONG x);
// A new comparison result: what was remembered of the old one goes.
void forgetChangedPairs();
