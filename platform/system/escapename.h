// Showing a name (a file name or a label) as Velk shows names.
#pragma once

#include "platform/base.h"

// Writes `name` into `out` (`size` bytes, its NUL included) as messages show
// a file name or a label, so that no byte of it can break the message or
// act on a terminal:
// - a control byte (0x00-0x1F, 0x7F), a C1 control character (U+0080 to
//   U+009F, the UTF-8 bytes C2 80 to C2 9F) and a byte that begins no
//   well-formed UTF-8 character are escaped: \t, \n, \r and \e for TAB, LF,
//   CR and ESC, \xHH (two upper-case hex digits, one escape per byte) for
//   any other;
// - a backslash is doubled only where it could be read as the start of an
//   escape: when the next byte is n, t, r, e, x, a backslash or a byte that
//   is itself escaped. An ordinary name ("a\b.txt") reads as it is, and
//   every shown name reads back to its bytes without doubt.
// A name that does not fit is cut before the first character or escape that
// does not fit whole. Returns the length written; *whole (when not null)
// tells whether all of the name was written.
size_t escapeName(PSZ out, size_t size, PCSZ name, BOOL *whole);
