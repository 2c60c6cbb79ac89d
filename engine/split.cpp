// Splitting a file's text into lines and hashing each line.
//
// A line runs to and including its LF, or to the end of its file's text (a
// 0x1A inside the text is an ordinary character). Its hash is the sum of its
// counted characters, each multiplied by the multiplier of its position: CR
// never counts, blanks (bytes up to 0x20 other than 0x1A) may be left out at
// the start, at the end or everywhere, letters may be folded to lower case,
// and only the first 512 counted characters matter. Equal hashes only make
// two lines candidates: matching decides by their normalised texts
// (engine/linetext.cpp).
//
// Speed. Line feeds are found 64 bytes at a time (a bit mask of them from
// vector compares), so the per-byte work has no branch on the line's end.
// Each of the 16 combinations of the four options has a loop of its own
// (a template), in which a line of up to 512 bytes is hashed without a
// branch on its bytes: a table per combination gives each byte value what
// it adds (0 when it does not count) and whether it takes a position.
// Longer lines, where the limit of 512 characters can cut in, take the
// byte-by-byte form.
//
// The lines of a text are counted first (a pass at memory speed over the
// same masks of line feeds), so that the per-line arrays are made exactly as
// large as the lines need, and File B's lines can be split on a second core
// while File A's are split on this one: each split writes only its own
// entries and keeps what it finds (the longest line, the 4 GB boundaries)
// in its own SplitResult, and the results are joined in index order. A
// split records every boundary from the first, as far as its own lines
// reach: File A's last line (or its end byte) may straddle a boundary that
// only File B's first line is past.
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#if __has_include(<sys/platform/x86.h>)
// The C library's header is written for C: clang's C++ knows no _Bool.
#if defined(__clang__)
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#else
#include <sys/platform/x86.h>
#endif
#endif
#endif

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"

// The multipliers are odd 32-bit values with no relation between
// neighbours (the high half of a 64-bit mix of the position), so lines that
// differ in a few characters, such as numbered lines, differ in their
// hashes as often as random values would. A recurrence such as
// m(k+1) = 5 m(k) + c makes every difference of 1, -6, 5 at three
// neighbouring positions vanish, which numbered lines hit by the
// thousands; each such collision costs matching a text comparison and a
// second hash.
static constexpr ULONG mixedMultiplier(int k)
{
    std::uint64_t z = (std::uint64_t)k * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return (ULONG)(z >> 32) | 1u;
}

struct MultiplierTable {
    ULONG value[HASH_CHARS];
    constexpr MultiplierTable() : value()
    {
        for (int k = 0; k < HASH_CHARS; k++) value[k] = mixedMultiplier(k);
    }
};
static constexpr MultiplierTable multipliers;

const ULONG hashMultiplier[HASH_CHARS] = {
#define M(k)   multipliers.value[k]
#define M8(k)  M(k), M(k + 1), M(k + 2), M(k + 3), M(k + 4), M(k + 5), M(k + 6), M(k + 7)
#define M64(k) M8(k), M8(k + 8), M8(k + 16), M8(k + 24), M8(k + 32), M8(k + 40), M8(k + 48), M8(k + 56)
    M64(0), M64(64), M64(128), M64(192), M64(256), M64(320), M64(384), M64(448),
#undef M64
#undef M8
#undef M
};

static inline bool isBlank(UCHAR c)
{
    return isBlankByte(c);
}

// Hashes the line at `p` byte by byte; returns the position after it (at
// the end of the text or after its LF). Used for lines of more than 512
// bytes, where the limit of counted characters matters.
static const UCHAR *hashLongLine(const UCHAR *p, const UCHAR *end, const LineOptions &flags, ULONG *hash)
{
    if (flags.leading)
        while (p < end && isBlank(*p) && *p != LINE_FEED) p++;
    ULONG sum = 0, trail = 0;
    int k = 0;
    while (p < end) {
        UCHAR c = *p++;
        bool counts = !(flags.all && isBlank(c)) && c != CARRIAGE_RETURN && k < HASH_CHARS;
        if (counts) {
            if (!flags.caseSensitive && c >= 'A' && c <= 'Z') c = (UCHAR)(c + 0x20);
            sum += (ULONG)c * hashMultiplier[k];
            k++;
            if (flags.trailing && !isBlank(c)) trail = sum;
        }
        if (c == LINE_FEED) break;
    }
    *hash = flags.trailing && !flags.all ? trail : sum;
    return p;
}

