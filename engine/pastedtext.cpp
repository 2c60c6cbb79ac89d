// Pasted text, kept in fileText after the files' texts.
#include "engine/pastedtext.h"

#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "engine/tablememory.h"
#include "resources/ids.h"

// The bytes the pasted text adds to textSize: each paste's bytes and one
// more, the room for the line feed that a copy or save writes after a
// paste's last line when it has none.
static std::size_t pastedCounted;

// Where the files' texts end in fileText: after File B's end byte.
static std::size_t filesTextEnd()
{
    return fileText == nullptr || fileTextEndB == nullptr ? 0 : (std::size_t)(fileTextEndB - fileText) + 1;
}

BOOL appendPastedText(const CHAR *bytes, std::size_t length, std::size_t *offset)
{
    std::size_t used = textUsed;
    if (fileText == nullptr || used + length < used) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    PCHAR base = (PCHAR)growText(used + length, used);
    if (base == nullptr) return FALSE;
    if (base != fileText) { // moved: the pointers into it follow
        fileTextB = base + (fileTextB - fileText);
        fileTextEndA = base + (fileTextEndA - fileText);
        fileTextEndB = base + (fileTextEndB - fileText);
        fileText = base;
    }
    if (length > 0) std::memcpy(fileText + used, bytes, length);
    textUsed = used + length;
    textSize += length + 1;
    pastedCounted += length + 1;
    *offset = used;
    return TRUE;
}

void releasePastedText()
{
    textSize -= pastedCounted < textSize ? pastedCounted : textSize;
    pastedCounted = 0;
    textUsed -= pastedTextBytes();
    // The 4 GB boundaries that only pasted lines passed go with them: the
    // next paste's entries take the same numbers at other offsets. The files'
    // boundaries are those at or below the offset after File B's end byte.
    std::size_t filesBoundaries = filesTextEnd() >> 32;
    if ((std::size_t)textWraps > filesBoundaries) textWraps = (int)filesBoundaries;
}

std::size_t pastedTextBytes()
{
    std::size_t end = filesTextEnd();
    return textUsed > end ? textUsed - end : 0;
}
