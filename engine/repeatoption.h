// The "Match repeated lines" switch: whether a comparison also matches the
// repeated lines inside the gaps between in-order blocks
// (engine/gapmatch.h). It is kept in the profile under a key of its own
// beside the Settings record, whose 116 bytes stay as they are.
#pragma once

#include "platform/base.h"

#define REPEATED_OPTION_KEY "MatchRepeatedLines"

// 1: matched (the default), 0: not. The worker reads it with
// readSettingsFlag while the window may toggle it.
extern USHORT matchRepeatedLines;

// Reads the stored switch: a 2-byte entry holding 0 or 1; a missing or
// unusable entry leaves the switch as it is.
void loadRepeatedOption(void);
// Stores `value` as the switch; FALSE when the profile could not be written.
BOOL storeRepeatedOption(USHORT value);
