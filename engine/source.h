// Where the text of File A and File B comes from before it is put into
// fileText: a regular file of known size is read straight into fileText
// later; everything that must be read to its end first (a pipe, standard
// input, /dev/null, a regular file reporting size 0) is read here into a
// buffer of its own, with the size and line limits applied as it is read.
//
// A pipe or standard input can be read only once, so its text is kept for
// later loads of the same name (a refresh reloads it from memory); the kept
// texts of names no longer compared are released.
#pragma once

#include "platform/base.h"

struct TextSource {
    HFILE file;       // open: a regular file of known size, still to be read
    std::size_t size; // bytes of text
    const CHAR *text; // the bytes already read, or nullptr while `file` is open
    CHAR *owned;      // a buffer of this load only (a /proc file), freed on close
};

// The largest text that a read to the end accepts. A test may lower it.
extern std::size_t sourceSizeLimit;

// Opens `name` and, unless it is a regular file of known size, reads it to
// its end or takes its kept text. `shown` is the name messages show (a label
// or the name itself). Fails with the reason in messageText: 603 open, 604
// information, 618 too large, 606 read, each with `shown` and, where the
// system gave one, its reason; 601 when the text and its lines would take
// more memory than the process may use.
BOOL openTextSourceFor(PCSZ name, PCSZ shown, TextSource *source);
// Closes what is still open and frees a buffer of this load only.
void closeTextSource(TextSource *source);
// Releases the kept texts of names other than these two (nullptr: all).
void keepSourcesOf(PCSZ nameA, PCSZ nameB);
