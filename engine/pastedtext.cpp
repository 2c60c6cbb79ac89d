// Pasted text blocks, kept on a chain through a small header in front of
// each block's text, newest first.
#include "engine/pastedtext.h"

#include "engine/linetable.h"
#include "platform/system/dos.h"

struct PastedBlock {
    PastedBlock *older;
    ULONG counted; // bytes of it counted in textSize
};

static PastedBlock *newestBlock;

static PastedBlock *blockOf(PCHAR text)
{
    return (PastedBlock *)(text - sizeof(PastedBlock));
}

PCHAR allocPastedText(ULONG bytes)
{
    if (bytes > 0xFFFFFFFFu - sizeof(PastedBlock)) return nullptr;
    PVOID block = nullptr;
    if (DosAllocMem(&block, bytes + sizeof(PastedBlock), PAG_COMMIT | PAG_READ | PAG_WRITE) != NO_ERROR)
        return nullptr;
    return (PCHAR)block + sizeof(PastedBlock);
}

void freePastedText(PCHAR text)
{
    if (text != nullptr) DosFreeMem(blockOf(text));
}

void keepPastedText(PCHAR text, ULONG counted)
{
    PastedBlock *block = blockOf(text);
    block->older = newestBlock;
    block->counted = counted;
    newestBlock = block;
    textSize += (LONG)counted;
}

void releasePastedText()
{
    while (newestBlock != nullptr) {
        PastedBlock *block = newestBlock;
        newestBlock = block->older;
        textSize -= (LONG)block->counted;
        DosFreeMem(block);
    }
}

LONG pastedTextBlocks()
{
    LONG blocks = 0;
    for (PastedBlock *block = newestBlock; block != nullptr; block = block->older) blocks++;
    return blocks;
}
