// The slots of the matching hash table, as both of its builds use them
// (engine/match.cpp on one core, engine/partedtable.cpp in parts): open
// addressing with linear probing inside a range of slots (the whole table,
// or one part's), a slot holding the newest line of one class of equal
// lines and its key.
//
// The first class of a hash is keyed by the hash (its line number stored
// positive); every further class of that hash, by a key mixed from the
// hash and a second hash of its text (its line number negated), so that
// even thousands of classes with one hash never make long probes.
#pragma once

#include <cstdint>

#include "engine/linetable.h"
#include "engine/linetext.h"

#define NO_SLOT 0xFFFFFFFFu

// Slots start..end-1, probed as a ring.
struct SlotRange {
    ULONG start, end;
};

// Slots are chosen from the keys by a multiplicative mix, since the hash's
// low bits alone spread badly.
static inline ULONG mixedKey(ULONG key)
{
    return key * 0x9E3779B1u;
}

// A key's home slot in `range`, one of `parts` ranges that the mixed key's
// first bits choose among: the bits below those, scaled onto the range
// (any number of slots, no power of two). With one part, the mixed key's
// 32 bits scaled onto the table.
static inline ULONG homeSlotIn(ULONG key, ULONG parts, SlotRange range)
{
    ULONG below = (ULONG)((std::uint64_t)mixedKey(key) * parts);
    return range.start + (ULONG)(((std::uint64_t)below * (range.end - range.start)) >> 32);
}

static inline ULONG nextSlotIn(ULONG j, SlotRange range)
{
    return j + 1 == range.end ? range.start : j + 1;
}

// The slot of line i's class among the first classes of their hashes, from
// the hash's home slot: that class's slot, the free slot where it goes, or
// NO_SLOT when the hash's first class is another one. A range never has
// more classes than slots, so a free slot exists.
static inline ULONG firstClassSlotIn(LONG i, ULONG hash, ULONG home, SlotRange range)
{
    for (ULONG j = home;; j = nextSlotIn(j, range)) {
        const HashSlot &slot = hashBucket[j];
        if (slot.line == 0) return j;
        if (slot.line > 0 && slot.hash == hash) return sameLineText(slot.line, i) ? j : NO_SLOT;
    }
}

// The slot of line i's class among the further classes, or the free slot
// where it goes.
static inline ULONG furtherClassSlotIn(LONG i, ULONG key, ULONG home, SlotRange range)
{
    for (ULONG j = home;; j = nextSlotIn(j, range)) {
        const HashSlot &slot = hashBucket[j];
        if (slot.line == 0) return j;
        if (slot.line < 0 && slot.hash == key && sameLineText(-slot.line, i)) return j;
    }
}

// Line i, whose hash is `hash` and home slot `home`, enters the table as
// its class's newest line; returns the older newest line (0: none).
static inline LONG enterClass(LONG i, ULONG hash, ULONG home, ULONG parts, SlotRange range)
{
    ULONG j = firstClassSlotIn(i, hash, home, range);
    if (j != NO_SLOT) {
        LONG older = hashBucket[j].line;
        hashBucket[j] = {hash, i};
        return older;
    }
    ULONG key = hash ^ (secondLineHash(i) * 0x85EBCA6Bu); // another class has this hash
    j = furtherClassSlotIn(i, key, homeSlotIn(key, parts, range), range);
    LONG older = -hashBucket[j].line;
    hashBucket[j] = {key, -i};
    return older;
}

// The newest line of the class in slot `home`, if it has `hash`; else 0.
static inline LONG classLineAt(ULONG home, ULONG hash)
{
    const HashSlot &slot = hashBucket[home];
    return slot.line > 0 && slot.hash == hash ? slot.line : 0;
}

// A prefetch that stays: GCC 12 left out the table builds' __builtin_prefetch
// calls of addresses read from the table (only the slot's own stayed).
static inline void prefetchLine(const void *address)
{
#if defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*(const char *)address));
#else
    __builtin_prefetch(address);
#endif
}
