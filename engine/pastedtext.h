// The text blocks of pasted lines. A paste copies the clipboard's bytes into
// a block of its own, and its lines point into it; the block lives as long
// as those lines are in the line table. Every comparison run drops the
// pasted lines (ordering rebuilds the composite from File A and File B
// alone, and matching rebuilds the table), so a run gives every block back.
#pragma once

#include "platform/base.h"

// A block with room for `bytes` bytes, not yet holding pasted lines;
// nullptr when the memory is refused.
PCHAR allocPastedText(ULONG bytes);
// Gives back a block of allocPastedText that was never kept.
void freePastedText(PCHAR text);
// The block now holds pasted lines; `counted` bytes of it are added to
// textSize until the lines are dropped.
void keepPastedText(PCHAR text, ULONG counted);
// Gives back every kept block and takes their bytes out of textSize.
void releasePastedText();
// The kept blocks (for tests).
LONG pastedTextBlocks();
