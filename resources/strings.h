// Velk's string table: every user-visible text that is loaded by identifier.
#pragma once

#include "platform/base.h"

// The text of string `id`, or nullptr when the table has no such string.
const char *findResourceString(ULONG id);
