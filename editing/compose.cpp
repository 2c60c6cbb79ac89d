// Assembling the composite's text for copy and save: one walk over the
// composite list, each line copied whole from its start to its end. A line
// that has no line feed of its own (the last line of a file or of a paste)
// is never joined to the next one: the line feed it lacks is written before
// the next line, so the last line written keeps having none.
#include "editing/compose.h"

#include <cstring>

#include "engine/linetable.h"

ULONG composeBound(void)
{
    return (ULONG)textSize + 2;
}

LONG composeLines(PCHAR out, ULONG capacity, BOOL markedOnly)
{
    ULONG used = 0;
    bool owesLineFeed = false;
    for (LONG line = compositeNext[0]; line != 0; line = compositeNext[line]) {
        if (markedOnly && !markFlag[line]) continue;
        const UCHAR *text = lineBytes(line);
        ULONG length = (ULONG)(lineBytesEnd(line) - text);
        if (used + owesLineFeed + length > capacity) return -1;
        if (owesLineFeed) out[used++] = LINE_FEED;
        std::memcpy(out + used, text, length);
        used += length;
        owesLineFeed = length == 0 || text[length - 1] != LINE_FEED;
    }
    return (LONG)used;
}
