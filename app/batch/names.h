// Batch mode's file names: each argument becomes a full name, as the window's
// start-up makes them, and a directory is marked by a trailing '/'.
#pragma once

#include "platform/base.h"

#include <cstddef>

// Writes the full name of `name` into buffer (size bytes): absolute, with a
// trailing '/' when it names a directory. Returns true when the name exists.
// Otherwise problem holds the message the window's start-up would show:
// "Name too long: " with the name when it does not fit the buffer, "Cannot
// query " with it when no full name can be made, "Can not find: " with the
// full name when nothing of that name exists, "The file name is empty" for
// an empty name. A `label` (not null) is shown beside the name.
// "-" (standard input) is kept as it is.
bool resolveBatchName(const char *name, const char *label, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize);
