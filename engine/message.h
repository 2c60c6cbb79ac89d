// Building failure messages in messageText.
#pragma once

#include "platform/base.h"

// messageText <- string `id` (loaded with a limit of 200 bytes, its NUL included), followed by `name` when
// it is not null, cut so that the whole fits messageText with its NUL.
// The name is shown as escapeName writes it.
void setMessage(ULONG id, PCSZ name);
// The same into any buffer of `size` bytes.
void formatMessage(PSZ buffer, ULONG size, ULONG id, PCSZ name);
// The same, followed by " (reason)" when `reason` is not null or empty: the
// system's reason, such as "Permission denied". The reason is kept whole and
// the name cut to leave room for it.
void setMessageWithReason(ULONG id, PCSZ name, PCSZ reason);
void formatMessageWithReason(PSZ buffer, ULONG size, ULONG id, PCSZ name, PCSZ reason);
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
