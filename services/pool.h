// Setting up and taking down the pool behind getPathBuffer (start-up's
// own use; everyone else only takes and gives back buffers).
#pragma once

#include "platform/base.h"

// Room for the two file-name buffers, the scratch buffers of the Open Files
// dialog and the frame title, with path buffers of 4096 bytes.
#define SUBHEAP_PATH_BUFFERS 16

// Reserves `size` bytes, committed only as buffers are taken; FALSE when
// the reservation is refused.
BOOL createSubHeap(ULONG size);
// Ends the pool; buffers taken from it stay readable until the process ends.
void unsetSubHeap();
