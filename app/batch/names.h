// Batch mode's file names: each argument becomes a full name, as the window's
// start-up makes them, and a directory is marked by a trailing '/'.
#pragma once

#include "platform/base.h"

#include <cstddef>

// Writes the full name of `name` into buffer (size bytes): absolute, with a
// trailing '/' when it names a directory. Returns true when the name exists.
// Otherwise problem holds the message the window's start-up would show:
// "Cannot query " with the name when no full name can be made (or it does
// not fit the buffer), "Can not find: " with the full name when nothing of
// that name exists.
bool resolveBatchName(const char *name, char *buffer, ULONG size, char *problem,
                      std::size_t problemSize);
