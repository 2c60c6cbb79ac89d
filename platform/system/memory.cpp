// Memory blocks: reserved address space that is committed and decommitted
// page by page, over mmap, mprotect and madvise.
//
// A reserved page is PROT_NONE, so touching memory that was never committed
// (or was decommitted) faults at once instead of corrupting anything. Each
// block is recorded with its size so DosSetMem can check its range and
// DosFreeMem can unmap it.
#include <cstdint>
#include <map>
#include <mutex>
#include <sys/mman.h>

#include "platform/system/dos.h"

static std::mutex blockLock;
static std::map<std::uintptr_t, std::size_t> *blocks; // base -> bytes reserved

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

APIRET DosAllocMem(PPVOID base, ULONG size, ULONG flags)
{
    if (base == nullptr) return ERROR_INVALID_PARAMETER;
    *base = nullptr;
    if (size == 0 || (flags & (PAG_READ | PAG_WRITE | PAG_EXECUTE)) == 0) return ERROR_INVALID_PARAMETER;
    std::size_t bytes = roundToPages(size);
    int protection = (flags & PAG_COMMIT) ? protectionOf(flags) : PROT_NONE;
    void *address;
    if (flags & PAG_LARGE) {
        address = mapLarge(bytes, protection);
    } else {
        address = mmap(nullptr, bytes, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    }
    if (address == MAP_FAILED) return ERROR_NOT_ENOUGH_MEMORY;
    std::lock_guard<std::mutex> guard(blockLock);
    if (blocks == nullptr) blocks = new std::map<std::uintptr_t, std::size_t>;
    (*blocks)[(std::uintptr_t)address] = bytes;
    *base = address;
    return NO_ERROR;
}

// The block that holds [address, address + size), or false.
static bool findBlock(std::uintptr_t address, std::size_t size, std::uintptr_t *start, std::size_t *bytes)
{
    if (blocks == nullptr || blocks->empty()) return false;
    auto it = blocks->upper_bound(address);
    if (it == blocks->begin()) return false;
    --it;
    if (address + size > it->first + it->second) return false;
    *start = it->first;
    *bytes = it->second;
    return true;
}

APIRET DosSetMem(PVOID address, ULONG size, ULONG flags)
{
    if (address == nullptr || size == 0) return ERROR_INVALID_PARAMETER;
    std::uintptr_t first = (std::uintptr_t)address / PAG_PAGESIZE * PAG_PAGESIZE;
    std::uintptr_t last = roundToPages((std::uintptr_t)address + size);
    std::lock_guard<std::mutex> guard(blockLock);
    std::uintptr_t start;
    std::size_t bytes;
    if (!findBlock(first, last - first, &start, &bytes)) return ERROR_INVALID_ADDRESS;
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
    if (mprotect((void *)first, last - first, protection) != 0) return ERROR_NOT_ENOUGH_MEMORY;
    // A large range about to be written through is made present in one
    // call. Kernels without MADV_POPULATE_WRITE fault the pages in as they
    // are touched; a small range is not worth the call.
    if ((flags & PAG_PREFAULT) && (protection & PROT_WRITE) && last - first >= POPULATE_MIN_BYTES)
        (void)madvise((void *)first, last - first, MADV_POPULATE_WRITE);
    return NO_ERROR;
}

APIRET DosAllocSharedMem(PPVOID base, PCSZ name, ULONG size, ULONG flags)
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
    munmap(base, it->second);
    blocks->erase(it);
    return NO_ERROR;
}
