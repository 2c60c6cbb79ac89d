// The composite and the listing, written from the line table.
//
// Both walk the CompositeList from compositeNext[0]. The composite copies
// every line's bytes unchanged; lines that lie one after the other in the
// file text (a kept block, a run of unmatched lines) go out in one write. A
// line without its own LF gets one written after it when another line
// follows, so it is never joined to that line; the last line keeps none.
// The listing formats one line per entry for people and scripts alike: the
// columns before the separator have a fixed width, five digits or as many
// as the largest line number has.
#include "app/batch/output.h"

#include "app/batch/colours.h"
#include "app/batch/options.h"
#include "app/batch/worddiff.h"
#include "engine/inline.h"
#include "engine/load.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/tablememory.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <langinfo.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static const UCHAR *textOf(LONG entry)
{
    return lineBytes(entry);
}

static const UCHAR *entryEnd(LONG entry)
{
    return lineBytesEnd(entry);
}

bool filesCompareEqual()
{
    LONG countA = lineCount[0];
    if (countA != lineCount[1]) return false;
    for (LONG line = 1; line <= countA; line++)
        if (partner[line] != countA + line) return false;
    return true;
}

static bool writeBytes(std::FILE *out, const UCHAR *from, const UCHAR *to)
{
    std::size_t length = (std::size_t)(to - from);
    return length == 0 || std::fwrite(from, 1, length, out) == length;
}

static bool endsWithLineFeed(const UCHAR *from, const UCHAR *to)
{
    return to > from && to[-1] == LINE_FEED;
}

bool writeComposite(std::FILE *out)
{
    const UCHAR *pending = nullptr; // bytes not yet written
    const UCHAR *pendingEnd = nullptr;
    for (LONG entry = compositeNext[0]; entry != 0; entry = compositeNext[entry]) {
        const UCHAR *start = textOf(entry);
        const UCHAR *end = entryEnd(entry);
        // A run grows only over lines that end with their own LF, so the
        // LF a line without one needs below is never lost inside a run.
        bool runEndsWithLineFeed = endsWithLineFeed(pending, pendingEnd);
        if (pending && start == pendingEnd && runEndsWithLineFeed) {
            pendingEnd = end;
            continue;
        }
        if (pending && !writeBytes(out, pending, pendingEnd)) return false;
        // A line without its own LF (the last line of a file or of a paste)
        // is never joined to the line after it.
        if (pending && !runEndsWithLineFeed && std::fputc(LINE_FEED, out) == EOF) return false;
        pending = start;
        pendingEnd = end;
    }
    return !pending || writeBytes(out, pending, pendingEnd);
}

// The kind letter of a composite entry and its numbers in File A and File B
// (0 for none).
static char classifyEntry(LONG entry, LONG *numberA, LONG *numberB)
{
    LONG countA = lineCount[0];
    *numberA = 0;
    *numberB = 0;
    if (entry > totalLines) return ' '; // a pasted line: no file, no number
    if (entry <= countA) {
        *numberA = entry;
        if (partner[entry] == 0) return LISTING_A_ONLY;
        if (backSlot[entry] == SLOT_MATCHED_BACK) {
            *numberB = partner[entry] - countA;
            return LISTING_KEPT;
        }
        return LISTING_MOVED_A;
    }
    *numberB = entry - countA;
    return partner[entry] == 0 ? LISTING_B_ONLY : LISTING_MOVED_B;
}

// The listing goes out through a buffer of its own: each line is formatted
// into it and it is written whenever it fills, so that a line costs a few
// copies and no library call. A stream with a file descriptor is given the
// buffer's bytes with write() directly (once what the stream holds has
// gone out): through the stream they would be copied once more into its
// own buffer, whose pages a short run would have to fault in.
//
// The buffer is the hash table's memory, which the comparison is done with
// by now and whose pages it has already touched: a buffer of fresh pages
// costs a fault for every 4 KB, a good part of a small run's listing. Where
// that memory cannot be had, a buffer of its own serves.
#define LISTING_BUFFER_SIZE  ((std::size_t)1 << 16)
// A larger buffer, where its memory is there already (the hash table's) or
// the listing is long: into a pipe that is being read, each write waits
// its turn at the pipe with the reader's reads, and fewer of them take
// less time (a listing of 1.9 MB: 0.91 of the time with 64 KB writes).
#define LISTING_BUFFER_LARGE ((std::size_t)1 << 18)
#define LONG_LISTING_TEXT    ((std::size_t)1 << 20)

