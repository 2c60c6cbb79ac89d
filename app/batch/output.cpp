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
#include "engine/linetable.h"
#include "engine/settings.h"

#include <cstring>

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
// copies and no library call.
#define LISTING_BUFFER_SIZE (1 << 16)

struct ListingBuffer {
    std::FILE *out;
    std::size_t used;
    bool failed;
    char bytes[LISTING_BUFFER_SIZE];
};

static void flushListing(ListingBuffer *buffer)
{
    if (buffer->used && !buffer->failed &&
        std::fwrite(buffer->bytes, 1, buffer->used, buffer->out) != buffer->used)
        buffer->failed = true;
    buffer->used = 0;
}

// Appends length bytes; a run longer than the whole buffer goes out by
// itself.
static void putBytes(ListingBuffer *buffer, const void *from, std::size_t length)
{
    if (length > LISTING_BUFFER_SIZE - buffer->used) {
        flushListing(buffer);
        if (length > LISTING_BUFFER_SIZE) {
            if (!buffer->failed && std::fwrite(from, 1, length, buffer->out) != length) buffer->failed = true;
            return;
        }
    }
    std::memcpy(buffer->bytes + buffer->used, from, length);
    buffer->used += length;
}

// The width of the number columns: five, or the digits of the largest line
// number where it has more.
static int numberWidth()
{
    LONG largest = lineCount[0] > lineCount[1] ? lineCount[0] : lineCount[1];
    int digits = 1;
    for (; largest >= 10; largest /= 10) digits++;
    return digits > 5 ? digits : 5;
}

// A number right-aligned in a column of `width`, or "-" when there is none.
static char *putNumber(char *out, LONG number, int width)
{
    char *end = out + width;
    std::memset(out, ' ', (std::size_t)width);
    if (number <= 0) {
        end[-1] = '-';
        return end;
    }
    for (char *digit = end; number > 0 && digit > out; number /= 10) *--digit = (char)('0' + number % 10);
    return end;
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

// The line's visible text: up to its first carriage return, its line feed
// or its end, each tab as tabBlanks blanks.
static void putText(ListingBuffer *buffer, const UCHAR *text, const UCHAR *end, std::size_t tabBlanks)
{
    for (;;) {
        const UCHAR *run = text;
        while (text < end && *text != CARRIAGE_RETURN && *text != LINE_FEED && *text != '\t') text++;
        putBytes(buffer, run, (std::size_t)(text - run));
        if (text == end || *text != '\t') return;
        if (tabBlanks) putBytes(buffer, blanks, tabBlanks);
        text++;
    }
}

bool writeListing(std::FILE *out, const ListingStyle *style)
{
    static ListingBuffer buffer;
    buffer.out = out;
    buffer.used = 0;
    buffer.failed = false;
    std::size_t separatorLength = std::strlen(style->separator);
    std::size_t tabBlanks = style->tabWidth <= 0              ? 0
                            : style->tabWidth > MAX_TAB_WIDTH ? MAX_TAB_WIDTH
                                                              : (std::size_t)style->tabWidth;
    int width = numberWidth();
    for (LONG entry = compositeNext[0]; entry != 0 && !buffer.failed; entry = compositeNext[entry]) {
        LONG numberA, numberB;
        char prefix[128];
        char *end = prefix;
        if (style->colour)
            end +=
                formatAnsiColours(style->slotColour[foreSlot[entry] % COLOUR_SLOTS],
                                  style->slotColour[backSlot[entry] % COLOUR_SLOTS], style->ansiDepth, end);
        *end++ = classifyEntry(entry, &numberA, &numberB);
        *end++ = ' ';
        end = putNumber(end, numberA, width);
        *end++ = ' ';
        end = putNumber(end, numberB, width);
        *end++ = ' ';
        putBytes(&buffer, prefix, (std::size_t)(end - prefix));
        putBytes(&buffer, style->separator, separatorLength);
        putText(&buffer, lineBytes(entry), lineBytesEnd(entry), tabBlanks);
        if (style->colour) putBytes(&buffer, "\033[0m", 4);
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
    LONG first = firstLineOf(side);
    for (LONG line = first; line < first + lineCount[side]; line++) {
        const UCHAR *start = lineBytes(line);
        if (std::memchr(start, 0, (std::size_t)(lineBytesEnd(line) - start))) return true;
    }
    return false;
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
