// Matching a text inside one line's bytes. With Match case the text is
// looked for byte for byte: the first byte is found with memchr and the rest
// compared. Without it both sides are read as characters (UTF-8 sequences;
// any other byte is a character of its own) and each is folded to a small
// letter before they are compared: A-Z, the capital letters of Latin-1
// (U+00C0..U+00DE but the sign U+00D7), of Greek (U+0391..U+03A9) and of
// Cyrillic (U+0400..U+042F). A small table of the bytes the text's first
// character can begin with, in either case, keeps the comparison to the
// places where a match can start. Folded letters keep their number of
// bytes, so a match is always as long as the text.
#include "window/find.h"

#include <cstring>

#include "engine/linetable.h"
#include "platform/system/utf8.h"

// Characters that are no UTF-8 sequence: the byte above every code point.
#define LONE_BYTE 0x110000u

static ULONG foldCode(ULONG c)
{
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

// The character at p (before end) and its bytes.
static ULONG characterAt(const UCHAR *p, const UCHAR *end, LONG *bytes)
{
    if (*p < 0x80) {
        *bytes = 1;
        return *p;
    }
    LONG n = characterBytes(p, (LONG)(end - p));
    *bytes = n;
    if (n == 1) return LONE_BYTE | *p;
    ULONG c = *p & (0xFF >> (n + 1));
    for (LONG i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3F);
    return c;
}

// The first byte of code point c (or lone byte) in UTF-8.
static UCHAR firstByteOf(ULONG c)
{
    if (c >= LONE_BYTE) return (UCHAR)(c & 0xFF);
    if (c < 0x80) return (UCHAR)c;
    if (c < 0x800) return (UCHAR)(0xC0 | (c >> 6));
    if (c < 0x10000) return (UCHAR)(0xE0 | (c >> 12));
    return (UCHAR)(0xF0 | (c >> 18));
}

// The capital letter that folds to small letter c, or c itself.
static ULONG capitalOf(ULONG c)
{
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

void prepareFindPattern(FindPattern *pattern, const CHAR *text, LONG length, BOOL matchCase)
{
    if (length < 0) length = 0;
    if (length > FIND_TEXT_BYTES) length = FIND_TEXT_BYTES;
    std::memcpy(pattern->bytes, text, (size_t)length);
    pattern->length = length;
    pattern->matchCase = matchCase;
    pattern->codeCount = 0;
    pattern->compiled = NULLHANDLE;
    std::memset(pattern->startsMatch, 0, sizeof pattern->startsMatch);
    if (length == 0) return;
    const UCHAR *p = pattern->bytes, *end = p + length;
    while (p < end) {
        LONG bytes;
        pattern->codes[pattern->codeCount++] = foldCode(characterAt(p, end, &bytes));
        p += bytes;
    }
    pattern->startsMatch[pattern->bytes[0]] = 1;
    if (!matchCase) {
        ULONG first = pattern->codes[0];
        pattern->startsMatch[firstByteOf(first)] = 1;
        pattern->startsMatch[firstByteOf(capitalOf(first))] = 1;
    }
}

static bool foldedMatchAt(const FindPattern *pattern, const UCHAR *p, const UCHAR *end)
{
    for (LONG i = 0; i < pattern->codeCount; ++i) {
        if (p >= end) return false;
        LONG bytes;
        if (foldCode(characterAt(p, end, &bytes)) != pattern->codes[i]) return false;
        p += bytes;
    }
    return true;
}

LONG findFirstMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG from,
                    LONG *matchLength)
{
    if (pattern->compiled) return findPatternMatch(pattern, text, end, from, 0x7FFFFFFF, FALSE, matchLength);
    LONG n = pattern->length;
    if (matchLength) *matchLength = n;
    if (from < 0) from = 0;
    if (n == 0 || end - text < from) return -1;
    const UCHAR *p = text + from;
    if (pattern->matchCase) {
        while (end - p >= n) {
            p = (const UCHAR *)std::memchr(p, pattern->bytes[0], (size_t)((end - p) - n + 1));
            if (!p) return -1;
            if (std::memcmp(p + 1, pattern->bytes + 1, (size_t)(n - 1)) == 0) return (LONG)(p - text);
            ++p;
        }
        return -1;
    }
    for (; p < end; ++p)
        if (pattern->startsMatch[*p] && foldedMatchAt(pattern, p, end)) return (LONG)(p - text);
    return -1;
}

LONG findLastMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG before,
                   LONG *matchLength)
{
    if (pattern->compiled) return findPatternMatch(pattern, text, end, 0, before, TRUE, matchLength);
    if (matchLength) *matchLength = pattern->length;
    LONG last = -1;
    for (LONG at = findFirstMatch(pattern, text, end, 0); at >= 0 && at < before;
         at = findFirstMatch(pattern, text, end, at + 1))
        last = at;
    return last;
}

const UCHAR *visibleTextEnd(LONG line)
{
    const UCHAR *text = lineBytes(line), *end = lineBytesEnd(line);
    if (end > text && end[-1] == LINE_FEED) --end;
    if (const void *cr = std::memchr(text, CARRIAGE_RETURN, (size_t)(end - text))) end = (const UCHAR *)cr;
    return end;
}
