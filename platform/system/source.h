// Opening a file's text for reading, whatever carries it: a regular file, a
// pipe (a named one, or /dev/fd/N from the shell's process substitution),
// standard input ("-") or /dev/null. Directories, terminals, other devices
// and sockets are refused with a reason that says what they are.
//
// Every failed call here and of DosOpen, DosRead and DosQueryFileInfo keeps
// the system's reason for the calling thread, for messages that say what went
// wrong.
#pragma once

#include "platform/base.h"

#define SOURCE_SIZED   0 // a regular file whose size is known: read that many bytes
#define SOURCE_UNSIZED 1 // a regular file of reported size 0 (empty, or under /proc): read to its end
#define SOURCE_STREAM  2 // a pipe, standard input or /dev/null: read to its end, and only once

// The name that stands for standard input.
#define STANDARD_INPUT_NAME "-"

// Opens `name` for reading without waiting on anything but a pipe's writer.
// *kind tells how to read it; *size is the size of a SOURCE_SIZED file, else
// 0. A regular file is shared with other readers (advisory lock) as DosOpen
// does. Standard input is read through a descriptor of its own, so closing
// the file leaves descriptor 0 alone.
APIRET openTextSource(PCSZ name, PHFILE file, PULONG kind, std::size_t *size);

// The system's reason for the calling thread's last failed file call (for
// instance "Permission denied"), or nullptr when it gave none (a read that
// delivered less than asked). Valid until the thread's next file call.
PCSZ fileErrorReason(void);
// Why `name` cannot be looked at (links followed), as the system says it
// ("Permission denied", "File name too long"), kept as fileErrorReason
// keeps it; nullptr when it can be looked at or simply does not exist.
PCSZ pathErrorReason(PCSZ name);
