// Line matching, block colouring and composite ordering: the passes of one
// comparison run over the line table.
#pragma once

#include "platform/base.h"

// Matching (over lineHash and the lines' bytes): enter every line into
// hashBucket and chain equal lines through partner; keep only the pairs of lines unique in both
// files; grow every pair and the begin and end of both files over equal lines.
void buildHashTable();
void pairUniqueLines();
void extendMatches();

// Gives every block of matched lines a slot 0..3 that differs from its
// neighbours in File A and in File B.
void colourBlocks();

// Builds the composite list of lines 1..totalLines: the chain of in-order
// blocks, and between them the unmatched lines and moved blocks merged in a
// fixed order. Sets backSlot 7 on in-order blocks and lineCount[2].
// Linear in the lines, no recursion; its scratch is the hash table's memory.
// FALSE (message 601) when that memory is refused.
BOOL orderComposite();

// Chooses the in-order blocks as orderComposite does and puts them on the
// matched background, File A's lines and File B's; the list is not built.
// *largestGap: the most lines of both files between two of them (or a
// file's end) where both files have lines. FALSE (message 601) when the
// scratch is refused.
BOOL markInOrderBlocks(LONG *largestGap);
// Set when the matched background lies on exactly the in-order lines (the
// gap matching leaves it so): the next orderComposite then takes the
// blocks from it instead of choosing them again, and clears it. A run
// clears it before it matches.
extern bool inOrderBlocksMarked;

// Links entry *cursor after *tail, makes it the tail, advances *cursor and
// counts it in lineCount[2].
void appendToComposite(LONG *cursor, LONG *tail);