// The line feeds among the 64 bytes at `p`, one bit each (bit i for p[i]).
static inline uint64_t lineFeedMask(const UCHAR *p)
{
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LINE_FEED);
    uint64_t m0 = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)p), lf));
    uint64_t m1 = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 16)), lf));
    uint64_t m2 = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 32)), lf));
    uint64_t m3 = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 48)), lf));
    return m0 | m1 << 16 | m2 << 32 | m3 << 48;
#else
    uint64_t mask = 0;
    for (int i = 0; i < 64; i++) mask |= (uint64_t)(p[i] == LINE_FEED) << i;
    return mask;
#endif
}

// Finds the line feeds of a text in order, a block of 64 bytes at a time.
struct LineFeedScanner {
    const UCHAR *block; // start of the block the mask describes
    const UCHAR *end;
    uint64_t mask; // line feeds of the block not yet handed out

    void load()
    {
        if (end - block >= 64) {
            mask = lineFeedMask(block);
        } else { // the last bytes: never read past the text
            mask = 0;
            for (long i = 0; i < end - block; i++) mask |= (uint64_t)(block[i] == LINE_FEED) << i;
        }
    }
    // The first line feed at or after `from`, or `end`.
    const UCHAR *next(const UCHAR *from)
    {
        for (;;) {
            // Bits of line feeds before `from` (inside a long line) are dropped.
            long skip = from - block;
            if (skip >= 64) {
                block += skip / 64 * 64;
                if (block >= end) return end;
                load();
                continue;
            }
            uint64_t live = skip > 0 ? mask & (~(uint64_t)0 << skip) : mask;
            if (live != 0) return block + __builtin_ctzll(live);
            block += 64;
            if (block >= end) return end;
            load();
        }
    }
};

// What each byte value contributes under one combination of the options:
// the value that enters the hash (0 for a byte that does not count), 1 in
// `counts` when it takes a position, and whether it is a non-blank.
struct ByteTable {
    ULONG value[256];
    UCHAR counts[256];
    UCHAR nonBlank[256];
    constexpr ByteTable(bool all, bool fold) : value(), counts(), nonBlank()
    {
        for (int c = 0; c < 256; c++) {
            bool blank = c <= 0x20 && c != END_OF_TEXT;
            bool counted = all ? !blank : c != CARRIAGE_RETURN;
            int folded = fold && c >= 'A' && c <= 'Z' ? c + 0x20 : c;
            value[c] = counted ? (ULONG)folded : 0;
            counts[c] = counted ? 1 : 0;
            nonBlank[c] = blank ? 0 : 1;
        }
    }
};

template <bool ALL, bool FOLD> struct ByteTableOf {
    static constexpr ByteTable table = ByteTable(ALL, FOLD);
};

// Hashes the line p..after (at most 512 bytes, so the limit of counted
// characters never cuts in) under one combination of the options. A byte
// that does not count adds 0 and keeps its position, so nothing branches
// on the bytes.
template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
static inline ULONG hashShortLine(const UCHAR *p, const UCHAR *after)
{
    const ByteTable &t = ByteTableOf<ALL, FOLD>::table;
    if (LEADING)
        while (p < after && isBlank(*p) && *p != LINE_FEED) p++;
    ULONG sum = 0, trail = 0;
    unsigned k = 0;
#pragma GCC unroll 4
    for (; p < after; p++) {
        UCHAR c = *p;
        sum += t.value[c] * hashMultiplier[k];
        k += t.counts[c];
        if (TRAILING && !ALL) trail = t.nonBlank[c] ? sum : trail;
    }
    return TRAILING && !ALL ? trail : sum;
}

#if defined(__x86_64__)
// The vector form, for processors with SSE4.2 (nearly all x86-64 ones): 16
// bytes at a time, the counted bytes of each half are packed together by one
// shuffle (its control looked up by the half's mask of counted bytes),
// widened and multiplied with the multipliers of their positions.
#define VELK_VECTOR_HASH 1
#define VECTOR_TARGET    __attribute__((target("sse4.2,popcnt")))

// The multipliers followed by zeros, so that the lanes after the last packed
// byte of a group read harmless values.
struct PaddedMultipliers {
    alignas(16) ULONG value[HASH_CHARS + 32];
    constexpr PaddedMultipliers() : value()
    {
        for (int k = 0; k < HASH_CHARS; k++) value[k] = multipliers.value[k];
    }
};
static constexpr PaddedMultipliers paddedMultipliers;

