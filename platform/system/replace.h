// Replacing a file's contents.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

// How replaceFile may write a file that a rename cannot replace as it is.
enum ReplaceWay {
    // A file with several hard links, or one in a directory that takes no
    // new file, is written in place: the space reserved first, the new text
    // written over the old, the length cut last, and the old text written
    // back should a write fail.
    REPLACE_OR_WRITE_IN_PLACE,
    // Only the atomic replacement; where it cannot be done the call fails.
    REPLACE_ONLY,
};

// Writes `size` bytes as the whole new contents of the file `path`. The
// bytes go to an unnamed file in the same directory (a named temporary file
// where the file system has no unnamed ones), which is flushed to disk,
// named and renamed over the file: the file is replaced as a whole or left
// as it was. An existing file keeps its permission bits (and its owner
// where the system allows); when `path` is a symbolic link the file it
// points to is replaced and the link stays. A file the caller may not open
// for writing is refused, and so is one whose mode grants no write bit to
// anybody, even to a caller whose privileges would override it; so is
// anything that is not a regular file. With REPLACE_OR_WRITE_IN_PLACE a file
// with several hard links, or a writable file in a directory where no
// temporary file can be made, is written in place instead; a failure there
// leaves the old text too, unless writing it back failed as well, which
// sets *oldTextLost (when not null; false otherwise). A new file gets
// `newFileMode` less the umask. On failure no temporary file is left.
// Returns 0, or the errno value of the step that failed (EINVAL: not a
// regular file).
int replaceFile(const char *path, const void *bytes, size_t size, ReplaceWay way = REPLACE_OR_WRITE_IN_PLACE,
                mode_t newFileMode = 0666, bool *oldTextLost = nullptr);

// Set by tests to take the named temporary file, as on a file system that
// refuses unnamed files.
extern bool replaceWithoutUnnamedFiles;

// Set by tests to make replaceFile's writes fail part way, as a disk that
// fails or fills in the middle of a write would. Inert while failAfterBytes
// is negative. Otherwise the writes go on until failAfterBytes more bytes
// have been written, and the next write fails with `error`; with `once` the
// fault then disarms itself (failAfterBytes -1), so that what follows (the
// old text written back) succeeds, else every later write fails too.
struct ReplaceWriteFault {
    long long failAfterBytes = -1;
    int error = EIO;
    bool once = true;
};
extern ReplaceWriteFault replaceWriteFault;
