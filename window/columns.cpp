// The width of the widest line as the window draws it, for the horizontal
// scroll range. Painting expands each tab to the current tab width, so the
// range is counted in drawn columns, not bytes: every column a line shows
// can then be scrolled into view. A line shows at most LINE_CHARS columns,
// the fixed number, mark and separator columns included, so counting stops
// there.
//
// The worker measures the files' lines for every tab width at once
// (engine/columns.cpp); the window measures pasted lines itself. The result
// is kept until the line table, the number of its entries (a paste adds
// some) or the tab width changes.
#include "window/window.h"

#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/settings.h"

static_assert(LINE_CHARS == DRAWN_COLUMNS, "the worker measures what the window draws");

namespace {

struct Measured {
    ULONG generation = 0; // resultGeneration when measured
    LONG entries = -1;
    LONG tabWidth = -1;
    LONG textColumns = 0; // the widest line's text columns, at most LINE_CHARS
};

Measured measured;
ULONG resultGeneration = 1;

} // namespace

LONG lineTextColumns(LONG line, LONG tabWidth, LONG limit)
{
    return drawnColumns(lineColumns(line, limit), tabWidth, limit);
}

void forgetWidestLine(void)
{
    ++resultGeneration;
}

LONG numberColumns(void)
{
    // Pasted lines are numbered 0; the largest number is the longer file's
    // last line.
    LONG largest = lineCount[0] > lineCount[1] ? lineCount[0] : lineCount[1];
    LONG digits = 1;
    for (; largest >= 10; largest /= 10) ++digits;
    return digits > NUMBER_CHARS ? digits : NUMBER_CHARS;
}

LONG fixedColumns(void)
{
    return settings.showLineNumbers ? numberColumns() + 2 : 2;
}

LONG widestLine(void)
{
    LONG fixed = fixedColumns();
    if (measured.generation != resultGeneration || measured.entries != entryCount ||
        measured.tabWidth != settings.tabWidth) {
        // The files' lines were measured by the worker when it could; the
        // pasted ones (and all, where it did not) are measured here.
        LONG widest = 0, first = 1;
        if (drawnWidthsMeasured) {
            widest = widestDrawnLine(settings.tabWidth);
            first = totalLines + 1;
        }
        for (LONG line = first; line < entryCount; ++line) {
            LONG columns = lineTextColumns(line, settings.tabWidth, LINE_CHARS);
            if (columns > widest) widest = columns;
        }
        measured.generation = resultGeneration;
        measured.entries = entryCount;
        measured.tabWidth = settings.tabWidth;
        measured.textColumns = widest;
    }
    LONG width = fixed + measured.textColumns;
    return width < LINE_CHARS ? width : LINE_CHARS;
}
