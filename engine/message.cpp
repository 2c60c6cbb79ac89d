// Failure messages: a string-table text, sometimes followed by a file name,
// shown escaped as every name Velk shows (escapeName).
#include <cstdio>
#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "platform/system/loadstring.h"

void formatMessage(PSZ buffer, ULONG size, ULONG id, PCSZ name)
{
    if (buffer == nullptr || size == 0) return;
    LONG limit = size < MESSAGE_TEXT_LIMIT ? (LONG)size : MESSAGE_TEXT_LIMIT;
    size_t length = (size_t)WinLoadString(0, 0, id, limit, buffer);
    if (name == nullptr) return;
    // A long name is cut, never in the middle of a character or an escape.
    escapeName(buffer + length, size - length, name, nullptr);
}

void setMessage(ULONG id, PCSZ name)
{
    formatMessage(messageText, sizeof messageText, id, name);
}

void formatMessageWithReason(PSZ buffer, ULONG size, ULONG id, PCSZ name, PCSZ reason)
{
    if (buffer == nullptr || size == 0) return;
    if (reason == nullptr || reason[0] == '\0') {
        formatMessage(buffer, size, id, name);
        return;
    }
    // The reason is short and always shown whole; a long name is cut to
    // leave room for it.
    CHAR suffix[128];
    int length = std::snprintf(suffix, sizeof suffix, " (%.100s)", reason);
    if (length < 0 || (ULONG)length >= size) {
        formatMessage(buffer, size, id, name);
        return;
    }
    formatMessage(buffer, size - (ULONG)length, id, name);
    std::strcat(buffer, suffix);
}

void setMessageWithReason(ULONG id, PCSZ name, PCSZ reason)
{
    formatMessageWithReason(messageText, sizeof messageText, id, name, reason);
}
