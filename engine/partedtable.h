// The matching hash table built on several cores at once, for large
// inputs: the same table, links and marks as the one-core build.
#pragma once

#include "platform/base.h"

// Lines from which the table is built, and unique lines paired, in parts;
// tests lower it.
extern LONG partedTableLines;

// How many parts the table of `lines` lines is built in (1: on one core),
// on as many cores (coresForParts).
int tablePartsFor(LONG lines);
// Builds the table, links and marks of buildHashTable, and sets the lines'
// slots, in `parts` parts on as many threads; foreSlot and backSlot must
// have room for every line. FALSE when fewer than two threads could be
// had: nothing is built then.
BOOL buildHashTableInParts(int parts);