struct ListingBuffer {
    std::FILE *out;
    int descriptor; // out's, or -1: written through the stream
    std::size_t used;
    bool failed;
    char *bytes;      // `size` bytes
    std::size_t size; // LISTING_BUFFER_SIZE or LISTING_BUFFER_LARGE
};

// Writes `length` bytes to the buffer's output; false on a write error
// (errno says which).
static bool writeOut(ListingBuffer *buffer, const void *from, std::size_t length)
{
    if (buffer->descriptor < 0) return std::fwrite(from, 1, length, buffer->out) == length;
    const char *next = (const char *)from;
    while (length > 0) {
        ssize_t written = write(buffer->descriptor, next, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        length -= (std::size_t)written;
    }
    return true;
}

static void flushListing(ListingBuffer *buffer)
{
    if (buffer->used && !buffer->failed && !writeOut(buffer, buffer->bytes, buffer->used))
        buffer->failed = true;
    buffer->used = 0;
}

// Appends length bytes; a run longer than the whole buffer goes out by
// itself.
static void putBytes(ListingBuffer *buffer, const void *from, std::size_t length)
{
    if (length > buffer->size - buffer->used) {
        flushListing(buffer);
        if (length > buffer->size) {
            if (!buffer->failed && !writeOut(buffer, from, length)) buffer->failed = true;
            return;
        }
    }
    std::memcpy(buffer->bytes + buffer->used, from, length);
    buffer->used += length;
}

// The width of the number columns: five, or the digits of the largest line
// number where it has more.
static int numberWidth(LONG largest)
{
    int digits = 1;
    for (; largest >= 10; largest /= 10) digits++;
    return digits > 5 ? digits : 5;
}

// "00" to "99", for writing numbers two digits at a time.
static const char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// A number right-aligned in a column of `width`, or "-" when there is none.
static char *putNumber(char *out, LONG number, int width)
{
    char *end = out + width;
    char *digit = end;
    if (number <= 0) {
        *--digit = '-';
    } else {
        for (; number >= 100; number /= 100) {
            digit -= 2;
            std::memcpy(digit, digitPairs + 2 * (number % 100), 2);
        }
        if (number >= 10) {
            digit -= 2;
            std::memcpy(digit, digitPairs + 2 * number, 2);
        } else {
            *--digit = (char)('0' + number);
        }
    }
    while (digit > out) *--digit = ' ';
    return end;
}

// A number of up to five digits right-aligned in a column of five, or "-":
// the digits are made without a loop and the leading zeros turned into
// blanks with a mask, so that nothing branches on how long the number is.
// Writes 8 bytes (the column and three more, which the next bytes of the
// line overwrite).
static char *putFiveDigits(char *out, LONG number)
{
    if (std::endian::native != std::endian::little) return putNumber(out, number, 5);
    if (number <= 0) {
        std::memcpy(out, "    -   ", 8);
        return out + 5;
    }
    // Built in a register: bytes stored one by one and read back as a word
    // would wait on the stores.
    ULONG n = (ULONG)number, high = n / 10000, rest = n % 10000;
    std::uint16_t upper, lower;
    std::memcpy(&upper, digitPairs + 2 * (rest / 100), 2);
    std::memcpy(&lower, digitPairs + 2 * (rest % 100), 2);
    std::uint64_t word = (std::uint64_t)('0' + high) | (std::uint64_t)upper << 8 |
                         (std::uint64_t)lower << 24 | 0x2020200000000000ull;
    int zeros = (n < 10) + (n < 100) + (n < 1000) + (n < 10000);
    std::uint64_t blanksMask = ((std::uint64_t)1 << (8 * zeros)) - 1;
    word = (word & ~blanksMask) | (0x2020202020202020ull & blanksMask);
    std::memcpy(out, &word, 8);
    return out + 5;
}

#define MAX_TAB_WIDTH 511

static const char blanks[MAX_TAB_WIDTH + 1] =
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                                "
    "                                                               ";

// The bytes at which the visible text of a line stops or a tab is expanded.
static bool isSpecial(UCHAR byte)
{
    return byte == CARRIAGE_RETURN || byte == LINE_FEED || byte == '\t';
}

// The first carriage return, line feed or tab from text on, or end. Eight
// bytes are looked at together while none of them is below 0x0E, as the
// three are: a word w holds such a byte exactly when
// (w - 0x0E..0E) & ~w & 0x80..80 is not 0.
static const UCHAR *findSpecial(const UCHAR *text, const UCHAR *end)
{
    while (end - text >= 8) {
        std::uint64_t word;
        std::memcpy(&word, text, sizeof word);
        std::uint64_t low = (word - 0x0E0E0E0E0E0E0E0Eull) & ~word & 0x8080808080808080ull;
        if (low == 0) {
            text += 8;
            continue;
        }
        // The lowest marked byte is the first below 0x0E (a borrow can only
        // mark bytes after it); it is one of the three, or another control
        // byte to pass over.
        int bit = std::endian::native == std::endian::little ? std::countr_zero(low) : std::countl_zero(low);
        text += bit / 8;
        if (isSpecial(*text)) return text;
        text++;
    }
    while (text < end && !isSpecial(*text)) text++;
    return text;
}

// The end of the bytes that may be read 16 at a time past a line's end:
// the text in use, of which every line is a part.
static const UCHAR *readableEnd;

#if defined(__SSE2__)
// Copies the line's visible text 16 bytes at a time, each step stored whole
// and the buffer's mark moved past the bytes that belong: while the loads
// stay inside the text and the stores inside the buffer. Returns where it
// stopped: `end` when the visible text is all out, or where putText's
// byte-sized steps go on.
static inline unsigned specialBytes(__m128i v)
{
    __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(LINE_FEED)), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8(CARRIAGE_RETURN)));
    return (unsigned)_mm_movemask_epi8(special);
}

