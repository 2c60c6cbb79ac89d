// Assembling the composite's text for copy and save: one walk over the
// composite list, each line copied whole from its start to its end. A line
// that has no line feed of its own (the last line of a file or of a paste)
// is never joined to the next one: the line feed it lacks is written before
// the next line, so the last line written keeps having none.
#include "editing/compose.h"

#include <cstring>

#include "engine/linetable.h"

std::size_t composeBound(void)
{
    return textSize + 2;
}

std::ptrdiff_t composeLines(PCHAR out, std::size_t capacity, BOOL markedOnly)
{
    std::size_t used = 0;
    bool owesLineFeed = false;
    for (LONG line = compositeNext[0]; line != 0; line = compositeNext[line]) {
        if (markedOnly && !markFlag[line]) continue;
        const UCHAR *text = lineBytes(line);
        std::size_t length = (std::size_t)(lineBytesEnd(line) - text);
        if (used + owesLineFeed + length > capacity) return -1;
        if (owesLineFeed) out[used++] = LINE_FEED;
        std::memcpy(out + used, text, length);
        used += length;
        owesLineFeed = length == 0 || text[length - 1] != LINE_FEED;
    }
    return (std::ptrdiff_t)used;
}
