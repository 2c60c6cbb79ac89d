// Changed characters inside lines on screen: after a row of a changed pair
// is drawn, its differing runs are drawn again over a stronger shade of the
// row's background.
//
// The runs come from the engine as byte offsets in the line; the walk here
// follows formatLine's own (tabs as tabWidth blanks, one column per
// character, the horizontal scroll) to find each run's columns and its
// bytes in lineBuffer, which still holds the row's text. Nothing is
// allocated, and only rows being painted are looked at.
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
// row's first character), and its bytes in lineBuffer.
struct MarkedStretch {
    LONG column, columns;
    LONG firstByte, bytes;
};

static void drawStretch(HPS hps, const MarkedStretch &stretch, const RECTL &row, LONG baseline)
{
    if (stretch.columns == 0) return;
    RECTL box = row;
    LONG x = stretch.column * layout.charWidth;
    if (x > box.xLeft) box.xLeft = x;
    if (x + stretch.columns * layout.charWidth < box.xRight)
        box.xRight = x + stretch.columns * layout.charWidth;
    if (box.xLeft >= box.xRight) return;
    POINTL start = {x, baseline};
    GpiCharStringPosAt(hps, &start, &box, CHS_OPAQUE | CHS_CLIP, stretch.bytes,
                       lineBuffer + stretch.firstByte, nullptr);
}

void paintChangedRuns(HPS hps, LONG line, LONG leftColumn, LONG foreground, LONG background, const RECTL &row,
                      LONG baseline)
{
    if (!changesInsideLines || line <= 0 || line > totalLines || partner[line] != 0) return;
    const InlineSide *side = changedRunsOf(line);
    if (!side || side->count == 0) return;
    ULONG backRGB, foreRGB;
    if (!pmFixedColourRGB(background, &backRGB) || !pmFixedColourRGB(foreground, &foreRGB)) return;

    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    GpiSetColor(hps, (LONG)foreRGB);
    GpiSetBackColor(hps, (LONG)changedShade(backRGB, foreRGB));

    // The fixed columns before the text, as formatLine writes them.
    LONG chars = settings.showLineNumbers ? NUMBER_CHARS + 2 : 2;
    LONG bytes = chars;
    const UCHAR *first = lineBytes(line), *text = first, *end = lineBytesEnd(line);
    LONG column = 1, k = 0;
    MarkedStretch stretch = {0, 0, 0, 0};
    while (text < end && chars < LINE_CHARS) {
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        size_t at = (size_t)(text - first);
        while (k < side->count && side->run[k].end <= at) k++;
        if (k == side->count) break;
        bool marked = side->run[k].start <= at;
        LONG length = byte == '\t' ? 1 : characterBytes(text, (LONG)(end - text));
        LONG shownColumns = 0, shownBytes = 0;
        if (byte == '\t') {
            for (LONG blank = 0; blank < settings.tabWidth && chars + shownColumns < LINE_CHARS;
                 ++blank, ++column)
                if (column >= leftColumn) shownColumns++, shownBytes++;
        } else {
            if (column >= leftColumn) shownColumns = 1, shownBytes = length;
            ++column;
        }
        if (shownColumns > 0) {
            if (marked) {
                if (stretch.columns == 0) stretch = {chars, 0, bytes, 0};
                stretch.columns += shownColumns;
                stretch.bytes += shownBytes;
            } else {
                drawStretch(hps, stretch, row, baseline);
                stretch.columns = 0;
            }
        }
        chars += shownColumns;
        bytes += shownBytes;
        text += length;
    }
    drawStretch(hps, stretch, row, baseline);

    GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
    GpiSetColor(hps, foreground);
    GpiSetBackColor(hps, background);
}
