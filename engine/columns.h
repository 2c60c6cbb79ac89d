// How wide each line is when the window draws it, for its horizontal
// scroll range.
#pragma once

#include "platform/base.h"

// The window draws at most this many columns of a line.
#define DRAWN_COLUMNS 512

// A line as drawn: its columns other than tabs and its tabs, up to its
// first CR or LF. Counting stops once `other` reaches the limit asked for.
struct LineColumns {
    LONG other; // one per character (a byte, or a UTF-8 sequence)
    LONG tabs;
};

LineColumns lineColumns(LONG line, LONG limit);

// The columns a line takes with tabs of `tabWidth` blanks, at most `limit`.
inline LONG drawnColumns(LineColumns c, LONG tabWidth, LONG limit)
{
    long long columns = (long long)c.other + (long long)c.tabs * (tabWidth > 0 ? tabWidth : 0);
    return columns < limit ? (LONG)columns : limit;
}

// The widths of the files' lines (entries 1..totalLines), measured by the
// worker after splitting when the window program asks for it: the text is
// still in the worker's cache then, and the window thread does not walk
// megabytes before its first paint. TRUE in drawnWidthsMeasured once the
// current table's lines are measured.
extern bool drawnWidthsWanted;
extern bool drawnWidthsMeasured;
// By count of tabs 0..DRAWN_COLUMNS (the last slot: more tabs than that),
// the most other columns of a measured line with that many; -1 for none.
extern LONG widestOther[DRAWN_COLUMNS + 2];

// Measures lines 1..totalLines.
void measureDrawnWidths(void);
// Measures lines first..last into `widest` (DRAWN_COLUMNS + 2 slots, as
// widestOther), so that File A and File B can be measured at once.
void measureDrawnWidthsOf(LONG first, LONG last, LONG *widest);
// Takes the widest of `widest` and widestOther into widestOther.
void joinDrawnWidths(const LONG *widest);
// The widest of the measured lines with tabs of `tabWidth` blanks, at most
// DRAWN_COLUMNS.
LONG widestDrawnLine(LONG tabWidth);
