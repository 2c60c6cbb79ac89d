// Loading File A and File B into one text block, and splitting the text
// into lines with one 32-bit hash each. Equal hashes make two lines
// candidates; their normalised texts decide (engine/linetext.h).
#pragma once

#include "platform/base.h"

#define HASH_CHARS 512 // characters of a line that enter its hash
extern const ULONG hashMultiplier[HASH_CHARS];

// Reads *size bytes into `destination` and closes the file whatever
// happens; appends 0x1A (and adds 1 to *size) unless the last byte is 0x1A.
// Fails when fewer bytes than asked could be read.
BOOL readFileText(HFILE file, PCHAR destination, ULONG *size);
// Brings both files into fileText (at STAGE_LOAD): regular files, pipes,
// standard input ("-") and /dev/null; an empty file has no lines. Fails
// with the reason in messageText, naming the file by its label where it has
// one; a newer request abandons it (then *abandoned is TRUE).
BOOL loadFiles(PCSZ nameA, PCSZ nameB, BOOL *abandoned);
// Splits the text text..textEnd (a 0x1A inside it is an ordinary byte) into
// lines numbered from `first`, fills lineStart, lineEnd and lineHash, raises
// longestLine and sets lineOptions from the Settings record. Returns the
// index of the last line stored, or 65536 when the lines do not fit.
LONG splitAndHash(const CHAR *text, const CHAR *textEnd, LONG first);
// Set by tests only: split with the byte loops even where the processor has
// the vector ones (both give the same hashes).
extern bool splitByteByByte;
