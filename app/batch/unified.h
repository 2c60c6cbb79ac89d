// The unified diff: Velk's comparison written as hunks that patch and
// git apply take, so that applying them to File A gives File B byte for
// byte.
#pragma once

#include "platform/base.h"

#include <cstddef>
#include <cstdio>
#include <ctime>

// One file's header line after "--- " or "+++ ": its label alone, or its
// name (quoted as below) with the modification time.
struct UnifiedHeader {
    const char *label; // -L text, or nullptr
    const char *name;  // the name as given
    timespec time;     // its modification time
};

// Writes `name` as unified headers show it: as it is, or, when it holds a
// blank, a control byte, a '"', a '\' or a byte from 0x80 up, between
// double quotes with those bytes escaped as in C (\t, \n, \", \\, \ooo).
// Returns false on a write error.
bool writeQuotedName(std::FILE *out, const char *name);

// The time of a file's header as the GNU tools write it, in the local time
// zone: "2027-01-03 10:51:00.123456789 +0000".
void formatHeaderTime(const timespec *time, char *buffer, std::size_t size);

// Writes the hunks of a completed comparison run (the line table) to out,
// with `context` lines of context around each change, after the two header
// lines when `headers` is not null (headers[0] for File A), and before them
// a line of `leadWords` and the two names (quoted) when leadWords is not
// null, as a patch of folders heads each file's hunks. Writes nothing when
// the files have the same bytes. *differ tells whether a hunk was written.
// Returns false on a write error.
//
// A line is context only when it is in one of the comparison's in-order
// blocks and its bytes are those of its partner: lines the comparison
// options match (blanks or case ignored) but whose bytes differ are a
// deletion and an insertion, and so is every line of a moved block.
bool writeUnifiedDiff(std::FILE *out, const char *leadWords, const UnifiedHeader *headers, LONG context,
                      bool *differ);
