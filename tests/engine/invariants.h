// The line table's invariants after a completed run, checked as a whole.
#pragma once

#include <gtest/gtest.h>

// Checks after a completed run (before any editing):
// 1. partner is symmetric, joins a File A line with a File B line, partner[0] = 0;
// 2. lines of one block share a slot 0..3, neighbouring blocks in either
//    file differ, unmatched lines have 4;
// 3. backSlot is 7 on both lines of in-order pairs, else 5 (A) or 6 (B);
// 4. the composite list is circular through entry 0 and doubly linked;
// 5. it holds every File A line, every unmatched File B line and every File
//    B line of a moved block once each, no File B line of an in-order block,
//    and lineCount[2] counts it; each file's lines appear in file order and
//    the in-order blocks form a chain increasing in both files;
// 6. (when `fresh`) every markFlag is 0 and markedCount is 0;
// and the counts: lineCount[0] + lineCount[1] = totalLines < 65536,
// entryCount = totalLines + 1, 7 <= longestLine <= 512.
::testing::AssertionResult lineTableInvariants(bool fresh = true);