static const UCHAR *putTextInSteps(ListingBuffer *buffer, const UCHAR *text, const UCHAR *end,
                                   std::size_t tabBlanks)
{
    const __m128i lineFeed = _mm_set1_epi8(LINE_FEED), carriageReturn = _mm_set1_epi8(CARRIAGE_RETURN),
                  tab = _mm_set1_epi8('\t');
    char *out = buffer->bytes + buffer->used;
    char *const last = buffer->bytes + buffer->size - 16; // the last place a step may store at
    // Most lines have at most 64 bytes: four steps taken whatever the
    // line's length, so that only its first special byte decides.
    std::size_t length = (std::size_t)(end - text);
    if (length <= 64 && readableEnd - text >= 64 && out + 48 <= last) {
        __m128i v0 = _mm_loadu_si128((const __m128i *)text),
                v1 = _mm_loadu_si128((const __m128i *)(text + 16)),
                v2 = _mm_loadu_si128((const __m128i *)(text + 32)),
                v3 = _mm_loadu_si128((const __m128i *)(text + 48));
        _mm_storeu_si128((__m128i *)out, v0);
        _mm_storeu_si128((__m128i *)(out + 16), v1);
        _mm_storeu_si128((__m128i *)(out + 32), v2);
        _mm_storeu_si128((__m128i *)(out + 48), v3);
        std::uint64_t mask = (std::uint64_t)specialBytes(v0) | (std::uint64_t)specialBytes(v1) << 16 |
                             (std::uint64_t)specialBytes(v2) << 32 | (std::uint64_t)specialBytes(v3) << 48;
        if (length < 64) mask &= ((std::uint64_t)1 << length) - 1;
        std::size_t run = mask != 0 ? (std::size_t)__builtin_ctzll(mask) : length;
        out += run;
        text += run;
        if (run == length || *text != '\t') { // the line or its visible text ends
            buffer->used = (std::size_t)(out - buffer->bytes);
            return end;
        }
    }
    while (text < end && readableEnd - text >= 16 && out <= last) {
        __m128i v = _mm_loadu_si128((const __m128i *)text);
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lineFeed), _mm_cmpeq_epi8(v, tab)),
                                       _mm_cmpeq_epi8(v, carriageReturn));
        unsigned mask = (unsigned)_mm_movemask_epi8(special);
        _mm_storeu_si128((__m128i *)out, v);
        std::size_t left = (std::size_t)(end - text);
        std::size_t run = mask != 0 ? (std::size_t)__builtin_ctz(mask) : 16;
        if (run >= left) { // the line ends first
            out += left;
            text = end;
            break;
        }
        out += run;
        text += run;
        if (run == 16) continue;
        if (*text != '\t') { // a carriage return or the line feed: the visible text ends
            text = end;
            break;
        }
        if ((std::size_t)(buffer->bytes + buffer->size - out) < tabBlanks) break; // putText's turn
        std::memcpy(out, blanks, tabBlanks);
        out += tabBlanks;
        text++;
    }
    buffer->used = (std::size_t)(out - buffer->bytes);
    return text;
}
#endif

// The line's visible text: up to its first carriage return, its line feed
// or its end, each tab as tabBlanks blanks.
static void putText(ListingBuffer *buffer, const UCHAR *text, const UCHAR *end, std::size_t tabBlanks)
{
#if defined(__SSE2__)
    text = putTextInSteps(buffer, text, end, tabBlanks);
    if (text == end) return;
#endif
    for (;;) {
        const UCHAR *run = text;
        text = findSpecial(text, end);
        putBytes(buffer, run, (std::size_t)(text - run));
        if (text == end || *text != '\t') return;
        if (tabBlanks) putBytes(buffer, blanks, tabBlanks);
        text++;
    }
}

