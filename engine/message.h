// Building failure messages in messageText.
#pragma once

#include "platform/base.h"
#include "platform/system/escapename.h"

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
