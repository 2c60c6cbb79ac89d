// Loading string-table texts by identifier.
#include <cstring>

#include "platform/system/loadstring.h"
#include "resources/strings.h"

LONG WinLoadString(HAB, HMODULE, ULONG id, LONG max, PSZ buffer)
{
    if (buffer == nullptr || max < 1) return 0;
    buffer[0] = '\0';
    const char *text = findResourceString(id);
    if (text == nullptr) return 0;
    size_t length = std::strlen(text);
    if (length > (size_t)max - 1) {
        length = (size_t)max - 1;
        // Never end inside a UTF-8 character: drop its leading bytes too.
        while (length > 0 && ((unsigned char)text[length] & 0xC0) == 0x80) length--;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return (LONG)length;
}
