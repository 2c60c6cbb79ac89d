// The composite and the listing, written from the line table.
//
// Both walk the CompositeList from compositeNext[0]. The composite copies
// every line's bytes unchanged; lines that lie one after the other in the
// file text (a kept block, a run of unmatched lines) go out in one write. A
// line without its own LF gets one written after it when another line
// follows, so it is never joined to that line; the last line keeps none.
// The listing formats one line per entry for people and scripts alike: the
// columns before the separator have a fixed width.
#include "app/batch/output.h"

#include "app/batch/colours.h"
#include "app/batch/worddiff.h"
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

// A number right-aligned in a column of five, or "-" when there is none.
// Line numbers stay below 65536, so five columns always hold them.
static char *putNumber(char *out, LONG number)
{
    char *end = out + 5;
    std::memset(out, ' ', 5);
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
// or its end, each tab as tabWidth blanks.
static bool writeText(std::FILE *out, const UCHAR *text, const UCHAR *end, LONG tabWidth)
{
    std::size_t tabBlanks = tabWidth <= 0              ? 0
                            : tabWidth > MAX_TAB_WIDTH ? MAX_TAB_WIDTH
                                                       : (std::size_t)tabWidth;
    for (;;) {
        const UCHAR *run = text;
        while (text < end && *text != CARRIAGE_RETURN && *text != LINE_FEED && *text != '\t') text++;
        std::size_t length = (std::size_t)(text - run);
        if (length && std::fwrite(run, 1, length, out) != length) return false;
        if (text == end || *text != '\t') return true;
        if (tabBlanks && std::fwrite(blanks, 1, tabBlanks, out) != tabBlanks) return false;
        text++;
    }
}

bool writeListing(std::FILE *out, const ListingStyle *style)
{
    std::size_t separatorLength = std::strlen(style->separator);
    for (LONG entry = compositeNext[0]; entry != 0; entry = compositeNext[entry]) {
        LONG numberA, numberB;
        char prefix[96];
        char *end = prefix;
        if (style->colour)
            end +=
                formatAnsiColours(style->slotColour[foreSlot[entry] % COLOUR_SLOTS],
                                  style->slotColour[backSlot[entry] % COLOUR_SLOTS], style->ansiDepth, end);
        *end++ = classifyEntry(entry, &numberA, &numberB);
        *end++ = ' ';
        end = putNumber(end, numberA);
        *end++ = ' ';
        end = putNumber(end, numberB);
        *end++ = ' ';
        std::size_t length = (std::size_t)(end - prefix);
        if (std::fwrite(prefix, 1, length, out) != length ||
            std::fwrite(style->separator, 1, separatorLength, out) != separatorLength ||
            !(style->wordDiff ? writeMarkedText(out, entry, style->tabWidth, writeText)
                              : writeText(out, textOf(entry), entryEnd(entry), style->tabWidth)))
            return false;
        if (style->colour && std::fputs("\033[0m", out) == EOF) return false;
        if (std::fputc('\n', out) == EOF) return false;
    }
    return true;
}
