#include "platform/system/utf8.h"

LONG characterBytes(const UCHAR *text, LONG available)
{
    UCHAR lead = text[0];
    if (lead < 0xC2 || lead > 0xF4) return 1;
    LONG length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length > available) return 1;
    // The range of the second byte is what rules out overlong forms,
    // surrogates and values past U+10FFFF.
    UCHAR low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    UCHAR high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (text[1] < low || text[1] > high) return 1;
    for (LONG i = 2; i < length; ++i)
        if ((text[i] & 0xC0) != 0x80) return 1;
    return length;
}
