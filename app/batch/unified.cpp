// The unified diff, written from the line table.
//
// The comparison's in-order blocks are the common lines of the two files:
// they increase in both, so between two of them File A has lines to delete
// and File B lines to insert, which is all a unified diff can say. A change
// is such a pair of ranges, A[a0, a1) and B[b0, b1), between two runs of
// common lines; a hunk is a run of changes whose common lines between them
// are at most twice the context, with up to `context` common lines before
// the first and after the last. The changes are found by one walk over the
// lines, and each hunk's changes are walked twice, once to learn where the
// hunk ends (its header comes first) and once to write it; nothing is
// allocated.
//
// A file whose own last byte was 0x1A keeps that byte out of its text (it is
// the end byte): the patch puts it back, on the last line when that has no
// line feed, else as a line of its own, so that applying the patch gives the
// file's bytes.
#include "app/batch/unified.h"

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"
#include "engine/settings.h"

#include <cstring>

// One file as the patch sees it.
struct PatchFile {
    LONG first;      // its line 1 in the line table
    LONG tableLines; // its lines in the line table
    LONG lines;      // with the line of a lone 0x1A after them, if any
    bool ownEndByte; // its last byte was its own 0x1A
    const UCHAR *endByte;
};

static PatchFile patchFiles[2];

static void describeFile(int side)
{
    PatchFile *file = &patchFiles[side];
    file->first = side == 0 ? 1 : lineCount[0] + 1;
    file->tableLines = lineCount[side];
    file->ownEndByte = endByteInFile[side];
    file->endByte = (const UCHAR *)(side == 0 ? fileTextEndA : fileTextEndB);
    file->lines = file->tableLines;
    if (!file->ownEndByte) return;
    // The 0x1A joins the last line unless that line ends with its LF.
    if (file->tableLines == 0 || file->endByte[-1] == LINE_FEED) file->lines++;
}

// The bytes of line `line` (1-based) of a file, its line feed included.
static void lineRange(const PatchFile *file, LONG line, const UCHAR **begin, const UCHAR **end)
{
    if (line > file->tableLines) { // the lone 0x1A
        *begin = file->endByte;
        *end = file->endByte + 1;
        return;
    }
    LONG entry = file->first + line - 1;
    *begin = lineBytes(entry);
    *end = lineBytesEnd(entry);
    if (line == file->lines && file->ownEndByte) *end += 1;
}

static bool sameBytes(LONG lineA, LONG lineB)
{
    const UCHAR *a, *aEnd, *b, *bEnd;
    lineRange(&patchFiles[0], lineA, &a, &aEnd);
    lineRange(&patchFiles[1], lineB, &b, &bEnd);
    return aEnd - a == bEnd - b && std::memcmp(a, b, (std::size_t)(aEnd - a)) == 0;
}

// File B's line kept with File A's line `lineA` in an in-order block, or 0.
static LONG keptPartner(LONG lineA)
{
    // The lines of a lone 0x1A, the last of each file, go together.
    const PatchFile *fileB = &patchFiles[1];
    if (lineA > patchFiles[0].tableLines) return fileB->lines > fileB->tableLines ? fileB->lines : 0;
    LONG other = partner[lineA];
    if (other == 0 || backSlot[lineA] != SLOT_MATCHED_BACK) return 0;
    return other - lineCount[0];
}

// Whether File A's line a and File B's line b are a common line. Kept
// lines are the same bytes unless the run found equal lines that are not,
// or one of them is a file's last line, which may hold its own end byte.
static bool commonLine(LONG a, LONG b)
{
    if (a > patchFiles[0].lines || b > patchFiles[1].lines || keptPartner(a) != b) return false;
    if (!equalLinesDifferInBytes.load(std::memory_order_relaxed) && a < patchFiles[0].tableLines &&
        b < patchFiles[1].tableLines)
        return true;
    return sameBytes(a, b);
}

struct Change {
    LONG a0, a1; // File A's lines a0..a1-1 are deleted
    LONG b0, b1; // File B's lines b0..b1-1 are inserted
};

// Where the walk stands: the next lines of File A and File B.
struct Walk {
    LONG a, b;
};

