// Files' texts mapped into memory instead of read: the pages of the
// system's file cache serve as the text, so nothing is copied and no fresh
// page is cleared for it.
//
// A mapped file that shrinks leaves pages that no longer exist; touching one
// would end the process (SIGBUS). Each such page is replaced by a page of
// zeros when it is first touched, and the loss is remembered, so that
// whoever reads the text can say that the file changed; so is a change of
// the file's size or times.
#pragma once

#include "platform/base.h"

// A region of `bytes` (a whole number of pages) of zeroed, writable memory,
// for the texts and whatever lies between them; nullptr when refused.
PVOID takeTextRegion(std::size_t bytes);
// Maps the first `size` bytes of `file` at `address`, a page boundary inside
// a region of takeTextRegion, privately: writes stay in this process. Up to
// two files are mapped at a time; `which` (0 or 1) says which of them this
// is, for mappedFileChanged. FALSE when the system refuses or the file is
// shorter than `size` (the region is then as it was: zeros).
BOOL mapFileInto(HFILE file, PVOID address, std::size_t size, int which);
// Gives back a region and forgets the files mapped into it.
void releaseTextRegion(PVOID address, std::size_t bytes);
// Whether mapped file `which` changed since it was mapped: a page of it
// vanished (it shrank, and the page reads as zeros since), it is shorter,
// or it was written.
BOOL mappedFileChanged(int which);
