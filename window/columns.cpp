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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The number of bytes from `text` before the first tab, CR, LF or non-ASCII
// byte (or `end`), looked at 16 at a time: most of a line's bytes take a
// column each, and a byte loop over a 2.5 MB pair costs the first paint
// milliseconds.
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
        unsigned mask = (unsigned)_mm_movemask_epi8(_mm_or_si128(special, v)); // v: the high bit of non-ASCII
        if (mask != 0) return (LONG)(p - text) + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p != '\t' && *p != CARRIAGE_RETURN && *p != LINE_FEED && *p < 0x80) ++p;
    return (LONG)(p - text);
}

LONG lineTextColumns(LONG line, LONG tabWidth, LONG limit)
{
    const UCHAR *text = (const UCHAR *)lineStart[line];
    const UCHAR *end = (const UCHAR *)lineEnd[line];
    LONG blanks = tabWidth > 0 ? tabWidth : 0;
    LONG columns = 0;
    while (text < end && columns < limit) {
        // Never past the limit: a line may be megabytes long.
        const UCHAR *stop = end - text > limit - columns ? text + (limit - columns) : end;
        LONG plain = plainBytes(text, stop);
        columns += plain;
        text += plain;
        if (text == end || columns >= limit) break;
        UCHAR byte = *text;
        if (byte == CARRIAGE_RETURN || byte == LINE_FEED) break;
        if (byte == '\t') {
            columns += blanks;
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
