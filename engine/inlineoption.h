// The "Changes inside lines" switch: whether the window marks the changed
// characters of changed pairs. It is kept in the profile under a key of its
// own beside the Settings record, whose 116 bytes stay as they are.
#pragma once

#include "platform/base.h"

#define INLINE_OPTION_KEY "ChangesInsideLines"

// 1: marked (the default), 0: not.
extern USHORT changesInsideLines;

// Reads the stored switch: a 2-byte entry holding 0 or 1; a missing or
// unusable entry leaves the switch as it is.
void loadInlineOption(void);
// Stores the switch; FALSE when the profile could not be written.
BOOL storeInlineOption(void);