// For every mask of 8 bits: the shuffle control that moves the marked bytes
// of 8 to the front, in order, and clears the rest.
struct PackControls {
    alignas(16) UCHAR control[256][8];
    constexpr PackControls() : control()
    {
        for (int mask = 0; mask < 256; mask++) {
            int j = 0;
            for (int bit = 0; bit < 8; bit++)
                if (mask >> bit & 1) control[mask][j++] = (UCHAR)bit;
            while (j < 8) control[mask][j++] = 0x80;
        }
    }
};
static constexpr PackControls packControls;

// Adds the packed bytes of one half (low 8 bytes of `half`, `mask` marking
// the counted ones) at positions k.. to the four lane sums.
VECTOR_TARGET static inline __m128i addHalf(__m128i sums, __m128i half, unsigned mask, unsigned k)
{
    __m128i control = _mm_loadl_epi64((const __m128i *)packControls.control[mask]);
    __m128i packed = _mm_shuffle_epi8(half, control);
    __m128i low = _mm_cvtepu8_epi32(packed), high = _mm_cvtepu8_epi32(_mm_srli_si128(packed, 4));
    const ULONG *m = paddedMultipliers.value + k;
    sums = _mm_add_epi32(sums, _mm_mullo_epi32(low, _mm_loadu_si128((const __m128i *)m)));
    return _mm_add_epi32(sums, _mm_mullo_epi32(high, _mm_loadu_si128((const __m128i *)(m + 4))));
}

// The hash of the bytes p..after (at most 512) with every blank left out
// (ALL) or only CR, A-Z folded (FOLD). Bytes up to `textEnd` may be read.
template <bool ALL, bool FOLD>
VECTOR_TARGET __attribute__((always_inline)) static inline ULONG
hashVector(const UCHAR *p, const UCHAR *after, const UCHAR *textEnd)
{
    __m128i sums = _mm_setzero_si128();
    unsigned k = 0;
    while (p < after) {
        long left = after - p;
        __m128i v;
        if (textEnd - p >= 16) {
            v = _mm_loadu_si128((const __m128i *)p);
        } else { // never read past the text
            alignas(16) UCHAR last[16] = {0};
            std::memcpy(last, p, (size_t)(left < 16 ? left : 16));
            v = _mm_load_si128((const __m128i *)last);
        }
        if (FOLD) {
            __m128i fromA = _mm_sub_epi8(v, _mm_set1_epi8('A'));
            __m128i upper = _mm_cmpeq_epi8(_mm_max_epu8(fromA, _mm_set1_epi8(25)), _mm_set1_epi8(25));
            v = _mm_add_epi8(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
        }
        unsigned counted;
        if (ALL) {
            __m128i above = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x21)), v);
            counted = (unsigned)_mm_movemask_epi8(
                _mm_or_si128(above, _mm_cmpeq_epi8(v, _mm_set1_epi8(END_OF_TEXT))));
        } else {
            counted =
                ~(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(CARRIAGE_RETURN))) & 0xFFFFu;
        }
        if (left < 16) counted &= (1u << left) - 1;
        unsigned low = counted & 0xFF, high = counted >> 8;
        sums = addHalf(sums, v, low, k);
        k += (unsigned)__builtin_popcount(low);
        sums = addHalf(sums, _mm_srli_si128(v, 8), high, k);
        k += (unsigned)__builtin_popcount(high);
        p += 16;
    }
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 8));
    sums = _mm_add_epi32(sums, _mm_srli_si128(sums, 4));
    return (ULONG)_mm_cvtsi128_si32(sums);
}

// The wide form, for processors with AVX-512 byte compression (VBMI2, with
// BW and VL): 32 bytes a step, loaded under a mask (so never past the line,
// and no fault past the text), the counted ones packed to the front by one
// compress, widened eight at a time and multiplied with the multipliers of
// their positions in 256-bit lanes (which no processor slows its clock for).
// The hash is the same sum as the other forms'.
#define WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt,sse4.2")))

WIDE_TARGET static inline __m256i addEight(__m256i sums, __m128i bytes, const ULONG *m)
{
    __m256i wide = _mm256_cvtepu8_epi32(bytes);
    return _mm256_add_epi32(sums, _mm256_mullo_epi32(wide, _mm256_loadu_si256((const __m256i *)m)));
}

