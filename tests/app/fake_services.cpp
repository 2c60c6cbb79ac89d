/*
 * Keeps a ledger of path buffers: getPathBuffer enters each block with its size, and
 * freePathBuffer strikes it out only when pointer and size both match. What remains is outstanding
 * until resetFakeServices frees it.
 */
#include "tests/app/fake_services.h"

#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

#include <cstdlib>
#include <map>

HAB hab;
HWND hwndHelp;
HWND hwndFrame;
HWND hwndClient;
LONG exitStatus;

std::vector<std::string> problems;
int buffersLeft = -1;
static std::map<void *, ULONG> taken;
static size_t wrongSizes;

void resetFakeServices()
{
    problems.clear();
    buffersLeft = -1;
    for (auto &entry : taken) std::free(entry.first);
    taken.clear();
    wrongSizes = 0;
}

size_t buffersOutstanding()
{
    return taken.size();
}
size_t badFrees()
{
    return wrongSizes;
}

void showProblem(PCSZ text)
{
    problems.push_back(text);
}

PSZ getPathBuffer(ULONG size)
{
    // With buffersLeft at 1, one call succeeds and the next fails; giving a buffer back does not
    // raise the count.
    if (buffersLeft == 0) {
        CHAR text[200];
        WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
        showProblem(text);
        return nullptr;
    }
    if (buffersLeft > 0) buffersLeft--;
    void *block = std::malloc(size);
    taken[block] = size;
    return (PSZ)block;
}

void freePathBuffer(PVOID buffer, ULONG size)
{
    auto found = taken.find(buffer);
    // A second give-back also lands here, its entry being gone.
    if (found == taken.end() || found->second != size) {
        wrongSizes++;
        return;
    }
    taken.erase(found);
    std::free(buffer);
}
