// The listing's marks of changed characters: the line's visible text is cut
// at its changed runs (engine/inline.h) and the pieces are written with the
// marks between them.
#include "app/batch/worddiff.h"

#include "engine/inline.h"
#include "engine/linetable.h"

void putMarkedText(void *context, LONG entry, ListingTextPut put, ListingMarkPut mark)
{
    const UCHAR *text = lineBytes(entry), *end = lineBytesEnd(entry);
    const InlineSide *side = changedRunsOf(entry);
    if (!side || side->count == 0) {
        put(context, text, end);
        return;
    }
    // The text shown stops at the first CR or LF; so do the marks.
    const UCHAR *shown = text;
    while (shown < end && *shown != CARRIAGE_RETURN && *shown != LINE_FEED) shown++;
    bool fileA = entry <= lineCount[0];
    const char *open = fileA ? WORD_DIFF_OPEN_A : WORD_DIFF_OPEN_B;
    const char *close = fileA ? WORD_DIFF_CLOSE_A : WORD_DIFF_CLOSE_B;
    const UCHAR *at = text;
    for (LONG k = 0; k < side->count; k++) {
        const UCHAR *start = text + side->run[k].start, *stop = text + side->run[k].end;
        if (start >= shown) break;
        if (stop > shown) stop = shown;
        put(context, at, start);
        mark(context, open, 2);
        put(context, start, stop);
        mark(context, close, 2);
        at = stop;
    }
    put(context, at, shown);
}
