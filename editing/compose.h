// The composite's text as copy and save write it.
#pragma once

#include "platform/base.h"

// The most bytes composeLines can write: every line's bytes (textSize
// bounds them) plus a line feed for each line that has none of its own (the
// last line of a text block: File A's, File B's, one per paste, and paste
// blocks are counted in textSize with one byte to spare).
std::size_t composeBound(void);

// Writes the composite's lines (only the marked ones with `markedOnly`) in
// composite order into `out`, each byte for byte as the line table holds it.
// A line without a line feed of its own that another written line follows
// gets one line feed after it, so that two lines never become one; the last
// line written keeps what it had. Returns the bytes written, or -1 (nothing
// useful written) when they would not fit in `capacity`.
std::ptrdiff_t composeLines(PCHAR out, std::size_t capacity, BOOL markedOnly);
