// Memory kept back for telling the user that memory ran out
// (memoryreserve.cpp).
#pragma once

#include "platform/base.h"

// Reserves the block; TRUE when it is held (already or now), FALSE when the
// system refused it: memory is short before anything large was taken.
BOOL takeMemoryReserve(void);
// Whether memory is short: not even another block of the reserve's size
// can be had (for telling why something else failed).
BOOL memoryIsShort(void);
// Gives the block back (nothing when none is held): before a problem box.
void giveBackMemoryReserve(void);
// Keeps the C library's allocator to a few arenas (each reserves 64 MB of
// address space); call before the first thread starts.
void limitMallocArenas(void);
// From here on a failed operator new gives the reserve back and tries again;
// with none left, or when a std::bad_alloc is thrown and not caught, the
// program says "Can not allocate memory" and ends with status 2.
void watchMemoryExhaustion(void);
