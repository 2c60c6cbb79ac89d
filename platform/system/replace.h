// Replacing a file's contents atomically.
#pragma once

#include <cstddef>

// Writes `size` bytes as the whole new contents of the file `path`, so that
// the file is either replaced as a whole or left as it was: the bytes go to
// a temporary file in the same directory, which is flushed to disk and then
// renamed over the file. An existing file keeps its permission bits (and
// its owner where the system allows); when `path` is a symbolic link the
// file it points to is replaced and the link stays. Anything that is not a
// regular file is refused. On failure the temporary file is removed.
// Returns 0, or the errno value of the step that failed.
int replaceFile(const char *path, const void *bytes, size_t size);
