// Names as Velk shows them, in messages, window titles and the save
// dialog: a file name or a label may hold any byte but '/' and NUL, and a
// line feed or an escape sequence shown raw would break a message's text,
// act on the terminal that shows a batch run's messages, or make two names
// look alike. Each such byte gets an escape, chosen so that every shown
// name reads back to its bytes without doubt.
#include "platform/system/escapename.h"

#include <cstdio>
#include <cstring>

#include "platform/system/utf8.h"

// The escape of the character at `p` (`available` bytes left before the
// NUL) into `escape`, and in *length the bytes of the name it stands for.
// Returns the escape's length, 0 when the character is shown as it is.
static size_t escapeOf(const UCHAR *p, size_t available, size_t *length, char escape[9])
{
    UCHAR c = p[0];
    LONG bytes = characterBytes(p, available < 4 ? (LONG)available : 4);
    *length = (size_t)bytes;
    if (bytes == 1 && c >= 0x20 && c < 0x7F) return 0; // printable ASCII
    bool control = bytes == 2 && c == 0xC2 && p[1] < 0xA0;
    if (bytes > 1 && !control) return 0; // any other well-formed character
    if (bytes == 1) {
        const char *named = c == '\t'   ? "\\t"
                            : c == '\n' ? "\\n"
                            : c == '\r' ? "\\r"
                            : c == 0x1B ? "\\e"
                                        : nullptr;
        if (named != nullptr) {
            std::strcpy(escape, named);
            return 2;
        }
        std::snprintf(escape, 9, "\\x%02X", (unsigned)c);
        return 4;
    }
    std::snprintf(escape, 9, "\\x%02X\\x%02X", (unsigned)p[0], (unsigned)p[1]);
    return 8;
}

// Whether a backslash before the character at `p` must be doubled: it
// would otherwise read as the start of an escape.
static bool startsLikeEscape(const UCHAR *p, size_t available)
{
    if (available == 0) return false;
    if (std::strchr("ntrex\\", p[0]) != nullptr) return true;
    char escape[9];
    size_t step = 0;
    return escapeOf(p, available, &step, escape) > 0;
}

size_t escapeName(PSZ out, size_t size, PCSZ name, BOOL *whole)
{
    if (whole != nullptr) *whole = FALSE;
    if (out == nullptr || size == 0) return 0;
    const UCHAR *text = (const UCHAR *)(name != nullptr ? name : "");
    size_t length = std::strlen((const char *)text);
    size_t used = 0, at = 0;
    while (at < length) {
        char escape[9];
        size_t step = 0;
        size_t escapeLength = escapeOf(text + at, length - at, &step, escape);
        if (escapeLength == 0 && text[at] == '\\' && startsLikeEscape(text + at + 1, length - at - 1)) {
            std::strcpy(escape, "\\\\");
            escapeLength = 2;
        }
        const char *piece = escapeLength > 0 ? escape : (const char *)text + at;
        size_t pieceLength = escapeLength > 0 ? escapeLength : step;
        if (used + pieceLength + 1 > size) break;
        std::memcpy(out + used, piece, pieceLength);
        used += pieceLength;
        at += step;
    }
    out[used] = '\0';
    if (whole != nullptr) *whole = at == length;
    return used;
}