template <bool ALL, bool FOLD>
WIDE_TARGET __attribute__((always_inline)) static inline ULONG hashWide(const UCHAR *p, const UCHAR *after)
{
    __m256i sums = _mm256_setzero_si256();
    unsigned k = 0;
    while (p < after) {
        long left = after - p;
        __mmask32 present = left >= 32 ? ~(__mmask32)0 : (__mmask32)_bzhi_u32(~0u, (unsigned)left);
        __m256i v = _mm256_maskz_loadu_epi8(present, p);
        if (FOLD) {
            __mmask32 upper =
                _mm256_cmplt_epu8_mask(_mm256_sub_epi8(v, _mm256_set1_epi8('A')), _mm256_set1_epi8(26));
            v = _mm256_mask_add_epi8(v, upper, v, _mm256_set1_epi8(0x20));
        }
        __mmask32 counted;
        if (ALL)
            counted = _mm256_cmpgt_epu8_mask(v, _mm256_set1_epi8(0x20)) |
                      _mm256_cmpeq_epi8_mask(v, _mm256_set1_epi8(END_OF_TEXT));
        else
            counted = _mm256_cmpneq_epi8_mask(v, _mm256_set1_epi8(CARRIAGE_RETURN));
        counted &= present;
        __m256i packed = _mm256_maskz_compress_epi8(counted, v);
        unsigned count = (unsigned)__builtin_popcount(counted);
        const ULONG *m = paddedMultipliers.value + k;
        __m128i low = _mm256_castsi256_si128(packed);
        sums = addEight(sums, low, m);
        sums = addEight(sums, _mm_srli_si128(low, 8), m + 8);
        if (count > 16) {
            __m128i high = _mm256_extracti128_si256(packed, 1);
            sums = addEight(sums, high, m + 16);
            sums = addEight(sums, _mm_srli_si128(high, 8), m + 24);
        }
        k += count;
        p += 32;
    }
    __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    half = _mm_add_epi32(half, _mm_srli_si128(half, 8));
    half = _mm_add_epi32(half, _mm_srli_si128(half, 4));
    return (ULONG)_mm_cvtsi128_si32(half);
}

template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
WIDE_TARGET static inline ULONG hashShortLineWide(const UCHAR *p, const UCHAR *after)
{
    if (LEADING)
        while (p < after && isBlank(*p) && *p != LINE_FEED) p++;
    if (TRAILING && !ALL)
        while (after > p && isBlank(after[-1])) after--;
    return hashWide<ALL, FOLD>(p, after);
}

// Hashes a line of at most 512 bytes with the vector form: leading blanks
// are skipped first; with trailing blanks ignored (and not all blanks), the
// hash is that of the line cut after its last non-blank.
template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
VECTOR_TARGET static inline ULONG hashShortLineVector(const UCHAR *p, const UCHAR *after,
                                                      const UCHAR *textEnd)
{
    if (LEADING)
        while (p < after && isBlank(*p) && *p != LINE_FEED) p++;
    if (TRAILING && !ALL)
        while (after > p && isBlank(after[-1])) after--;
    return hashVector<ALL, FOLD>(p, after, textEnd);
}
#endif

// The loop of one combination of the options, written once and compiled
// twice: for every processor, and for those with the vector instructions
// (where the vector hash is inlined into it, as a call per line would cost
// a good part of a short line's time).
// Without HASH, the loop records the lines' starts (and widths) alone, for
// texts whose lines need no hash.
#define HASH_BYTES  0 // the table-driven byte loop
#define HASH_VECTOR 1 // SSE4.2
#define HASH_WIDE   2 // AVX-512 byte compression

