// The comparison worker and one comparison run.
//
// A run at STAGE_LOAD completes File B's name and loads both files; at
// STAGE_MATCH and above it splits, hashes and matches the lines (and, with
// "Match repeated lines", the repeated lines inside the gaps between
// in-order blocks) and colours the blocks; every run orders the composite. Between steps the run looks
// at compareEvent and gives up when a newer request was posted; the
// ordering itself is never interrupted. A run that did not complete is
// remembered, so the next one redoes at least its stage.
#include <cstring>

#include "engine/columns.h"
#include "engine/gapmatch.h"
#include "engine/linetext.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/match.h"
#include "engine/partedtable.h"
#include "engine/message.h"
#include "engine/pastedtext.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/source.h"
#include "engine/tablememory.h"
#include "engine/together.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

// What the held tables are fit for: text fully loaded, lines fully matched.
// A run that fails or is abandoned half-way leaves tables that a later run
// at a lower stage must not build on.
static bool textLoaded, linesMatched;

void (*compareCheckHook)();
void (*compareRequestHook)();

// The worker reads the request number after it has reset compareEvent, so
// the request a run answers may be one whose post is still to come: that
// late post must neither abandon the run nor start the same request again.
ULONG compareRunRequest;

BOOL newerRequest()
{
    if (compareCheckHook != nullptr) compareCheckHook();
    if (compareEvent == 0 || DosWaitEventSem(compareEvent, SEM_IMMEDIATE_RETURN) != NO_ERROR) return FALSE;
    // Posted: a newer request exists unless the post is the late one of the
    // request this run answers. The window counts a request before it posts
    // it, so a count that has not moved means no newer request was posted.
    return compareRequest.load() != compareRunRequest || compareStage.load() >= STAGE_QUIT;
}

// The tables' memory is kept for the next run (engine/tablememory.h):
// releasing a table forgets its address.
static void release(void *pointer)
{
    *(PVOID *)pointer = nullptr;
}

void releaseTables(USHORT stage)
{
    // Every run drops the pasted lines: ordering rebuilds the composite from
    // File A and File B alone. Their entries, marks and text go with them, so
    // that markedCount counts only what is there.
    releasePastedText();
    if (stage >= STAGE_LOAD) {
        release(&fileText);
        releaseLoadedText();
        fileTextB = fileTextEndA = fileTextEndB = nullptr;
        textLoaded = false;
    }
    if (stage == STAGE_ORDER && linesMatched) {
        entryCount = totalLines + 1;
        markedCount = 0;
        for (LONG line = 1; line <= totalLines; line++)
            if (markFlag[line] != 0) markedCount++;
    }
    if (stage >= STAGE_MATCH) {
        linesMatched = false;
        release(&lineStart);
        release(&partner);
        release(&compositePrev);
        release(&compositeNext);
        release(&foreSlot);
        release(&backSlot);
        release(&markFlag);
    }
    // The texts kept from pipes and standard input end with the worker.
    if (stage >= STAGE_QUIT) keepSourcesOf(nullptr, nullptr);
    // The scratch arrays never outlive a run; released here too for safety.
    release(&lineHash);
    release(&hashBucket);
    if (stage >= STAGE_QUIT) releaseTableMemory();
}

BOOL completeFileBName(PSZ nameB, ULONG sizeB, PCSZ nameA)
{
    size_t lengthB = std::strlen(nameB);
    if (lengthB == 0 || nameB[lengthB - 1] != '/') return TRUE;
    // '/' is one byte that never occurs inside a multibyte character of the
    // locale encodings Linux uses (UTF-8 among them), so a byte search is exact.
    const char *slash = std::strrchr(nameA, '/');
    const char *component = slash != nullptr ? slash + 1 : nameA;
    size_t lengthC = std::strlen(component);
    if (lengthB + lengthC + 1 > sizeB) {
        setMessage(IDS_NAME_TOO_LONG, nameB); // cut to fit messageText
        return FALSE;
    }
    std::memcpy(nameB + lengthB, component, lengthC + 1);
    return TRUE;
}

