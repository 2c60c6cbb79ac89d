// Changed characters inside lines on screen: a row of a changed pair is
// drawn here instead of in one piece: its background, then a stronger shade
// of it under each differing run, then the row's text once over both.
//
// The runs come from the engine as byte offsets in the line; the walk here
// follows formatLine's own (tabs as tabWidth blanks, one column per
// character, the horizontal scroll) to find each run's columns. Drawing the
// text once, rather than each run again, keeps the cost of a marked row
// close to a plain one. Nothing is allocated, and only rows being painted
// are looked at.
#include "window/window.h"

#include "engine/inline.h"
#include "engine/inlineoption.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "platform/system/utf8.h"

ULONG changedShade(ULONG background, ULONG foreground)
{
    // Three tenths of the way to the text colour: darker on a light
    // background, lighter on a dark one, and the text stays readable. When
    // text and background are one colour, toward black or white instead.
    if (background == foreground) foreground = (background & 0xFF00) >= 0x8000 ? 0x000000 : 0xFFFFFF;
    ULONG shade = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        LONG b = (LONG)((background >> shift) & 0xFF), f = (LONG)((foreground >> shift) & 0xFF);
        shade |= (ULONG)(b + (f - b) * 3 / 10) << shift;
    }
    return shade;
}

// One stretch of marked columns: display characters from `column` (0 is the
// row's first character).
struct MarkedStretch {
    LONG column, columns;
};

// Fills the stretch's part of the row with `colour`.
static void fillStretch(HPS hps, const MarkedStretch &stretch, const RECTL &row, LONG colour)
{
    if (stretch.columns == 0) return;
    RECTL box = row;
    LONG x = stretch.column * layout.charWidth, width = stretch.columns * layout.charWidth;
    if (x > box.xLeft) box.xLeft = x;
    if (x + width < box.xRight) box.xRight = x + width;
    if (box.xLeft >= box.xRight) return;
    WinFillRect(hps, &box, colour);
}

// Fills the columns of the side's runs, as the row shows `line` from text
// column leftColumn, with `colour`.
static void fillMarkedColumns(HPS hps, const InlineSide *side, LONG line, LONG leftColumn, const RECTL &row,
                              LONG colour)
{
    // The fixed columns before the text, as formatLine writes them.
    LONG chars = settings.showLineNumbers ? NUMBER_CHARS + 2 : 2;
    const UCHAR *first = lineBytes(line), *text = first, *end = lineBytesEnd(line);
    LONG column = 1, k = 0;
    MarkedStretch stretch = {0, 0};
    while (text < end && chars < LINE_CHARS) {
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        size_t at = (size_t)(text - first);
        while (k < side->count && side->run[k].end <= at) k++;
        if (k == side->count) break;
        bool marked = side->run[k].start <= at;
        LONG length = byte == '\t' ? 1 : characterBytes(text, (LONG)(end - text));
        LONG shown = 0; // columns of this character on the row
        if (byte == '\t') {
            for (LONG blank = 0; blank < settings.tabWidth && chars + shown < LINE_CHARS; ++blank, ++column)
                if (column >= leftColumn) shown++;
        } else {
            if (column >= leftColumn) shown = 1;
            ++column;
        }
        if (shown > 0) {
            if (marked) {
                if (stretch.columns == 0) stretch.column = chars;
                stretch.columns += shown;
            } else {
                fillStretch(hps, stretch, row, colour);
                stretch.columns = 0;
            }
        }
        chars += shown;
        text += length;
    }
    fillStretch(hps, stretch, row, colour);
}

BOOL paintChangedRow(HPS hps, LONG line, LONG leftColumn, LONG foreground, LONG background, const RECTL &row,
                     const POINTL &start, LONG bytes)
{
    if (!changesInsideLines || line <= 0 || line > totalLines || partner[line] != 0) return FALSE;
    const InlineSide *side = changedRunsOf(line);
    if (!side || side->count == 0) return FALSE;
    ULONG backRGB, foreRGB;
    if (!pmFixedColourRGB(background, &backRGB) || !pmFixedColourRGB(foreground, &foreRGB)) return FALSE;

    WinFillRect(hps, &row, background);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    fillMarkedColumns(hps, side, line, leftColumn, row, (LONG)changedShade(backRGB, foreRGB));
    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
    GpiCharStringPosAt(hps, &start, &row, CHS_CLIP, bytes, lineBuffer, nullptr);
    return TRUE;
}
