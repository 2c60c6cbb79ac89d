// The line table: Velk's whole comparison result as parallel per-line
// arrays in one index space, and the composite list threaded through two of
// them.
//
// Index 0 is "no line" and the head of the composite list; File A's lines
// are 1..nA, File B's nA+1..nA+nB (= totalLines), pasted lines follow up to
// entryCount - 1. The arrays are sized from the input (engine/tablememory.h)
// and grown by pasting; partner, lineHash and hashBucket never cover pasted
// lines.
//
// A line is kept as the offset of its first byte in fileText: pasted text is
// stored there too, after the files' texts, so the lines of the table lie in
// the text in index order and a line ends where the next one starts, but
// for the last line of each file, which ends at its file's end byte.
// Offsets are 32 bits: a text of 4 GB or more is reached by counting the
// 4 GB boundaries below an entry (textWrapEntry), which never move.
//
// Ownership passes between the worker and the window by the request and
// report protocol of engine/worker.h; there is no lock.
#pragma once

#include "platform/base.h"

// The most entries of a table: line numbers and counts are 32-bit, signed.
#define MAX_TABLE_ENTRIES  0x7FFFFFF0
#define MAX_TOTAL_LINES    (MAX_TABLE_ENTRIES - 2) // File A and File B lines together
#define MESSAGE_SIZE       512
#define MESSAGE_TEXT_LIMIT 200 // a string-table text in messageText
#define LINE_PAGE          4096
#define MAX_TEXT_WRAPS     256 // 4 GB boundaries of the text: up to 1 TB

// Text bytes of the files; LF ends a line. A 0x1A that is a file's last byte
// ends its text (an end byte is stored after a file that has none); any other
// 0x1A is an ordinary character, so a text's end is known by its address.
#define END_OF_TEXT     0x1A
#define LINE_FEED       0x0A
#define CARRIAGE_RETURN 0x0D

// Per-entry arrays.
// Entries 1..entryCount: each line's first byte as an offset in fileText
// (its low 32 bits); lineStart[entryCount] is where the next line's bytes
// would start.
extern ULONG *lineStart;
extern ULONG *lineHash; // scratch of a run: each line's hash
// A slot of the matching hash table: the newest line of one class of equal
// lines (0 for a free slot) and that line's hash. A class whose hash another
// class already has is kept under a key mixed from both hashes of its text,
// its line number negated.
struct HashSlot {
    ULONG hash;
    LONG line;
};
extern HashSlot *hashBucket; // scratch of a run: hashSlotCount(totalLines) slots
extern LONG *partner;        // totalLines + 1 entries: the matched line or 0
extern LONG *compositePrev;  // composite list, circular through entry 0
extern LONG *compositeNext;
extern USHORT *foreSlot; // 0..3 matched block, 4 unmatched or pasted
extern USHORT *backSlot; // 5 File A, 6 File B, 7 in-order block or pasted
extern SHORT *markFlag;  // 0 or -1 (marked)

// Counts and buffers.
extern LONG lineCount[3]; // File A, File B, composite entries
extern LONG totalLines;
extern LONG entryCount;  // totalLines + 1 + pasted lines
extern LONG longestLine; // 7..512: bytes of the longest line + 7
extern LONG markedCount;
extern PCHAR fileText;       // File A, 0x1A, File B, 0x1A
extern PCHAR fileTextB;      // File B's first byte inside fileText
extern PCHAR fileTextEndA;   // File A's end byte: its text is fileText..fileTextEndA
extern PCHAR fileTextEndB;   // File B's end byte: its text is fileTextB..fileTextEndB
extern std::size_t textSize; // bytes of both files (plus pasted text)
extern std::size_t textUsed; // bytes of fileText in use: the files' texts and the pasted text
// The entries whose offsets lie at or past each 4 GB boundary of the text,
// the first of each: entry x lies at 4 GB times the boundaries at or below it.
extern LONG textWrapEntry[MAX_TEXT_WRAPS];
extern int textWraps;
extern CHAR messageText[MESSAGE_SIZE];

// A committed, writable block of `bytes` (zeroed). Refused: message 601 in
// messageText and nullptr.
PVOID allocCommitted(std::size_t bytes);
// Decommits every page from ((usedBytes / 4096) + 1) * 4096 to the end of the
// reservation of `capacityBytes`.
void trimArray(PVOID address, std::size_t usedBytes, std::size_t capacityBytes);
// allocCommitted(capacityBytes), then trimArray down to usedBytes.
PVOID reserveArray(std::size_t capacityBytes, std::size_t usedBytes);
// Commits every page from the one holding byte usedBytes to the end of the
// reservation. FALSE (message 601) when the platform refuses.
BOOL growArray(PVOID address, std::size_t usedBytes, std::size_t capacityBytes);
// Releases a block of allocCommitted/reserveArray and sets the pointer to
// null; a null pointer is skipped.
void releaseBlock(PVOID *address);

// The slots of the hash table for `lines` lines: 1.75 times the line count
// (2 when there are none), so the table is never more than 57% full: probes
// stay short, and the slots take 14 bytes a line rather than 16 at a run's
// peak of memory, which the hash table's phase is.
// Any count will do: a key's home slot is scaled onto the slots by a
// multiply, not masked.
ULONG hashSlotCount(LONG lines);

// Where entry x's bytes begin in fileText.
static inline std::size_t lineOffset(LONG x)
{
    std::size_t offset = lineStart[x];
    if (__builtin_expect(textWraps != 0, 0))
        for (int k = 0; k < textWraps && x >= textWrapEntry[k]; k++) offset += (std::size_t)1 << 32;
    return offset;
}

// The bytes of entry x: lineBytes(x) up to (not including) lineBytesEnd(x),
// its LF included. Every reader outside the engine's passes goes through
// these, so how the table stores a line's place is the table's own affair.
static inline const UCHAR *lineBytes(LONG x)
{
    return (const UCHAR *)fileText + lineOffset(x);
}
static inline const UCHAR *lineBytesEnd(LONG x)
{
    if (x == lineCount[0]) return (const UCHAR *)fileTextEndA;
    if (x == totalLines) return (const UCHAR *)fileTextEndB;
    return (const UCHAR *)fileText + lineOffset(x + 1);
}
// Records that entry x (the newest, x == entryCount - 1 or the last line a
// split stores) begins at `offset` in fileText: its low 32 bits, and the 4 GB
// boundary it is the first entry past, if it is.
static inline void setLineOffset(LONG x, std::size_t offset)
{
    lineStart[x] = (ULONG)offset;
    while ((std::size_t)textWraps < MAX_TEXT_WRAPS && (offset >> 32) > (std::size_t)textWraps)
        textWrapEntry[textWraps++] = x;
}

// Makes room for entries up to `entries` - 1 (and the closing offset at
// `entries`) in every array that pasting extends, moving an array when its
// reservation is too small. FALSE (message 601) leaves the table usable as
// it was.
BOOL growEntries(LONG entries);
// Gives back the pages of those arrays beyond `entries` entries in use.
void trimEntries(LONG entries);

// Composite list operations. They only relink; whoever calls them keeps
// lineCount[2] equal to the number of entries in the list.
void unlinkEntry(LONG x); // x keeps its own links and data
void insertEntryAfter(LONG x, LONG t);