// Room for the widest prefix: colours (at most 40 bytes), the kind and two
// numbers of up to 11 digits, the blanks, and a separator of up to 16 bytes.
#define PREFIX_ROOM 128

// The listing's text of a line with its changed runs marked
// (--word-diff), through putText and putBytes.
struct MarkedTextPut {
    ListingBuffer *buffer;
    std::size_t tabBlanks;
};

static void putMarkedPart(void *context, const UCHAR *text, const UCHAR *end)
{
    MarkedTextPut *put = (MarkedTextPut *)context;
    putText(put->buffer, text, end, put->tabBlanks);
}

static void putMark(void *context, const char *mark, std::size_t length)
{
    putBytes(((MarkedTextPut *)context)->buffer, mark, length);
}

// A listing's buffer, empty, for `out`: the table's scratch memory when
// `scratch` and it has enough committed, else a buffer of its own; the
// large size where that memory has room for it or the texts are long.
static void startListing(ListingBuffer *buffer, std::FILE *out, bool scratch)
{
    static char ownBytes[LISTING_BUFFER_LARGE];
    std::size_t committed = scratch ? tableArrayCommitted(ARRAY_HASH_BUCKET) : 0;
    buffer->size = committed >= LISTING_BUFFER_LARGE || textUsed >= LONG_LISTING_TEXT ? LISTING_BUFFER_LARGE
                                                                                      : LISTING_BUFFER_SIZE;
    buffer->bytes =
        committed >= buffer->size ? (char *)borrowArray(ARRAY_HASH_BUCKET, buffer->size) : nullptr;
    if (buffer->bytes == nullptr) buffer->bytes = ownBytes;
    buffer->out = out;
    buffer->descriptor = std::fflush(out) == 0 ? fileno(out) : -1;
    buffer->used = 0;
    buffer->failed = false;
    readableEnd = (const UCHAR *)fileText + textUsed;
}

// Blanks a tab expands to under the style.
static std::size_t tabBlanksOf(const ListingStyle *style)
{
    return style->tabWidth <= 0              ? 0
           : style->tabWidth > MAX_TAB_WIDTH ? MAX_TAB_WIDTH
                                             : (std::size_t)style->tabWidth;
}

// Puts a listing line's kind, numbers and separator at `end` (PREFIX_ROOM
// bytes of room); returns where they stop.
static char *putPrefix(char *end, char kind, LONG numberA, LONG numberB, int width, const char *separator,
                       std::size_t separatorLength)
{
    *end++ = kind;
    *end++ = ' ';
    if (width == 5) {
        end = putFiveDigits(end, numberA);
        *end++ = ' ';
        end = putFiveDigits(end, numberB);
    } else {
        end = putNumber(end, numberA, width);
        *end++ = ' ';
        end = putNumber(end, numberB, width);
    }
    *end++ = ' ';
    std::memcpy(end, separator, separatorLength);
    return end + separatorLength;
}

bool writeListing(std::FILE *out, const ListingStyle *style)
{
    ListingBuffer buffer;
    startListing(&buffer, out, true);
    std::size_t separatorLength = std::strlen(style->separator);
    if (separatorLength > 16) separatorLength = 16;
    std::size_t tabBlanks = tabBlanksOf(style);
    int width = numberWidth(lineCount[0] > lineCount[1] ? lineCount[0] : lineCount[1]);
    for (LONG entry = compositeNext[0]; entry != 0 && !buffer.failed; entry = compositeNext[entry]) {
        if (buffer.size - buffer.used < PREFIX_ROOM) flushListing(&buffer);
        LONG numberA, numberB;
        char *start = buffer.bytes + buffer.used;
        char *end = start;
        if (style->colour)
            end +=
                formatAnsiColours(style->slotColour[foreSlot[entry] % COLOUR_SLOTS],
                                  style->slotColour[backSlot[entry] % COLOUR_SLOTS], style->ansiDepth, end);
        char kind = classifyEntry(entry, &numberA, &numberB);
        end = putPrefix(end, kind, numberA, numberB, width, style->separator, separatorLength);
        buffer.used = (std::size_t)(end - buffer.bytes);
        if (style->wordDiff) {
            MarkedTextPut put = {&buffer, tabBlanks};
            putMarkedText(&put, entry, putMarkedPart, putMark);
        } else {
            putText(&buffer, lineBytes(entry), lineBytesEnd(entry), tabBlanks);
        }
        if (style->colour)
            putBytes(&buffer, "\033[0m\n", 5);
        else
            putBytes(&buffer, "\n", 1);
    }
    flushListing(&buffer);
    return !buffer.failed;
}

