// Memory blocks: reserved address space that is committed and decommitted
// page by page, over mmap, mprotect and madvise.
//
// A reserved page is PROT_NONE, so touching memory that was never committed
// (or was decommitted) faults at once instead of corrupting anything. Each
// block is recorded with its size so DosSetMem can check its range and
// DosFreeMem can unmap it.
//
// A large-page block (PAG_LARGE) is reserved in whole 2 MB units, and a
// commit of at least LARGE_COMMIT_MIN bytes in it commits the whole units
// it touches: the kernel backs memory with a 2 MB page only where one
// mapping of uniform protection covers the aligned 2 MB, and committing
// page ranges one by one would cut the block into smaller mappings. One
// 2 MB page costs one fault and one clear where 512 small pages cost 512
// faults, which pays from a few hundred kilobytes on.
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/mman.h>

#include "platform/system/dos.h"

struct Block {
    std::size_t bytes; // reserved
    bool large;        // PAG_LARGE: whole 2 MB units, committed by units
};

static std::mutex blockLock;
static std::map<std::uintptr_t, Block> *blocks; // by base address

static std::size_t roundToPages(std::size_t bytes)
{
    return (bytes + PAG_PAGESIZE - 1) / PAG_PAGESIZE * PAG_PAGESIZE;
}

static int protectionOf(ULONG flags)
{
    int protection = PROT_NONE;
    if (flags & PAG_READ) protection |= PROT_READ;
    if (flags & PAG_WRITE) protection |= PROT_READ | PROT_WRITE;
    if (flags & PAG_EXECUTE) protection |= PROT_READ;
    return protection;
}

#define LARGE_PAGE_BYTES ((std::size_t)2 << 20)

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
#define POPULATE_MIN_BYTES ((std::size_t)256 << 10)
#define LARGE_COMMIT_MIN   ((std::size_t)256 << 10)

// A mapping of `bytes` that starts on a 2 MB boundary, with 2 MB pages
// asked for: a larger mapping, cut down to the aligned part.
static void *mapLarge(std::size_t bytes, int protection)
{
    std::size_t padded = bytes + LARGE_PAGE_BYTES;
    if (padded < bytes) return MAP_FAILED;
    char *raw = (char *)mmap(nullptr, padded, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (raw == MAP_FAILED) return MAP_FAILED;
    char *aligned =
        (char *)(((std::uintptr_t)raw + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES);
    if (aligned > raw) munmap(raw, (std::size_t)(aligned - raw));
    std::size_t tail = (std::size_t)(raw + padded - (aligned + bytes));
    if (tail > 0) munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes, MADV_HUGEPAGE); // advice only: refused, 4 KB pages serve
#endif
    return aligned;
}

APIRET DosAllocMem(PPVOID base, std::size_t size, ULONG flags)
{
    if (base == nullptr) return ERROR_INVALID_PARAMETER;
    *base = nullptr;
    if (size == 0 || (flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) == 0) return ERROR_INVALID_PARAMETER;
    if (size > SIZE_MAX / 2) return ERROR_NOT_ENOUGH_MEMORY; // no rounding below can wrap
    std::size_t bytes = roundToPages(size);
    bool large = (flags & PAG_LARGE) != 0;
    if (large) bytes = (bytes + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
    int protection = (flags & PAG_COMMIT) ? protectionOf(flags) : PROT_NONE;
    void *address;
    if (large) {
        address = mapLarge(bytes, protection);
    } else {
        address = mmap(nullptr, bytes, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    if (address == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard<std::mutex> guard(blockLock);
    if (blocks == nullptr) blocks = new std::map<std::uintptr_t, Block>;
    (*blocks)[(std::uintptr_t)address] = Block{bytes, large};
    *base = address;
    return NO_ERROR;
}

// The block that holds [address, address + size), or false.
static bool findBlock(std::uintptr_t address, std::size_t size, std::uintptr_t *start, Block *block)
{
    if (blocks == nullptr || blocks->empty()) return false;
    auto it = blocks->upper_bound(address);
    if (it == blocks->begin()) return false;
    --it;
    if (address + size > it->first + it->second.bytes) return false;
    *start = it->first;
    *block = it->second;
    return true;
}

APIRET DosSetMem(PVOID address, std::size_t size, ULONG flags)
{
    if (address == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
    std::uintptr_t first = (std::uintptr_t)address / PAG_PAGESIZE * PAG_PAGESIZE;
    std::uintptr_t last = roundToPages((std::uintptr_t)address + size);
    std::lock_guard<std::mutex> guard(blockLock);
    std::uintptr_t start;
    Block block;
    if (!findBlock(first, last - first, &start, &block)) return ERROR_INVALID_ADDRESS;
    if (flags & PAG_DECOMMIT) {
        // Drops the contents (the pages read as zero when committed again)
        // and keeps the mapping with its advice.
        if (madvise((void *)first, last - first, MADV_DONTNEED) != 0 ||
            mprotect((void *)first, last - first, PROT_NONE) != 0)
            return ERROR_NOT_ENOUGH_MEMORY;
        return NO_ERROR;
    }
    int protection = protectionOf(flags);
    if (protection == PROT_NONE) return ERROR_INVALID_PARAMETER;
    std::uintptr_t unitFirst = first, unitLast = last;
    if (block.large && last - first >= LARGE_COMMIT_MIN) {
        unitFirst = start + (first - start) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
        unitLast = start + (last - start + LARGE_PAGE_BYTES - 1) / LARGE_PAGE_BYTES * LARGE_PAGE_BYTES;
    }
    if (mprotect((void *)unitFirst, unitLast - unitFirst, protection) != 0) return ERROR_NOT_ENOUGH_MEMORY;
    // A large range about to be written through is made present in one
    // call. Kernels without MADV_POPULATE_WRITE fault the pages in as they
    // are touched; a small range is not worth the call.
    if ((flags & PAG_PREFAULT) && (protection & PROT_WRITE) && last - first >= POPULATE_MIN_BYTES)
        (void)madvise((void *)first, last - first, MADV_POPULATE_WRITE);
    return NO_ERROR;
}

APIRET DosAllocSharedMem(PPVOID base, PCSZ name, std::size_t size, ULONG flags)
{
    if (name != nullptr) return ERROR_INVALID_PARAMETER;
    return DosAllocMem(base, size, flags & ~(ULONG)OBJ_GIVEABLE);
}

APIRET DosFreeMem(PVOID base)
{
    std::lock_guard<std::mutex> guard(blockLock);
    if (base == nullptr || blocks == nullptr) return ERROR_INVALID_ADDRESS;
    auto it = blocks->find((std::uintptr_t)base);
    if (it == blocks->end()) return ERROR_INVALID_ADDRESS;
    munmap(base, it->second.bytes);
    blocks->erase(it);
    return NO_ERROR;
}