// The next change from *walk on; false when only common lines are left.
// The change ends at the next common line: the first kept File A line whose
// partner lies at or after the change's start in File B (a kept pair whose
// bytes differ, or one out of order, is changed lines on both sides).
static bool nextChange(Walk *walk, Change *change)
{
    LONG a = walk->a, b = walk->b;
    while (commonLine(a, b)) {
        a++;
        b++;
    }
    LONG linesA = patchFiles[0].lines, linesB = patchFiles[1].lines;
    if (a > linesA && b > linesB) {
        walk->a = a;
        walk->b = b;
        return false;
    }
    change->a0 = a;
    change->b0 = b;
    change->a1 = linesA + 1;
    change->b1 = linesB + 1;
    for (LONG next = a; next <= linesA; next++) {
        LONG other = keptPartner(next);
        if (other >= b && sameBytes(next, other)) {
            change->a1 = next;
            change->b1 = other;
            break;
        }
    }
    walk->a = change->a1;
    walk->b = change->b1;
    return true;
}

// The patch goes out through a buffer of its own, as the listing does.
#define PATCH_BUFFER_SIZE (1 << 16)

struct PatchBuffer {
    std::FILE *out;
    std::size_t used;
    bool failed;
    char bytes[PATCH_BUFFER_SIZE];
};

static PatchBuffer patchBuffer;

static void flushPatch(PatchBuffer *buffer)
{
    if (buffer->used && !buffer->failed &&
        std::fwrite(buffer->bytes, 1, buffer->used, buffer->out) != buffer->used)
        buffer->failed = true;
    buffer->used = 0;
}

static void putBytes(PatchBuffer *buffer, const void *from, std::size_t length)
{
    if (length > PATCH_BUFFER_SIZE - buffer->used) {
        flushPatch(buffer);
        if (length > PATCH_BUFFER_SIZE) {
            if (!buffer->failed && std::fwrite(from, 1, length, buffer->out) != length) buffer->failed = true;
            return;
        }
    }
    std::memcpy(buffer->bytes + buffer->used, from, length);
    buffer->used += length;
}

static const char noNewline[] = "\n\\ No newline at end of file\n";

// Lines first..end-1 of a file, each after `kind`.
static void putLines(PatchBuffer *buffer, const PatchFile *file, char kind, LONG first, LONG end)
{
    for (LONG line = first; line < end; line++) {
        const UCHAR *begin, *stop;
        lineRange(file, line, &begin, &stop);
        putBytes(buffer, &kind, 1);
        putBytes(buffer, begin, (std::size_t)(stop - begin));
        if (stop == begin || stop[-1] != LINE_FEED) putBytes(buffer, noNewline, sizeof noNewline - 1);
    }
}

// " -l,n" or " +l,n" of a hunk's header: a range of one line is its number
// alone, an empty range is numbered by the line before it.
static void putRange(PatchBuffer *buffer, char sign, LONG start, LONG count)
{
    char text[32];
    int length;
    if (count == 1)
        length = std::snprintf(text, sizeof text, " %c%ld", sign, (long)start);
    else
        length = std::snprintf(text, sizeof text, " %c%ld,%ld", sign, (long)(count == 0 ? start - 1 : start),
                               (long)count);
    putBytes(buffer, text, (std::size_t)length);
}

// One hunk: the changes from `first` to `last` (walk stands after first),
// `lead` common lines before them and `trail` after.
static void putHunk(PatchBuffer *buffer, Walk walk, const Change *first, const Change *last, LONG lead,
                    LONG trail)
{
    LONG startA = first->a0 - lead, startB = first->b0 - lead;
    LONG endA = last->a1 + trail, endB = last->b1 + trail;
    putBytes(buffer, "@@", 2);
    putRange(buffer, '-', startA, endA - startA);
    putRange(buffer, '+', startB, endB - startB);
    putBytes(buffer, " @@\n", 4);
    putLines(buffer, &patchFiles[0], ' ', startA, first->a0);
    Change change = *first;
    for (;;) {
        putLines(buffer, &patchFiles[0], '-', change.a0, change.a1);
        putLines(buffer, &patchFiles[1], '+', change.b0, change.b1);
        if (change.a0 == last->a0) break;
        LONG commonFrom = walk.a;
        nextChange(&walk, &change);
        putLines(buffer, &patchFiles[0], ' ', commonFrom, change.a0);
    }
    putLines(buffer, &patchFiles[0], ' ', last->a1, endA);
}

