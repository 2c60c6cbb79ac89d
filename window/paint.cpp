// The three views and their painting. A position in a view maps to a line
// table index through stepLine; formatLine turns one line into display text
// (line number, mark, separator, text with tabs expanded, shifted by the
// horizontal scroll); the paint handler draws only the rows inside the
// update rectangle, each in the colours of its line's slots, and walks the
// rest of the page only through the links (for the overview markers).
#include "window/window.h"
#include "window/find.h"

#include <cstdio>

#include "editing/fonts.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "platform/system/utf8.h"

#define SEPARATOR_BYTE 0xB3 // a vertical line; the display shows it as U+2502

LONG stepLine(LONG line, LONG n)
{
    if (currentView != VIEW_COMPOSITE) return line + n;
    for (; n > 0 && line != 0; --n) line = compositeNext[line];
    for (; n < 0 && line != 0; ++n) line = compositePrev[line];
    return line;
}

LONG formatLine(LONG line, LONG leftColumn, LONG *foreground, LONG *background)
{
    *foreground = slotColour(foreSlot[line]);
    *background = slotColour(backSlot[line]);

    LONG bytes = 0;
    if (settings.showLineNumbers) {
        LONG number = line <= lineCount[0] ? line : line <= totalLines ? line - lineCount[0] : 0;
        // As wide as the largest number needs, at least NUMBER_CHARS.
        LONG width = numberColumns();
        char digits[16];
        std::snprintf(digits, sizeof digits, "%*d", (int)width, (int)number);
        for (const char *d = digits; *d && bytes < width; ++d) lineBuffer[bytes++] = *d;
    }
    lineBuffer[bytes++] = (markFlag[line] && currentView == VIEW_COMPOSITE) ? '*' : ' ';
    lineBuffer[bytes++] = (CHAR)SEPARATOR_BYTE;
    LONG chars = bytes; // the fixed columns are one byte each

    const UCHAR *text = lineBytes(line);
    const UCHAR *end = lineBytesEnd(line);
    LONG column = 1;
    while (text < end) {
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        if (byte == '\t') {
            for (LONG blank = 0; blank < settings.tabWidth && chars < LINE_CHARS; ++blank, ++column)
                if (column >= leftColumn) {
                    lineBuffer[bytes++] = ' ';
                    ++chars;
                }
            ++text;
        } else {
            LONG length = characterBytes(text, (LONG)(end - text));
            if (column >= leftColumn) {
                for (LONG i = 0; i < length; ++i) lineBuffer[bytes++] = (CHAR)text[i];
                ++chars;
            }
            ++column;
            text += length;
        }
        if (chars >= LINE_CHARS) break;
    }
    return bytes;
}

static LONG smaller(LONG a, LONG b)
{
    return a < b ? a : b;
}

static LONG larger(LONG a, LONG b)
{
    return a > b ? a : b;
}

#define FONT_UPRIGHT 1
#define FONT_ITALIC  2

// Draws the rows firstRow..lastRow of the page, and hands every row that
// shows a line of the view to the overview markers.
static void paintRows(HPS hps, const RECTL &update, LONG n)
{
    LONG textTop = layout.textTop;
    LONG lineHeight = layout.lineHeight;
    LONG top = smaller(update.yTop, textTop);
    LONG bottom = larger(update.yBottom, scrollBarHeight);
    LONG right = smaller(update.xRight, layout.textWidth);
    LONG firstRow = (textTop - top) / lineHeight;
    LONG lastRow = smaller(((textTop - 1) - bottom) / lineHeight, n - position.topRow);
    LONG rowTop = textTop - firstRow * lineHeight;
    LONG lastLineRow = smaller(layout.linesPerPage, n - position.topRow);

    LONG selected = 0;
    LONG line = position.topLine;
    for (LONG row = 0; row <= lastLineRow; ++row) {
        collectMarker(line);
        if (row >= firstRow && row <= lastRow) {
            LONG foreground, background;
            LONG bytes = formatLine(line, position.leftColumn, &foreground, &background);
            LONG font = (markFlag[line] && currentView == VIEW_COMPOSITE) ? FONT_ITALIC : FONT_UPRIGHT;
            if (font != selected) {
                GpiSetCharSet(hps, font);
                selected = font;
            }
            GpiSetColor(hps, foreground);
            GpiSetBackColor(hps, background);
            // Row r covers the pixel rows textTop - (r + 1) lineHeight up to
            // textTop - r lineHeight - 1 (the rectangle excludes its top).
            RECTL box;
            box.xLeft = update.xLeft;
            box.xRight = right;
            box.yTop = rowTop;
            box.yBottom = larger(rowTop - lineHeight, bottom);
            POINTL start = {0, rowTop - layout.ascent};
            if (!paintChangedRow(hps, line, position.leftColumn, foreground, background, box, start, bytes))
                GpiCharStringPosAt(hps, &start, &box, CHS_OPAQUE | CHS_CLIP, bytes, lineBuffer, nullptr);
            drawFoundRun(hps, &box, start.y, line);
            rowTop = box.yBottom;
        }
        line = stepLine(line, 1);
    }
}

// The bars carry unsigned 16-bit values: a range whose end would lie before
// its start (everything fits on the page) ends at its start, and a page
// larger than the whole counts as the whole.
static LONG atLeast(LONG value, LONG least)
{
    return value < least ? least : value;
}

static void refreshScrollBars(LONG n)
{
    LONG widest = widestLine();
    LONG columns = layout.columnsPerPage;
    refreshVerticalBar(n);
    WinSendMsg(hwndHScroll, SBM_SETSCROLLBAR, MPFROMSHORT(position.leftColumn),
               MPFROM2SHORT(1, atLeast(widest + 1 - columns, 1)));
    WinSendMsg(hwndHScroll, SBM_SETTHUMBSIZE, MPFROM2SHORT(smaller(atLeast(columns, 1), widest), widest), 0);
}

MRESULT paintClient(HWND hwnd)
{
    RECTL update;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    GpiErase(hps);
    if (!resultsReady) {
        // The line table belongs to the worker: show nothing of it.
        WinSetPointer(HWND_DESKTOP, waitPointer);
        WinEndPaint(hps);
        WinDestroyCursor(hwnd);
        return 0;
    }
    WinSetPointer(HWND_DESKTOP, arrowPointer);
    if (update.xRight > layout.textWidth) drawOverview(hps, layout.clientHeight);

    LONG n = lineCount[currentView];
    if (n == 0) {
        WinEndPaint(hps);
        return 0;
    }
    if (currentFont) {
        FATTRS italic = currentFont->attrs;
        italic.fsSelection |= FATTR_SEL_ITALIC;
        GpiCreateLogFont(hps, nullptr, FONT_UPRIGHT, &currentFont->attrs);
        GpiCreateLogFont(hps, nullptr, FONT_ITALIC, &italic);
    }
    startMarkers();
    paintRows(hps, update, n);
    WinEndPaint(hps);

    refreshScrollBars(n);
    drawMarkers(hwnd);
    WinCreateCursor(hwnd, cursorX(), cursorY(), layout.charWidth, layout.lineHeight, CURSOR_FLASH, nullptr);
    WinShowCursor(hwnd, TRUE);
    return 0;
}
