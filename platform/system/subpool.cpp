// Sub-allocation pools: small blocks handed out from one memory object.
//
// The pool's own record (its size and the head of its free list) lives in a
// small table beside the pool, so a pool of N bytes can hand out all N. Free
// space is a list, sorted by offset, of free blocks that each start with
// their size and the offset of the next free block. Requests are rounded up
// to 8 bytes; giving a block back merges it with free neighbours, and a block
// that overlaps free space or leaves the pool is refused.
#include <cstdint>
#include <mutex>

#include "platform/system/dos.h"

#define SUB_GRAIN 8
#define NO_BLOCK  0xFFFFFFFFu
#define MAX_POOLS 16

struct FreeBlock {
    ULONG size;
    ULONG next; // offset of the next free block, NO_BLOCK at the end
};

struct Pool {
    char *base;
    ULONG size;
    ULONG firstFree;
};

static Pool pools[MAX_POOLS];
static std::mutex poolLock;

static Pool *poolOf(PVOID base)
{
    for (Pool &pool : pools)
        if (pool.base != nullptr && pool.base == (char *)base) return &pool;
    return nullptr;
}

static FreeBlock *blockAt(Pool *pool, ULONG offset)
{
    return (FreeBlock *)(pool->base + offset);
}

static ULONG roundUp(ULONG size)
{
    return (size + SUB_GRAIN - 1) / SUB_GRAIN * SUB_GRAIN;
}

// Puts [offset, offset + size) into the free list, merging neighbours.
static APIRET addFree(Pool *pool, ULONG offset, ULONG size)
{
    ULONG previous = NO_BLOCK, current = pool->firstFree;
    while (current != NO_BLOCK && current < offset) {
        previous = current;
        current = blockAt(pool, current)->next;
    }
    if (previous != NO_BLOCK && previous + blockAt(pool, previous)->size > offset)
        return ERROR_DOSSUB_OVERLAP;
    if (current != NO_BLOCK && offset + size > current) return ERROR_DOSSUB_OVERLAP;
    FreeBlock *block = blockAt(pool, offset);
    block->size = size;
    block->next = current;
    if (current != NO_BLOCK && offset + size == current) {
        block->size += blockAt(pool, current)->size;
        block->next = blockAt(pool, current)->next;
    }
    if (previous == NO_BLOCK) {
        pool->firstFree = offset;
    } else if (previous + blockAt(pool, previous)->size == offset) {
        blockAt(pool, previous)->size += block->size;
        blockAt(pool, previous)->next = block->next;
    } else {
        blockAt(pool, previous)->next = offset;
    }
    return NO_ERROR;
}

APIRET DosSubSetMem(PVOID base, ULONG flags, ULONG size)
{
    if (base == nullptr || ((std::uintptr_t)base % SUB_GRAIN) != 0) return ERROR_INVALID_PARAMETER;
    ULONG usable = size / SUB_GRAIN * SUB_GRAIN;
    std::lock_guard<std::mutex> guard(poolLock);
    Pool *pool = poolOf(base);
    if (flags & DOSSUB_GROW) {
        if (pool == nullptr || usable <= pool->size) return ERROR_DOSSUB_BADSIZE;
        DosSetMem(pool->base + pool->size, usable - pool->size, PAG_COMMIT | PAG_READ | PAG_WRITE);
        ULONG oldSize = pool->size;
        pool->size = usable;
        return addFree(pool, oldSize, usable - oldSize);
    }
    if (pool != nullptr || usable < SUB_GRAIN) return ERROR_INVALID_PARAMETER;
    for (Pool &candidate : pools)
        if (candidate.base == nullptr) {
            pool = &candidate;
            break;
        }
    if (pool == nullptr) return ERROR_DOSSUB_NOMEM;
    // A sparse object is committed here: Linux backs the pages only when they
    // are first touched, which is what sparse commitment is for. Memory that
    // is not a DosAllocMem block (already writable) is left as it is.
    DosSetMem(base, usable, PAG_COMMIT | PAG_READ | PAG_WRITE);
    pool->base = (char *)base;
    pool->size = usable;
    pool->firstFree = 0;
    blockAt(pool, 0)->size = usable;
    blockAt(pool, 0)->next = NO_BLOCK;
    return NO_ERROR;
}

APIRET DosSubAllocMem(PVOID base, PPVOID block, ULONG size)
{
    if (block == nullptr) return ERROR_INVALID_PARAMETER;
    *block = nullptr;
    if (size == 0 || size > 0xFFFFFFFFu - SUB_GRAIN) return ERROR_DOSSUB_BADSIZE;
    ULONG wanted = roundUp(size);
    std::lock_guard<std::mutex> guard(poolLock);
    Pool *pool = poolOf(base);
    if (pool == nullptr) return ERROR_INVALID_PARAMETER;
    ULONG previous = NO_BLOCK, current = pool->firstFree;
    while (current != NO_BLOCK && blockAt(pool, current)->size < wanted) {
        previous = current;
        current = blockAt(pool, current)->next;
    }
    if (current == NO_BLOCK) return ERROR_DOSSUB_NOMEM;
    FreeBlock *found = blockAt(pool, current);
    ULONG rest = found->next;
    if (found->size > wanted) { // the tail stays free
        ULONG tail = current + wanted;
        blockAt(pool, tail)->size = found->size - wanted;
        blockAt(pool, tail)->next = found->next;
        rest = tail;
    }
    if (previous == NO_BLOCK)
        pool->firstFree = rest;
    else
        blockAt(pool, previous)->next = rest;
    *block = pool->base + current;
    return NO_ERROR;
}

APIRET DosSubFreeMem(PVOID base, PVOID block, ULONG size)
{
    if (block == nullptr || size == 0) return ERROR_DOSSUB_BADADDR;
    ULONG wanted = roundUp(size);
    std::lock_guard<std::mutex> guard(poolLock);
    Pool *pool = poolOf(base);
    if (pool == nullptr) return ERROR_INVALID_PARAMETER;
    std::uintptr_t offset = (std::uintptr_t)block - (std::uintptr_t)pool->base;
    if ((char *)block < pool->base || offset % SUB_GRAIN != 0 || offset + wanted > pool->size)
        return ERROR_DOSSUB_BADADDR;
    return addFree(pool, (ULONG)offset, wanted);
}

APIRET DosSubUnsetMem(PVOID base)
{
    std::lock_guard<std::mutex> guard(poolLock);
    Pool *pool = poolOf(base);
    if (pool == nullptr) return ERROR_INVALID_PARAMETER;
    pool->base = nullptr;
    pool->size = 0;
    return NO_ERROR;
}