template <bool LEADING, bool TRAILING, bool ALL, bool FOLD, int FORM, bool HASH = true>
__attribute__((always_inline)) static inline LONG
splitLinesBody(const UCHAR *p, const UCHAR *end, LONG first, const LineOptions &flags, SplitResult *result)
{
    LineFeedScanner scanner = {p, end, 0};
    scanner.load();
    LONG longest = result->longest;
    ULONG *starts = lineStart;
    ULONG *hashes = lineHash;
    const UCHAR *base = (const UCHAR *)fileText;
    // The first 4 GB boundary not yet passed: every boundary at or below the
    // first line's offset is recorded at that line too, since the split
    // cannot know whether the lines before its text (File A's, when this is
    // File B's) passed it; joining keeps the earlier split's entries.
    std::size_t nextWrap = (std::size_t)1 << 32;
    for (LONG i = first;; i++) {
        const UCHAR *lf = scanner.next(p);
        const UCHAR *after = lf < end ? lf + 1 : end;
        long bytes = (long)(after - p);
        std::size_t offset = (std::size_t)(p - base);
        starts[i] = (ULONG)offset;
        if (offset >= nextWrap) { // rare: a text of 4 GB or more
            while (offset >= nextWrap && result->wraps < MAX_TEXT_WRAPS) {
                result->wrapEntry[result->wraps++] = i;
                nextWrap += (std::size_t)1 << 32;
            }
        }
        if (HASH) {
            if (bytes <= HASH_CHARS) {
#if VELK_VECTOR_HASH
                if (FORM == HASH_WIDE)
                    hashes[i] = hashShortLineWide<LEADING, TRAILING, ALL, FOLD>(p, after);
                else if (FORM == HASH_VECTOR)
                    hashes[i] = hashShortLineVector<LEADING, TRAILING, ALL, FOLD>(p, after, end);
                else
#endif
                    hashes[i] = hashShortLine<LEADING, TRAILING, ALL, FOLD>(p, after);
            } else {
                hashLongLine(p, after, flags, &hashes[i]);
            }
        }
        // A line may be longer than any width we keep.
        LONG width = bytes > 4096 ? 4096 + 7 : (LONG)bytes + 7;
        if (width > longest) longest = width;
        p = after;
        if (p == end) {
            result->longest = longest;
            return i;
        }
    }
}

template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
static LONG splitLines(const UCHAR *p, const UCHAR *end, LONG first, const LineOptions &flags,
                       SplitResult *result)
{
    return splitLinesBody<LEADING, TRAILING, ALL, FOLD, HASH_BYTES>(p, end, first, flags, result);
}

#if VELK_VECTOR_HASH
template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
VECTOR_TARGET static LONG splitLinesVector(const UCHAR *p, const UCHAR *end, LONG first,
                                           const LineOptions &flags, SplitResult *result)
{
    return splitLinesBody<LEADING, TRAILING, ALL, FOLD, HASH_VECTOR>(p, end, first, flags, result);
}

template <bool LEADING, bool TRAILING, bool ALL, bool FOLD>
WIDE_TARGET static LONG splitLinesWide(const UCHAR *p, const UCHAR *end, LONG first, const LineOptions &flags,
                                       SplitResult *result)
{
    return splitLinesBody<LEADING, TRAILING, ALL, FOLD, HASH_WIDE>(p, end, first, flags, result);
}
#endif

typedef LONG (*SplitLoop)(const UCHAR *, const UCHAR *, LONG, const LineOptions &, SplitResult *);

#define LOOPS(F)                                                                                             \
    {                                                                                                        \
        F<false, false, false, false>, F<false, false, false, true>, F<false, false, true, false>,           \
            F<false, false, true, true>, F<false, true, false, false>, F<false, true, false, true>,          \
            F<false, true, true, false>, F<false, true, true, true>, F<true, false, false, false>,           \
            F<true, false, false, true>, F<true, false, true, false>, F<true, false, true, true>,            \
            F<true, true, false, false>, F<true, true, false, true>, F<true, true, true, false>,             \
            F<true, true, true, true>,                                                                       \
    }
// The loops by option bits: leading 8, trailing 4, all 2, folding 1; the
// table-driven byte loops and the vector ones.
static const SplitLoop byteLoops[16] = LOOPS(splitLines);
#if VELK_VECTOR_HASH
static const SplitLoop vectorLoops[16] = LOOPS(splitLinesVector);
static const SplitLoop wideLoops[16] = LOOPS(splitLinesWide);
#endif
#undef LOOPS

#if VELK_VECTOR_HASH
// Whether the processor has SSE4.2 and POPCNT, asked the first time a text
// is split: from what the C library found out as the program started, or
// with one CPUID where it does not tell. (The compiler's own feature test
// would link a constructor that asks a dozen CPUID leaves when any program
// starts; a virtual machine traps each CPUID, at some microseconds a time.)
static bool vectorSupported()
{
#if __has_include(<sys/platform/x86.h>)
    return CPU_FEATURE_ACTIVE(SSE4_2) && CPU_FEATURE_ACTIVE(POPCNT);
#else
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    return (ecx & bit_SSE4_2) != 0 && (ecx & bit_POPCNT) != 0;
#endif
}

