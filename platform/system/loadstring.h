// Loading texts of the string table by identifier (over findResourceString).
#pragma once

#include "platform/base.h"

// Copies string `id` into `buffer` of `max` bytes, cut to max - 1 bytes (never
// in the middle of a UTF-8 character) and NUL-terminated. Returns its length
// without the NUL; 0, with an empty buffer, when the table has no string `id`
// or max is below 1. `hab` and `module` are accepted for the callers' sake.
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG max, PSZ buffer);
