// Where the line table's memory comes from: two reservations kept from run
// to run, one for the file text and one for all the per-line arrays, each
// array at a fixed place at its full capacity. A run commits what it needs
// and decommits what the run before needed beyond that, so a run repeated on
// files of about the same size makes no system call for its memory and
// touches no fresh page. Releasing an array (releaseTables) only forgets its
// address; the memory is handed out again by the run that rebuilds it.
#pragma once

#include "platform/base.h"

enum TableArray {
    ARRAY_LINE_START,
    ARRAY_LINE_END,
    ARRAY_LINE_HASH,
    ARRAY_HASH_BUCKET,
    ARRAY_PARTNER,
    ARRAY_COMPOSITE_PREV,
    ARRAY_COMPOSITE_NEXT,
    ARRAY_FORE_SLOT,
    ARRAY_BACK_SLOT,
    ARRAY_MARK_FLAG,
    TABLE_ARRAYS
};

// Array `array` with the pages that hold its first usedBytes committed (by
// the rule of trimArray: the page holding byte usedBytes too), the rest of
// its capacity decommitted. With `zero`, all its committed bytes are 0.
// Refused: message 601 and nullptr.
PVOID takeArray(int array, ULONG usedBytes, bool zero);
// The text block of `bytes` committed bytes (contents undefined). Refused:
// message 601 and nullptr.
PVOID takeText(ULONG bytes);
// Records that the pages of an array from takeArray are committed up to
// `committedBytes` (growArray and trimArray call it; other blocks are
// ignored).
void noteCommitted(PVOID array, ULONG committedBytes);
// Gives both reservations back to the system (the worker's end).
void releaseTableMemory();