// The lines of one file: File A's are 1..lineCount[0], File B's follow.
static LONG firstLineOf(int side)
{
    return side == 0 ? 1 : lineCount[0] + 1;
}

bool fileHasNulByte(int side)
{
    // A file's lines lie one after the other in its text.
    if (lineCount[side] == 0) return false;
    LONG first = firstLineOf(side);
    const UCHAR *start = lineBytes(first);
    return std::memchr(start, 0, (std::size_t)(lineBytesEnd(first + lineCount[side] - 1) - start)) != nullptr;
}

bool filesHaveSameBytes()
{
    if (lineCount[0] != lineCount[1]) return false;
    LONG firstB = firstLineOf(1);
    for (LONG line = 0; line < lineCount[0]; line++) {
        const UCHAR *a = lineBytes(1 + line), *b = lineBytes(firstB + line);
        std::size_t length = (std::size_t)(lineBytesEnd(1 + line) - a);
        if ((std::size_t)(lineBytesEnd(firstB + line) - b) != length || std::memcmp(a, b, length) != 0)
            return false;
    }
    return true;
}

// Whether the listing is coloured: always, never, or (auto) when standard
// output is a terminal that takes colours and the user has not asked for
// none with NO_COLOR.
static bool listingInColour(USHORT when)
{
    if (when == BATCH_COLOUR_ALWAYS) return true;
    if (when == BATCH_COLOUR_NEVER) return false;
    if (!isatty(STDOUT_FILENO)) return false;
    const char *noColour = std::getenv("NO_COLOR");
    if (noColour && noColour[0]) return false;
    const char *term = std::getenv("TERM");
    return term && term[0] && std::strcmp(term, "dumb") != 0;
}

// The separator byte of the views is drawn as U+2502 where the locale
// encodes it, as '|' elsewhere.
static const char *listingSeparator()
{
    const char *codeset = nl_langinfo(CODESET);
    return std::strcmp(codeset, "UTF-8") == 0 ? "\u2502" : "|";
}

bool writeListingAsAsked(std::FILE *out, USHORT colourWhen, bool wordDiff)
{
    ListingStyle style;
    style.separator = listingSeparator();
    style.tabWidth = settings.tabWidth;
    style.colour = listingInColour(colourWhen);
    style.ansiDepth = chooseAnsiDepth(std::getenv("COLORTERM"));
    LONG painted[COLOUR_SLOTS]; // a colour none of the sixteen shows as its slot's default
    for (int slot = 0; slot < COLOUR_SLOTS; slot++) painted[slot] = slotColour(slot);
    style.slotColour = painted;
    style.wordDiff = wordDiff;
    // Only the marks of changed runs read the changed pairs; forgetting
    // them touches their pages (some 64 KB).
    if (wordDiff) forgetChangedPairs();
    return writeListing(out, &style);
}

bool listingNeedsTable(USHORT colourWhen, bool wordDiff)
{
    return wordDiff || listingInColour(colourWhen);
}

bool writeSameFilesListing(std::FILE *out)
{
    ListingBuffer buffer;
    startListing(&buffer, out, false);
    const char *separator = listingSeparator();
    std::size_t separatorLength = std::strlen(separator);
    ListingStyle style = {};
    style.tabWidth = settings.tabWidth;
    std::size_t tabBlanks = tabBlanksOf(&style);
    const UCHAR *text = (const UCHAR *)fileText, *end = (const UCHAR *)fileTextEndA;
    int width = numberWidth((LONG)countTextLines(fileText, fileTextEndA));
    for (LONG line = 1; text < end && !buffer.failed; line++) {
        const UCHAR *lineFeed = (const UCHAR *)std::memchr(text, LINE_FEED, (std::size_t)(end - text));
        const UCHAR *lineEnd = lineFeed != nullptr ? lineFeed + 1 : end;
        if (buffer.size - buffer.used < PREFIX_ROOM) flushListing(&buffer);
        char *prefixEnd = putPrefix(buffer.bytes + buffer.used, LISTING_KEPT, line, line, width, separator,
                                    separatorLength);
        buffer.used = (std::size_t)(prefixEnd - buffer.bytes);
        putText(&buffer, text, lineEnd, tabBlanks);
        putBytes(&buffer, "\n", 1);
        text = lineEnd;
    }
    flushListing(&buffer);
    return !buffer.failed;
}
