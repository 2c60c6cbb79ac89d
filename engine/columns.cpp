// Line widths as the window draws them. A tab is drawn as a fixed number of
// blanks (the tab width), every other character as one column, and a CR or
// LF ends what is drawn. So a line of c other columns and t tabs is c + t*T
// columns wide with tabs of T blanks, and the widest line for any T is
// found from the widest c among the lines of each count of tabs: one pass
// over the text serves every tab width the user may choose later.
//
// Most bytes of a line take a column each; runs of them (no tab, CR, LF or
// non-ASCII byte) are counted 16 at a time.
#include "engine/columns.h"

#include "engine/linetable.h"
#include "platform/system/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes from `text` before the first tab, CR, LF or non-ASCII byte, or
// before `end`.
static LONG plainBytes(const UCHAR *text, const UCHAR *end)
{
    const UCHAR *p = text;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t'), cr = _mm_set1_epi8(CARRIAGE_RETURN),
                  lf = _mm_set1_epi8(LINE_FEED);
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)p);
        __m128i special =
            _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        // The sign bit of v marks the non-ASCII bytes.
        unsigned mask = (unsigned)_mm_movemask_epi8(_mm_or_si128(special, v));
        if (mask != 0) return (LONG)(p - text) + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p != '\t' && *p != CARRIAGE_RETURN && *p != LINE_FEED && *p < 0x80) ++p;
    return (LONG)(p - text);
}

LineColumns lineColumns(LONG line, LONG limit)
{
    const UCHAR *text = lineBytes(line);
    const UCHAR *end = lineBytesEnd(line);
    LineColumns c = {0, 0};
    while (text < end && c.other < limit) {
        // Never past the limit: a line may be megabytes long.
        const UCHAR *stop = end - text > limit - c.other ? text + (limit - c.other) : end;
        LONG plain = plainBytes(text, stop);
        c.other += plain;
        text += plain;
        if (text == end || c.other >= limit) break;
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        if (byte == '\t') {
            ++c.tabs;
            ++text;
        } else {
            ++c.other;
            text += characterBytes(text, (LONG)(end - text));
        }
    }
    return c;
}

void measureDrawnWidthsOf(LONG first, LONG last, LONG *widest)
{
    for (LONG tabs = 0; tabs < DRAWN_COLUMNS + 2; ++tabs) widest[tabs] = -1;
    for (LONG line = first; line <= last; ++line) {
        LineColumns c = lineColumns(line, DRAWN_COLUMNS);
        LONG slot = c.tabs <= DRAWN_COLUMNS ? c.tabs : DRAWN_COLUMNS + 1;
        if (c.other > widest[slot]) widest[slot] = c.other;
    }
}

void joinDrawnWidths(const LONG *widest)
{
    for (LONG tabs = 0; tabs < DRAWN_COLUMNS + 2; ++tabs)
        if (widest[tabs] > widestOther[tabs]) widestOther[tabs] = widest[tabs];
}

void measureDrawnWidths(void)
{
    measureDrawnWidthsOf(1, totalLines, widestOther);
    drawnWidthsMeasured = true;
}

LONG widestDrawnLine(LONG tabWidth)
{
    // The last slot counts as DRAWN_COLUMNS + 1 tabs: like any larger
    // count, as wide as the window draws unless tabs take no room.
    LONG widest = 0;
    for (LONG tabs = 0; tabs <= DRAWN_COLUMNS + 1; ++tabs) {
        if (widestOther[tabs] < 0) continue;
        LONG columns = drawnColumns(LineColumns{widestOther[tabs], tabs}, tabWidth, DRAWN_COLUMNS);
        if (columns > widest) widest = columns;
    }
    return widest;
}