// The per-line tables of a run whose lines are counted. lineStart and
// lineHash hold the lines (and lineStart the offset after them); the rest
// follow the split.
// With `inParts`, the pieces of the split fill them on their threads,
// which take their pages as they go.
static BOOL takeLineArrays(bool withHashes, bool inParts)
{
    std::size_t entries = (std::size_t)totalLines + 1;
    if (!reserveTable(entries + 1)) return FALSE;
    lineStart = (ULONG *)takeArray(ARRAY_LINE_START, (entries + 1) * sizeof *lineStart, false, inParts);
    if (lineStart == nullptr) return FALSE;
    lineStart[0] = 0;
    if (!withHashes) return TRUE;
    lineHash = (ULONG *)takeArray(ARRAY_LINE_HASH, entries * sizeof *lineHash, false, inParts);
    if (lineHash == nullptr) return FALSE;
    lineHash[0] = 0;
    return TRUE;
}

static PVOID takeEntries(int array, std::size_t elementSize, bool inParts = false)
{
    return takeArray(array, (std::size_t)entryCount * elementSize, true, inParts);
}

// The tables that matching fills. The composite's own arrays come after
// the hash table and the hashes are given back, so that a run's memory at
// its peak holds the one or the other. A table built in parts fills the
// hash table, the links and the slots on several threads, which take
// their pages as they go.
static BOOL takeMatchArrays(bool withHashTable)
{
    bool inParts = withHashTable && tablePartsFor(totalLines) > 1;
    partner = (LONG *)takeEntries(ARRAY_PARTNER, sizeof *partner, inParts);
    if (partner == nullptr) return FALSE;
    if (withHashTable) { // buildHashTable clears the slots itself
        std::size_t slots = (std::size_t)hashSlotCount(totalLines) * sizeof *hashBucket;
        hashBucket = (HashSlot *)takeArray(ARRAY_HASH_BUCKET, slots, false, inParts);
        if (hashBucket == nullptr) return FALSE;
    }
    foreSlot = (USHORT *)takeEntries(ARRAY_FORE_SLOT, sizeof *foreSlot, inParts);
    if (foreSlot == nullptr) return FALSE;
    backSlot = (USHORT *)takeEntries(ARRAY_BACK_SLOT, sizeof *backSlot, inParts);
    return backSlot != nullptr;
}

// The composite list and the marks; markFlag comes all 0.
static BOOL takeCompositeArrays()
{
    compositePrev = (LONG *)takeEntries(ARRAY_COMPOSITE_PREV, sizeof *compositePrev);
    if (compositePrev == nullptr) return FALSE;
    compositeNext = (LONG *)takeEntries(ARRAY_COMPOSITE_NEXT, sizeof *compositeNext);
    if (compositeNext == nullptr) return FALSE;
    markFlag = (SHORT *)takeEntries(ARRAY_MARK_FLAG, sizeof *markFlag);
    return markFlag != nullptr;
}

// A scratch array is done with: a large one's pages go back to the system,
// so that they do not add to the run's peak; a small one keeps them for
// the next run (giving them back costs more than it saves).
#define SCRATCH_KEPT_BYTES (4u << 20)
static void giveBackScratch(int array, void *pointer)
{
    if (tableArrayCommitted(array) > SCRATCH_KEPT_BYTES) trimTableArray(array, 0);
    release(pointer);
}

// Each file is cut into pieces at line ends, every piece counted and split
// on a core of its own.
std::size_t splitPieceBytes = 256u << 10;
#define MAX_PIECES MAX_PARTS

// One piece of a file's counting and splitting: the pieces write disjoint
// entries and keep what they find apart, to be joined in order.
struct PieceWork {
    const CHAR *text, *end;
    std::size_t lines; // counted
    LONG first;        // the number of its first line
    LineOptions options;
    bool measure;
    SplitResult result;
    LONG widest[DRAWN_COLUMNS + 2];
};
static PieceWork pieceWork[MAX_PIECES];
static int piecesOfA, pieces; // File A's pieces come first

static void countPiece(void *work)
{
    PieceWork *w = (PieceWork *)work;
    w->lines = countTextLines(w->text, w->end);
}

// Splits a piece and measures its lines' widths but the last's: that
// line's end is where the next piece's first line starts, which another
// thread records.
static void splitPiece(void *work)
{
    PieceWork *w = (PieceWork *)work;
    LONG last = splitTextInto(w->text, w->end, w->first, w->options, &w->result);
    if (w->measure) measureDrawnWidthsOf(w->first, last - 1, w->widest);
}

// Does `step` for every piece: each on a core of its own when `together`.
static void forEveryPiece(void (*step)(void *), bool together)
{
    void *arguments[MAX_PIECES];
    for (int k = 0; k < pieces; k++) arguments[k] = &pieceWork[k];
    if (together && pieces > 1)
        runInParts(step, arguments, pieces);
    else
        for (int k = 0; k < pieces; k++) step(arguments[k]);
}

