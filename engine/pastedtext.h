// The text of pasted lines. A paste copies the clipboard's bytes into
// fileText after the files' texts (and after earlier pastes), and its lines
// lie there in the order of their entries, so that each pasted line, like
// every other, ends where the next entry starts. Every comparison run drops
// the pasted lines (ordering rebuilds the composite from File A and File B
// alone, and matching rebuilds the table), so a run gives their text back.
#pragma once

#include "platform/base.h"

// Appends `length` bytes to the text in use and counts them (and one byte
// for a line feed a copy may add after them) in textSize; returns the offset in fileText where they begin, through *offset. The text
// block may move (fileText and its pointers follow). FALSE (message 601)
// leaves the text as it was.
BOOL appendPastedText(const CHAR *bytes, std::size_t length, std::size_t *offset);
// Gives back the pasted text: textUsed and textSize drop to the files'.
void releasePastedText();
// The bytes of pasted text in use (for tests).
std::size_t pastedTextBytes();
