// Where the line table's memory comes from: one reservation for the
// per-line arrays, side by side, each with room for the entries of the run
// that made it and a quarter more, and one for the text; both are kept from
// run to run. A run commits what it needs and decommits what the run
// before needed beyond that, so a run repeated on files of about the same
// size makes no system call for its memory and touches no fresh page.
// Releasing an array (releaseTables) only forgets its address; the memory
// is handed out again by the run that rebuilds it.
//
// Pasting grows the arrays and the text in place while their reservations
// have room, and moves them (contents and all) to larger ones when not: the
// table's entries are reached through the arrays' addresses, which move
// with them, and the text through offsets, so nothing else has to follow.
#pragma once

#include "platform/base.h"

enum TableArray {
    ARRAY_LINE_START,
    ARRAY_LINE_HASH,
    ARRAY_HASH_BUCKET, // also the ordering's scratch, once pairing is done
    ARRAY_PARTNER,
    ARRAY_COMPOSITE_PREV,
    ARRAY_COMPOSITE_NEXT,
    ARRAY_FORE_SLOT,
    ARRAY_BACK_SLOT,
    ARRAY_MARK_FLAG,
    TABLE_ARRAYS
};

// Makes sure every array has room for `entries` entries: a kept
// reservation with that room serves; else a new one is made (the arrays'
// addresses are forgotten: the run rebuilds them all). FALSE: message 601.
BOOL reserveTable(std::size_t entries);
// Array `array` with the pages that hold its first usedBytes committed (by
// the rule of trimArray: the page holding byte usedBytes too) and the rest
// decommitted. With `zero`, all its committed bytes are 0. Refused (or more
// than its room): message 601 and nullptr. An array that several threads
// fill (`filledInParts`) has its fresh pages come in as they are first
// written, so the system clears them on those threads' cores rather than
// all on this one, now.
PVOID takeArray(int array, std::size_t usedBytes, bool zero, bool filledInParts = false);
// Commits array `array` up to usedBytes, keeping its contents; moves all
// the arrays to a larger reservation when its room is too small, setting
// the table's addresses of them. Returns its address, which may have
// changed, or nullptr (message 601, the arrays untouched).
PVOID growTableArray(int array, std::size_t usedBytes);
// Array `array` as scratch of at least usedBytes committed bytes, contents
// undefined; what is committed beyond stays so. nullptr: message 601.
PVOID borrowArray(int array, std::size_t usedBytes);
// Decommits array `array` beyond usedBytes (the rule of trimArray).
void trimTableArray(int array, std::size_t usedBytes);
// The committed bytes of array `array`.
std::size_t tableArrayCommitted(int array);
// The text block of `bytes` committed bytes (contents undefined). Refused:
// message 601 and nullptr.
PVOID takeText(std::size_t bytes);
// Commits the text block up to `bytes`, keeping its first `keptBytes`;
// moves it to a larger reservation when its own is too small. Returns its
// address, which may have changed, or nullptr (message 601, untouched).
PVOID growText(std::size_t bytes, std::size_t keptBytes);
// Records that the pages of an array from takeArray are committed up to
// `committedBytes` (growArray and trimArray call it; other blocks are
// ignored).
void noteCommitted(PVOID array, std::size_t committedBytes);
// The bytes of table a comparison takes for each line beside its text, at
// most (the per-line arrays and the hash table).
#define TABLE_BYTES_PER_LINE 40
// Whether a text of `textBytes` with `lines` lines fits the memory the
// process may use (the machine's, or less under a limit), with its table.
BOOL memoryAllows(std::size_t textBytes, std::size_t lines);
// The bytes memoryAllows allows; 0 (the start) asks the system. Tests set it.
extern std::size_t tableMemoryLimit;
// Gives every reservation back to the system (the worker's end).
void releaseTableMemory();
