// The text of the Find dialog as a pattern: with Regular expression it is
// read in PCRE2's syntax, with Whole word (alone) it matches itself; Whole
// word then keeps a match from following or preceding a letter, a digit or
// '_'. Without Match case, capital and small letters match each other, in
// every script. The platform compiles the pattern once per search and
// matches it against a line's bytes; this file only puts the options
// together and hands the line over.
#include "window/find.h"

#include <cstdio>

BOOL prepareFindOptions(FindPattern *pattern, const CHAR *text, LONG length, BOOL matchCase, BOOL wholeWord,
                        BOOL expression, PSZ error, LONG errorSize)
{
    if (errorSize > 0) error[0] = '\0';
    prepareFindPattern(pattern, text, length, matchCase);
    if ((!wholeWord && !expression) || pattern->length == 0) return TRUE;
    ULONG options =
        (matchCase ? 0 : PAT_IGNORECASE) | (wholeWord ? PAT_WHOLEWORD : 0) | (expression ? 0 : PAT_LITERAL);
    pattern->compiled = pmCompilePattern((PCCH)pattern->bytes, pattern->length, options, error, errorSize);
    return pattern->compiled != NULLHANDLE;
}

void releaseFindPattern(FindPattern *pattern)
{
    if (pattern->compiled) pmFreePattern(pattern->compiled);
    pattern->compiled = NULLHANDLE;
}

LONG findPatternMatch(const FindPattern *pattern, const UCHAR *text, const UCHAR *end, LONG from, LONG before,
                      BOOL last, LONG *matchLength)
{
    LONG offset = -1, length = 0;
    if (!pmMatchPattern(pattern->compiled, (PCCH)text, (LONG)(end - text), from, before, last, &offset,
                        &length))
        return -1;
    if (matchLength) *matchLength = length;
    return offset;
}