// Cuts text..end into `count` pieces that end after an LF (the last at
// `end`), appended to pieceWork; a piece may be empty.
static void cutIntoPieces(const CHAR *text, const CHAR *end, int count)
{
    std::size_t size = (std::size_t)(end - text);
    const CHAR *from = text;
    for (int k = 1; k <= count; k++) {
        const CHAR *to = end;
        if (k < count) {
            const CHAR *nominal = text + size / count * k;
            if (nominal < from) nominal = from;
            const void *lf =
                nominal < end ? std::memchr(nominal, LINE_FEED, (std::size_t)(end - nominal)) : nullptr;
            to = lf != nullptr ? (const CHAR *)lf + 1 : end;
        }
        PieceWork &w = pieceWork[pieces++];
        w = PieceWork{};
        w.text = from, w.end = to;
        from = to;
    }
}

// Starting threads pays from about 2 MB of text (8 pieces' worth): below
// that, counting and splitting on one core took less time, on real pairs of
// 0.2 to 1.1 MB and generated ones of 4 MB alike.
#define PIECES_TO_PART 8

static bool splitTogether()
{
    return twoCoresAvailable() && textUsed >= PIECES_TO_PART * splitPieceBytes;
}

// The pieces the files are cut into: one a file, or, `together`, as many
// as the cores and the text allow, shared by the files' sizes. Two texts
// of the same bytes are one piece: File B's lines follow File A's.
static void planPieces(bool together, bool identical)
{
    pieces = 0;
    piecesOfA = 1;
    if (identical) {
        cutIntoPieces(fileText, fileTextEndA, 1);
        return;
    }
    std::size_t sizeA = (std::size_t)(fileTextEndA - fileText),
                sizeB = (std::size_t)(fileTextEndB - fileTextB);
    std::size_t bySize = textUsed / splitPieceBytes;
    int cores = coresForParts(), total = !together ? 2 : bySize < (std::size_t)cores ? (int)bySize : cores;
    if (total > 2) {
        piecesOfA = (int)((sizeA * (std::size_t)total + (sizeA + sizeB) / 2) / (sizeA + sizeB));
        if (piecesOfA < 1) piecesOfA = 1;
        if (piecesOfA > total - 1) piecesOfA = total - 1;
    }
    cutIntoPieces(fileText, fileTextEndA, piecesOfA);
    cutIntoPieces(fileTextB, fileTextEndB, total > 2 ? total - piecesOfA : 1);
}

// Counts the lines of both files (of one, when the texts are the same) and
// takes the arrays that hold them.
static int countLines(bool together, bool identical)
{
    planPieces(together, identical);
    forEveryPiece(countPiece, together);
    std::size_t linesA = 0, linesB = 0;
    for (int k = 0; k < pieces; k++) (k < piecesOfA ? linesA : linesB) += pieceWork[k].lines;
    if (identical) linesB = linesA;
    std::size_t lines = linesA + linesB;
    // More than the table's numbers reach, or than memory holds with the text.
    if (lines > MAX_TOTAL_LINES || !memoryAllows(textUsed, lines)) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return RUN_FAILED;
    }
    lineCount[0] = (LONG)linesA;
    lineCount[1] = (LONG)linesB;
    totalLines = lineCount[0] + lineCount[1];
    entryCount = totalLines + 1;
    return takeLineArrays(!identical, pieces > 2) ? RUN_COMPLETED : RUN_FAILED;
}

