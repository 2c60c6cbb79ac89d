// Where one character of Velk's display text ends. The text is UTF-8 where
// its bytes form well-formed UTF-8 sequences; every other byte is a
// character of its own (shown from code page 437).
#pragma once

#include "platform/base.h"

// How many bytes the character starting at text takes: the length of a
// well-formed UTF-8 sequence (as RFC 3629 defines it: no overlong forms, no
// surrogates, nothing past U+10FFFF), else 1 (an ASCII byte, or a byte shown
// alone as its code page 437 glyph). At most `available` bytes are read, and
// none past the first that does not continue the sequence, so a text that
// ends in an ASCII byte (a line's CR or LF) may pass 4. Text is drawn by this
// rule; whoever counts a line's columns uses it too, so both agree.
LONG characterBytes(const UCHAR *text, LONG available);