// Whether it has the wide form's instructions too (and the system keeps
// their registers): from the C library's findings only.
static bool wideSupported()
{
#if __has_include(<sys/platform/x86.h>)
    return CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW) && CPU_FEATURE_ACTIVE(AVX512VL) &&
           CPU_FEATURE_ACTIVE(AVX512_VBMI2) && CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(AVX2);
#else
    return false;
#endif
}
#endif

// The vector loops where the processor has them; tests turn them off to
// check them against the byte loops.
static const SplitLoop *chooseLoops()
{
#if VELK_VECTOR_HASH
    static const bool supported = vectorSupported();
    static const bool wide = supported && wideSupported();
    if (wide && !splitByteByByte && !splitWithoutWide) return wideLoops;
    if (supported && !splitByteByByte) return vectorLoops;
#endif
    return byteLoops;
}

bool splitByteByByte;
bool splitWithoutWide;

LONG splitTextInto(const CHAR *text, const CHAR *textEnd, LONG first, const LineOptions &o,
                   SplitResult *result)
{
    const UCHAR *p = (const UCHAR *)text, *end = (const UCHAR *)textEnd;
    if (p == end) return first - 1;
    int loop = (o.leading ? 8 : 0) | (o.trailing ? 4 : 0) | (o.all ? 2 : 0) | (o.caseSensitive ? 0 : 1);
    return chooseLoops()[loop](p, end, first, o, result);
}

LONG splitStartsInto(const CHAR *text, const CHAR *textEnd, LONG first, SplitResult *result)
{
    const UCHAR *p = (const UCHAR *)text, *end = (const UCHAR *)textEnd;
    if (p == end) return first - 1;
    return splitLinesBody<false, false, false, false, HASH_BYTES, false>(p, end, first, lineOptions, result);
}

void joinSplitResult(const SplitResult &result)
{
    if (result.longest > longestLine) longestLine = result.longest;
    // A result's entry k is that of boundary k + 1; boundaries the earlier
    // texts' lines already passed keep their (lower) entries.
    for (int k = textWraps; k < result.wraps && textWraps < MAX_TEXT_WRAPS; k++)
        textWrapEntry[textWraps++] = result.wrapEntry[k];
}

LONG splitAndHash(const CHAR *text, const CHAR *textEnd, LONG first)
{
    lineOptions = readLineOptions();
    SplitResult result = {longestLine, 0, {}};
    LONG last = splitTextInto(text, textEnd, first, lineOptions, &result);
    joinSplitResult(result);
    return last;
}

// Line feeds 16 bytes at a time: each compare gives -1 for a line feed,
// subtracted into byte counters, which are summed (psadbw) before any of
// them can pass 255. About a quarter of an instruction a byte.
std::size_t countLineFeeds(const CHAR *text, const CHAR *textEnd)
{
    const UCHAR *p = (const UCHAR *)text, *end = (const UCHAR *)textEnd;
    std::size_t feeds = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(LINE_FEED), zero = _mm_setzero_si128();
    while (end - p >= 64) {
        // 63 rounds of 64 bytes at most: 252 per counter.
        std::size_t rounds = (std::size_t)(end - p) / 64;
        if (rounds > 63) rounds = 63;
        __m128i c0 = zero, c1 = zero;
        for (const UCHAR *stop = p + rounds * 64; p < stop; p += 64) {
            c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)p), lf));
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 16)), lf));
            c0 = _mm_sub_epi8(c0, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 32)), lf));
            c1 = _mm_sub_epi8(c1, _mm_cmpeq_epi8(_mm_loadu_si128((const __m128i *)(p + 48)), lf));
        }
        __m128i sums = _mm_add_epi64(_mm_sad_epu8(c0, zero), _mm_sad_epu8(c1, zero));
        feeds += (std::size_t)_mm_cvtsi128_si32(sums) + (std::size_t)_mm_extract_epi16(sums, 4);
    }
#endif
    for (; p < end; p++) feeds += *p == LINE_FEED;
    return feeds;
}

std::size_t countTextLines(const CHAR *text, const CHAR *textEnd)
{
    const UCHAR *p = (const UCHAR *)text, *end = (const UCHAR *)textEnd;
    if (p == end) return 0;
    return countLineFeeds(text, textEnd) + (end[-1] != LINE_FEED ? 1 : 0);
}