// Splits and hashes both files' lines, in pieces on several cores when
// that pays; measures their drawn widths where the window wants them.
static void splitFiles(const LineOptions &options, bool together, bool identical)
{
    textWraps = 0;
    longestLine = 7;
    bool measure = drawnWidthsWanted;
    LONG nA = lineCount[0];
    if (measure)
        for (LONG &w : widestOther) w = -1;
    if (identical) {
        // File B's lines lie where File A's do, one text further on; no
        // line needs its hash.
        PieceWork &a = pieceWork[0];
        a.result = SplitResult{7, 0, {}};
        splitStartsInto(a.text, a.end, 1, &a.result);
        if (measure) measureDrawnWidthsOf(1, nA, a.widest);
        ULONG distance = (ULONG)(fileTextB - fileText);
        for (LONG i = 1; i <= nA; i++) lineStart[nA + i] = lineStart[i] + distance;
        joinSplitResult(a.result);
        if (measure) joinDrawnWidths(a.widest);
    } else {
        LONG first = 1;
        for (int k = 0; k < pieces; k++) {
            PieceWork &w = pieceWork[k];
            if (k == piecesOfA) first = nA + 1;
            w.first = first;
            w.options = options;
            w.measure = measure;
            w.result = SplitResult{7, 0, {}};
            for (LONG &x : w.widest) x = -1;
            first += (LONG)w.lines;
        }
        forEveryPiece(splitPiece, together);
        for (int k = 0; k < pieces; k++) {
            PieceWork &w = pieceWork[k];
            joinSplitResult(w.result);
            if (!measure || w.lines == 0) continue;
            LONG last = w.first + (LONG)w.lines - 1, lastWidest[DRAWN_COLUMNS + 2];
            measureDrawnWidthsOf(last, last, lastWidest);
            joinDrawnWidths(w.widest);
            joinDrawnWidths(lastWidest);
        }
    }
    setLineOffset(totalLines + 1, textUsed);
    if (longestLine > 512) longestLine = 512;
    drawnWidthsMeasured = measure;
}

// Whether File A's text and File B's are the same bytes: then every line
// matches its counterpart, as matching would find, in one block. Only for
// texts below 4 GB, where File B's offsets follow from File A's at once.
static bool sameTexts()
{
    std::size_t sizeA = (std::size_t)(fileTextEndA - fileText),
                sizeB = (std::size_t)(fileTextEndB - fileTextB);
    return sizeA == sizeB && textUsed < ((std::size_t)1 << 32) &&
           std::memcmp(fileText, fileTextB, sizeA) == 0;
}

// The result of matching two identical files: line i with line nA + i, all
// in one block of the first colour.
static void matchIdentical()
{
    LONG nA = lineCount[0];
    partner[0] = 0;
    for (LONG i = 1; i <= nA; i++) {
        partner[i] = nA + i;
        partner[nA + i] = i;
        foreSlot[i] = foreSlot[nA + i] = 0;
        backSlot[i] = SLOT_FILE_A_BACK;
        backSlot[nA + i] = SLOT_FILE_B_BACK;
    }
}

bool tableWhenIdentical = true;
bool tableSkipped;

// Splitting, hashing, matching and colouring; RUN_COMPLETED when it got through.
static int matchStage()
{
    inOrderBlocksMarked = false; // the marks of an earlier run are gone with its pairs
    LineOptions options = readLineOptions();
    lineOptions = options;
    equalLinesDifferInBytes.store(false, std::memory_order_relaxed);
    drawnWidthsMeasured = false;
    bool together = splitTogether();
    bool identical = sameTexts();
    tableSkipped = identical && !tableWhenIdentical;
    if (tableSkipped) return RUN_COMPLETED;
    int counted = countLines(together, identical);
    if (counted != RUN_COMPLETED) return counted;
    if (newerRequest()) return RUN_ABANDONED;
    splitFiles(options, together, identical);
    if (newerRequest()) return RUN_ABANDONED;
    if (!takeMatchArrays(!identical)) return RUN_FAILED;
    if (newerRequest()) return RUN_ABANDONED;
    // Identical texts need no hashing: every line matches its counterpart.
    // Their run passes the same steps, so that it can be given up at each.
    if (!identical) buildHashTable();
    if (newerRequest()) return RUN_ABANDONED;
    if (!identical) pairUniqueLines();
    // Matching the gaps takes its scratch from the hash table's memory,
    // which is given back after that pass instead.
    bool gapsToMatch = !identical && readSettingsFlag(&matchRepeatedLines) != 0;
    if (!gapsToMatch) giveBackScratch(ARRAY_HASH_BUCKET, &hashBucket);
    if (newerRequest()) return RUN_ABANDONED;
    if (identical)
        matchIdentical();
    else
        extendMatches();
    if (gapsToMatch) {
        if (!matchGaps()) return RUN_FAILED;
        giveBackScratch(ARRAY_HASH_BUCKET, &hashBucket);
    }
    giveBackScratch(ARRAY_LINE_HASH, &lineHash);
    if (newerRequest()) return RUN_ABANDONED;
    if (!identical) colourBlocks();
    if (!takeCompositeArrays()) return RUN_FAILED;
    markedCount = 0;
    if (newerRequest()) return RUN_ABANDONED;
    return RUN_COMPLETED;
}

