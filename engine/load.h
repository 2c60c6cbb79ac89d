// Loading File A and File B into one text block, and splitting the text
// into lines with one 32-bit hash each. Equal hashes make two lines
// candidates; their normalised texts decide (engine/linetext.h).
#pragma once

#include "engine/linetable.h"
#include "platform/base.h"

#define HASH_CHARS 512 // characters of a line that enter its hash
extern const ULONG hashMultiplier[HASH_CHARS];

// Whether File A's (0) and File B's (1) last byte was their own 0x1A, so
// that their text stops before it, or the end byte was added after them.
// Output that must give a file back byte for byte (a patch) adds the byte.
extern bool endByteInFile[2];

// Reads *size bytes into `destination` and closes the file whatever
// happens; appends 0x1A (and adds 1 to *size) unless the last byte is 0x1A.
// Fails when fewer bytes than asked could be read.
BOOL readFileText(HFILE file, PCHAR destination, std::size_t *size);
// Brings both files into fileText (at STAGE_LOAD): regular files, pipes,
// standard input ("-") and /dev/null; an empty file has no lines. Fails
// with the reason in messageText, naming the file by its label where it has
// one; a newer request abandons it (then *abandoned is TRUE).
BOOL loadFiles(PCSZ nameA, PCSZ nameB, BOOL *abandoned);
// Set by batch mode (one run, nothing pasted): when both texts together
// have at least this many bytes, loadFiles maps regular files rather than
// reading them, in a region of their own. SIZE_MAX (never) unless set.
extern std::size_t mapTextsFromBytes;
// What batch mode sets it to: below, reading costs less.
#define MAP_TEXTS_FROM_BYTES ((std::size_t)32 << 20)
// Set by batch mode too: texts of fewer bytes together are mapped as well.
// 0 (never) unless set.
extern std::size_t mapTextsBelowBytes;
// What batch mode sets it to: texts small enough that reading them takes
// fresh 4 KB pages, one fault each.
#define MAP_TEXTS_BELOW_BYTES ((std::size_t)256 << 10)
// Gives back the region of mapped texts (fileText then points nowhere).
void releaseLoadedText();
// FALSE (message 651 naming the file) when a mapped file has shrunk since
// it was loaded: its lost bytes read as zeros. TRUE for texts read.
BOOL loadedTextsIntact();
// Splits the text text..textEnd (a 0x1A inside it is an ordinary byte) into
// lines numbered from `first`, fills lineStart and lineHash (which must have
// room for the lines), raises longestLine, records the text's 4 GB
// boundaries and sets lineOptions from the Settings record. Returns the
// index of the last line stored (first - 1 for an empty text).
LONG splitAndHash(const CHAR *text, const CHAR *textEnd, LONG first);

// What one split found, kept apart so that two splits can run at once.
struct SplitResult {
    LONG longest; // the longest line's width measure, as longestLine
    // The 4 GB boundaries of the text at or below the split's last line,
    // counted from the first: wrapEntry[k] is the first of the split's lines
    // at or past boundary k + 1.
    int wraps;
    LONG wrapEntry[MAX_TEXT_WRAPS];
};
// splitAndHash under the given options, into `result` instead of the
// globals (lineStart and lineHash are written for the split's lines only).
LONG splitTextInto(const CHAR *text, const CHAR *textEnd, LONG first, const struct LineOptions &options,
                   SplitResult *result);
// The lines' starts (and the longest line and the text's boundaries) as
// splitTextInto finds them, without hashing: for a text whose lines are
// matched without comparing them.
LONG splitStartsInto(const CHAR *text, const CHAR *textEnd, LONG first, SplitResult *result);
// Joins a split's result into longestLine and the text's boundaries; the
// results of File A's split before File B's. A boundary already recorded
// keeps its entry.
void joinSplitResult(const SplitResult &result);
// The line feeds in text..textEnd, 16 bytes at a time.
std::size_t countLineFeeds(const CHAR *text, const CHAR *textEnd);
// The lines text..textEnd splits into: one after each LF, and the rest
// after the last one when there is any.
std::size_t countTextLines(const CHAR *text, const CHAR *textEnd);
// Set by tests only: split with the byte loops even where the processor has
// the vector ones (both give the same hashes).
extern bool splitByteByByte;
// Set by tests only: split with the vector loops even where the processor
// has the wide ones (the same hashes again).
extern bool splitWithoutWide;
