// The width of the widest line as the window draws it, for the horizontal
// scroll range. Painting expands each tab to the current tab width, so the
// range is counted in drawn columns, not bytes: every column a line shows
// can then be scrolled into view. A line shows at most LINE_CHARS columns,
// the fixed number, mark and separator columns included, so counting stops
// there.
//
// The measurement walks every line once; it is kept until the line table,
// the number of its entries (a paste adds some) or the tab width changes.
#include "window/window.h"

#include "engine/linetable.h"
#include "engine/settings.h"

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
    const UCHAR *text = (const UCHAR *)lineStart[line];
    const UCHAR *end = (const UCHAR *)lineEnd[line];
    LONG blanks = tabWidth > 0 ? tabWidth : 0;
    LONG columns = 0;
    while (text < end && columns < limit) {
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        if (byte == '\t') {
            columns += blanks;
            ++text;
        } else if (byte < 0x80) { // ASCII: one byte, one column
            columns += 1;
            ++text;
        } else {
            columns += 1;
            text += pmCharacterBytes(text, (LONG)(end - text));
        }
    }
    return columns < limit ? columns : limit;
}

void forgetWidestLine(void)
{
    ++resultGeneration;
}

LONG widestLine(void)
{
    LONG fixed = settings.showLineNumbers ? NUMBER_CHARS + 2 : 2;
    if (measured.generation != resultGeneration || measured.entries != entryCount ||
        measured.tabWidth != settings.tabWidth) {
        LONG widest = 0;
        for (LONG line = 1; line < entryCount; ++line) {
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
