// The listing's marks of changed characters (--word-diff): within a changed
// pair, the runs that differ are written between "[-" and "-]" on the File
// A line and between "{+" and "+}" on the File B line, as a word diff
// writes what was taken out and what was put in.
#pragma once

#include <cstdio>

#include "platform/base.h"

#define WORD_DIFF_OPEN_A  "[-"
#define WORD_DIFF_CLOSE_A "-]"
#define WORD_DIFF_OPEN_B  "{+"
#define WORD_DIFF_CLOSE_B "+}"

// Writes the bytes text..end of a line as the listing writes text (tabs
// expanded, up to the first CR or LF); false on a write error.
typedef bool (*ListingTextWriter)(std::FILE *out, const UCHAR *text, const UCHAR *end, LONG tabWidth);

// Writes the visible text of composite entry `entry` through `write`, its
// changed runs between the marks; a line in no changed pair is written as
// it is. False on a write error.
bool writeMarkedText(std::FILE *out, LONG entry, LONG tabWidth, ListingTextWriter write);
