// The line table: Velk's whole comparison result as parallel per-line
// arrays in one index space, and the composite list threaded through two of
// them.
//
// Index 0 is "no line" and the head of the composite list; File A's lines
// are 1..nA, File B's nA+1..nA+nB (= totalLines), pasted lines follow up to
// entryCount - 1. The arrays of LINE_CAPACITY entries are reserved whole and
// committed page by page, so entries never move; partner, lineHash and
// hashBucket never cover pasted lines.
//
// Ownership passes between the worker and the window by the request and
// report protocol of engine/worker.h; there is no lock.
#pragma once

#include "platform/base.h"

#define LINE_CAPACITY      65536 // entries of the growable arrays
#define MAX_TOTAL_LINES    65535 // File A and File B lines together
#define MESSAGE_SIZE       512
#define MESSAGE_TEXT_LIMIT 200 // a string-table text in messageText
#define LINE_PAGE          4096

// Text bytes of the files; LF ends a line. A 0x1A that is a file's last byte
// ends its text (an end byte is stored after a file that has none); any other
// 0x1A is an ordinary character, so a text's end is known by its address.
#define END_OF_TEXT     0x1A
#define LINE_FEED       0x0A
#define CARRIAGE_RETURN 0x0D

// Per-entry arrays.
extern PCHAR *lineStart; // first byte of each line (in fileText or a paste buffer)
extern PCHAR *lineEnd;   // one past each line's last byte: after its LF, or the end of its text
extern ULONG *lineHash;  // scratch of a run: each line's hash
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
extern PCHAR fileText;     // File A, 0x1A, File B, 0x1A
extern PCHAR fileTextB;    // File B's first byte inside fileText
extern PCHAR fileTextEndA; // File A's end byte: its text is fileText..fileTextEndA
extern PCHAR fileTextEndB; // File B's end byte: its text is fileTextB..fileTextEndB
extern LONG textSize;      // bytes of both files (plus pasted text)
extern CHAR messageText[MESSAGE_SIZE];

// A committed, writable block of `bytes` (zeroed). Refused: message 601 in
// messageText and nullptr.
PVOID allocCommitted(ULONG bytes);
// Decommits every page from ((usedBytes / 4096) + 1) * 4096 to the end of the
// reservation of `capacityBytes`.
void trimArray(PVOID address, ULONG usedBytes, ULONG capacityBytes);
// allocCommitted(capacityBytes), then trimArray down to usedBytes.
PVOID reserveArray(ULONG capacityBytes, ULONG usedBytes);
// Commits every page from the one holding byte usedBytes to the end of the
// reservation. FALSE (message 601) when the platform refuses.
BOOL growArray(PVOID address, ULONG usedBytes, ULONG capacityBytes);
// Releases a block of allocCommitted/reserveArray and sets the pointer to
// null; a null pointer is skipped.
void releaseBlock(PVOID *address);

// The slots of the hash table for `lines` lines: the smallest power of two
// that is at least twice the line count (and at least 2), so the table is
// never more than half full.
ULONG hashSlotCount(LONG lines);

// The bytes of entry x: lineBytes(x) up to (not including) lineBytesEnd(x),
// its LF included. Every reader outside the engine's passes goes through
// these, so how the table stores a line's place is the table's own affair.
static inline const UCHAR *lineBytes(LONG x)
{
    return (const UCHAR *)lineStart[x];
}
static inline const UCHAR *lineBytesEnd(LONG x)
{
    return (const UCHAR *)lineEnd[x];
}
// Gives a pasted entry x the bytes start..end of its paste buffer.
static inline void setLineBytes(LONG x, PCHAR start, PCHAR end)
{
    lineStart[x] = start;
    lineEnd[x] = end;
}

// Composite list operations. They only relink; whoever calls them keeps
// lineCount[2] equal to the number of entries in the list.
void unlinkEntry(LONG x); // x keeps its own links and data
void insertEntryAfter(LONG x, LONG t);