static LONG smaller(LONG a, LONG b)
{
    return a < b ? a : b;
}

// Every hunk, from the first change (found from `walk` as `change`) on.
static void putHunks(PatchBuffer *buffer, Walk walk, Change change, LONG context)
{
    LONG previousEnd = 1; // File A's line after the last change written
    bool more = true;
    while (more && !buffer->failed) {
        Walk afterFirst = walk;
        Change first = change, last = change;
        LONG gap;
        for (;;) {
            more = nextChange(&walk, &change);
            gap = (more ? change.a0 : patchFiles[0].lines + 1) - last.a1;
            if (!more || gap > 2 * (long long)context) break;
            last = change;
        }
        LONG lead = smaller(context, first.a0 - previousEnd);
        putHunk(buffer, afterFirst, &first, &last, lead, smaller(context, gap));
        previousEnd = last.a1;
    }
}

bool writeQuotedName(std::FILE *out, const char *name)
{
    bool quote = false;
    for (const UCHAR *byte = (const UCHAR *)name; *byte; byte++)
        if (*byte <= ' ' || *byte == '"' || *byte == '\\' || *byte >= 0x80) quote = true;
    if (!quote) return std::fputs(name, out) >= 0;
    if (std::fputc('"', out) == EOF) return false;
    static const char escaped[] = "\a\b\t\n\v\f\r\"\\", letters[] = "abtnvfr\"\\";
    for (const UCHAR *byte = (const UCHAR *)name; *byte; byte++) {
        const char *special = *byte ? std::strchr(escaped, *byte) : nullptr;
        int written;
        if (special)
            written = std::fprintf(out, "\\%c", letters[special - escaped]);
        else if (*byte < ' ' || *byte >= 0x80)
            written = std::fprintf(out, "\\%03o", *byte);
        else
            written = std::fputc(*byte, out) == EOF ? -1 : 1;
        if (written < 0) return false;
    }
    return std::fputc('"', out) != EOF;
}

void formatHeaderTime(const timespec *time, char *buffer, std::size_t size)
{
    struct tm local;
    time_t seconds = time->tv_sec;
    if (!localtime_r(&seconds, &local)) {
        std::snprintf(buffer, size, "%lld.%09ld", (long long)seconds, (long)time->tv_nsec);
        return;
    }
    char date[64], zone[16];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    std::snprintf(buffer, size, "%s.%09ld %s", date, (long)time->tv_nsec, zone);
}

static bool writeHeader(std::FILE *out, const char *lead, const UnifiedHeader *header)
{
    if (std::fputs(lead, out) < 0) return false;
    if (header->label) return std::fprintf(out, "%s\n", header->label) >= 0;
    char time[96];
    formatHeaderTime(&header->time, time, sizeof time);
    return writeQuotedName(out, header->name) && std::fprintf(out, "\t%s\n", time) >= 0;
}

bool writeUnifiedDiff(std::FILE *out, const char *leadWords, const UnifiedHeader *headers, LONG context,
                      bool *differ)
{
    describeFile(0);
    describeFile(1);
    Walk walk = {1, 1};
    Change change;
    *differ = nextChange(&walk, &change);
    if (!*differ) return true;
    if (leadWords && headers &&
        (std::fprintf(out, "%s ", leadWords) < 0 || !writeQuotedName(out, headers[0].name) ||
         std::fputc(' ', out) == EOF || !writeQuotedName(out, headers[1].name) ||
         std::fputc('\n', out) == EOF))
        return false;
    if (headers && (!writeHeader(out, "--- ", &headers[0]) || !writeHeader(out, "+++ ", &headers[1])))
        return false;
    PatchBuffer *buffer = &patchBuffer;
    buffer->out = out;
    buffer->used = 0;
    buffer->failed = false;
    putHunks(buffer, walk, change, context < 0 ? 0 : context);
    flushPatch(buffer);
    return !buffer->failed;
}