// The names a run at STAGE_LOAD loads from: copies taken under
// fileNameLock, so the window may change the buffers while the files are read.
static CHAR runNameA[4096], runNameB[4096];

static BOOL copyName(PSZ copy, PCSZ name)
{
    size_t length = std::strlen(name);
    if (length + 1 > sizeof runNameA) {
        setMessage(IDS_NAME_TOO_LONG, name);
        return FALSE;
    }
    std::memcpy(copy, name, length + 1);
    return TRUE;
}

// Completes File B's name for good and takes copies of both names.
static BOOL takeFileNames()
{
    std::lock_guard<std::mutex> guard(fileNameLock);
    if (fileNameA == nullptr || fileNameB == nullptr) {
        setMessage(IDS_OPEN_FAILED, "");
        return FALSE;
    }
    return completeFileBName(fileNameB, maxPathLength, fileNameA) && copyName(runNameA, fileNameA) &&
           copyName(runNameB, fileNameB);
}

int runComparison(USHORT stage)
{
    // A run rebuilds what its stage covers; whatever an earlier run left of
    // it is released first.
    releaseTables(stage);
    int outcome = RUN_COMPLETED;
    if (stage >= STAGE_LOAD) {
        BOOL abandoned = FALSE;
        if (!takeFileNames()) {
            outcome = RUN_FAILED;
        } else if (!loadFiles(runNameA, runNameB, &abandoned)) {
            outcome = abandoned ? RUN_ABANDONED : RUN_FAILED;
        } else {
            textLoaded = true;
        }
    }
    if (outcome == RUN_COMPLETED && stage >= STAGE_MATCH) {
        if (!textLoaded) { // a direct run at STAGE_MATCH without loaded text
            setMessage(IDS_READ_FAILED, nullptr);
            outcome = RUN_FAILED;
        } else {
            tableSkipped = false;
            outcome = matchStage();
            linesMatched = outcome == RUN_COMPLETED && !tableSkipped;
            if (tableSkipped) return outcome; // nothing to order
        }
    }
    if (outcome == RUN_COMPLETED && !linesMatched) {
        setMessage(IDS_READ_FAILED, nullptr); // ordering asked for before any match
        outcome = RUN_FAILED;
    }
    if (outcome == RUN_COMPLETED && !orderComposite()) outcome = RUN_FAILED; // its scratch refused
    // A mapped file that shrank during the run gave zeros for its lost bytes.
    if (outcome == RUN_COMPLETED && !loadedTextsIntact()) outcome = RUN_FAILED;
    release(&hashBucket);
    release(&lineHash);
    return outcome;
}

ULONG requestComparison(USHORT stage, BOOL raiseOnly)
{
    USHORT current = compareStage.load();
    compareStage.store(raiseOnly && current > stage ? current : stage);
    ULONG request = compareRequest.fetch_add(1) + 1;
    if (compareRequestHook != nullptr) compareRequestHook();
    DosPostEventSem(compareEvent);
    return request;
}

static void report(ULONG message, ULONG request)
{
    CompareReportFn post = compareReport;
    if (post != nullptr) post(message, request);
}

void CompareWorker(ULONG)
{
    USHORT unfinished = 0; // stage of the last run that did not complete
    BOOL started = FALSE;  // whether compareRunRequest names a request already run
    for (;;) {
        // The event first, then the request number: a request counted after
        // the reset is posted after it too, so its post wakes the worker
        // again; reading the number first could lose that post.
        DosResetEventSem(compareEvent, nullptr);
        // The request number before the stage: the window writes the stage
        // before it counts the request, so the stage read next is at least
        // that request's.
        ULONG request = compareRequest.load();
        USHORT stage = compareStage.load();
        if (stage >= STAGE_QUIT) {
            releaseTables(STAGE_QUIT);
            return;
        }
        // A wake-up by the late post of a request already run (its number
        // was read before its post arrived) does nothing: the window may
        // already hold the table that run reported.
        if (!started || request != compareRunRequest) {
            started = TRUE;
            compareRunRequest = request;
            USHORT effective = stage > unfinished ? stage : unfinished;
            int outcome = runComparison(effective);
            if (outcome == RUN_COMPLETED) {
                unfinished = 0;
                report(WMU_COMPARE_DONE, request);
            } else {
                unfinished = effective;
                if (outcome == RUN_FAILED) report(WMU_COMPARE_FAILED, request);
            }
        }
        DosWaitEventSem(compareEvent, SEM_INDEFINITE_WAIT);
    }
}
