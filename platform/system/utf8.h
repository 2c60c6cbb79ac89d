// Where one character of Velk's display text ends. The text is UTF-8 where
// its bytes form well-formed UTF-8 sequences; every other byte is a
// character of its own (shown from code page 437).
#pragma once

#include "platform/base.h"

// The bytes of the character at `text`: 2 to 4 for a well-formed UTF-8
// sequence that fits in `available` bytes, else 1.
LONG characterBytes(const UCHAR *text, LONG available);
