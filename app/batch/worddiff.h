// The listing's marks of changed characters (--word-diff): within a changed
// pair, the runs that differ are written between "[-" and "-]" on the File
// A line and between "{+" and "+}" on the File B line, as a word diff
// writes what was taken out and what was put in.
#pragma once

#include <cstddef>

#include "platform/base.h"

#define WORD_DIFF_OPEN_A  "[-"
#define WORD_DIFF_CLOSE_A "-]"
#define WORD_DIFF_OPEN_B  "{+"
#define WORD_DIFF_CLOSE_B "+}"

// Puts the bytes text..end of a line as the listing puts text (tabs
// expanded, up to the first CR or LF), and a mark as it stands.
typedef void (*ListingTextPut)(void *context, const UCHAR *text, const UCHAR *end);
typedef void (*ListingMarkPut)(void *context, const char *mark, std::size_t length);

// Puts the visible text of composite entry `entry` through `text`, its
// changed runs between the marks put through `mark`; a line in no changed
// pair is put as it is.
void putMarkedText(void *context, LONG entry, ListingTextPut text, ListingMarkPut mark);
