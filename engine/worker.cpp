// The comparison worker and one comparison run.
//
// A run at STAGE_LOAD completes File B's name and loads both files; at
// STAGE_MATCH and above it splits, hashes and matches the lines and colours
// the blocks; every run orders the composite. Between steps the run looks
// at compareEvent and gives up when a newer request was posted; the
// ordering itself is never interrupted. A run that did not complete is
// remembered, so the next one redoes at least its stage.
#include <cstring>

#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/match.h"
#include "engine/message.h"
#include "engine/pastedtext.h"
#include "engine/source.h"
#include "engine/tablememory.h"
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
    if (stage >= STAGE_LOAD) {
        release(&fileText);
        fileTextB = fileTextEndA = fileTextEndB = nullptr;
        textLoaded = false;
    }
    // Every run drops the pasted lines: ordering rebuilds the composite from
    // File A and File B alone. Their entries, marks and text go with them, so
    // that the line table's limit and markedCount count only what is there.
    releasePastedText();
    if (stage == STAGE_ORDER && linesMatched) {
        entryCount = totalLines + 1;
        markedCount = 0;
        for (LONG line = 1; line <= totalLines; line++)
            if (markFlag[line] != 0) markedCount++;
    }
    if (stage >= STAGE_MATCH) {
        linesMatched = false;
        release(&lineStart);
        release(&lineEnd);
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

// Allocates the per-line tables once the lines are counted.
static BOOL allocateTables()
{
    ULONG used = (ULONG)entryCount;
    trimArray(lineStart, used * sizeof *lineStart, LINE_CAPACITY * sizeof *lineStart);
    trimArray(lineEnd, used * sizeof *lineEnd, LINE_CAPACITY * sizeof *lineEnd);
    trimArray(lineHash, used * sizeof *lineHash, LINE_CAPACITY * sizeof *lineHash);
    partner = (LONG *)takeArray(ARRAY_PARTNER, used * sizeof *partner, true);
    if (partner == nullptr) return FALSE;
    // buildHashTable clears the slots itself.
    hashBucket =
        (HashSlot *)takeArray(ARRAY_HASH_BUCKET, hashSlotCount(totalLines) * sizeof *hashBucket, false);
    if (hashBucket == nullptr) return FALSE;
    compositePrev = (LONG *)takeArray(ARRAY_COMPOSITE_PREV, used * sizeof(LONG), true);
    if (compositePrev == nullptr) return FALSE;
    compositeNext = (LONG *)takeArray(ARRAY_COMPOSITE_NEXT, used * sizeof(LONG), true);
    if (compositeNext == nullptr) return FALSE;
    foreSlot = (USHORT *)takeArray(ARRAY_FORE_SLOT, used * sizeof(USHORT), true);
    if (foreSlot == nullptr) return FALSE;
    backSlot = (USHORT *)takeArray(ARRAY_BACK_SLOT, used * sizeof(USHORT), true);
    if (backSlot == nullptr) return FALSE;
    markFlag = (SHORT *)takeArray(ARRAY_MARK_FLAG, used * sizeof(SHORT), true);
    return markFlag != nullptr;
}

// Splitting, hashing, matching and colouring; RUN_COMPLETED when it got through.
static int matchStage()
{
    // As many entries as the lines can be until they are counted: every
    // line holds at least one byte, so never more than the text's bytes (and
    // entry 0), and never more than the capacity. The splitter writes
    // entries 1 to the last line, and entry 0 is never set.
    ULONG bound = (ULONG)textSize + 2 < LINE_CAPACITY ? (ULONG)textSize + 2 : LINE_CAPACITY;
    lineStart = (PCHAR *)takeArray(ARRAY_LINE_START, bound * sizeof *lineStart, false);
    if (lineStart == nullptr) return RUN_FAILED;
    lineEnd = (PCHAR *)takeArray(ARRAY_LINE_END, bound * sizeof *lineEnd, false);
    if (lineEnd == nullptr) return RUN_FAILED;
    lineHash = (ULONG *)takeArray(ARRAY_LINE_HASH, bound * sizeof *lineHash, false);
    if (lineHash == nullptr) return RUN_FAILED;
    lineStart[0] = lineEnd[0] = nullptr;
    lineHash[0] = 0;
    longestLine = 7;
    drawnWidthsMeasured = false;
    if (newerRequest()) return RUN_ABANDONED;
    lineCount[0] = splitAndHash(fileText, fileTextEndA, 1);
    if (newerRequest()) return RUN_ABANDONED;
    totalLines = splitAndHash(fileTextB, fileTextEndB, lineCount[0] + 1);
    if (newerRequest()) return RUN_ABANDONED;
    if (totalLines > MAX_TOTAL_LINES) {
        setMessage(IDS_TOO_MANY_LINES, nullptr);
        return RUN_FAILED;
    }
    lineCount[1] = totalLines - lineCount[0];
    if (longestLine > 512) longestLine = 512;
    // The window's widths, while the text is still in this core's cache.
    if (drawnWidthsWanted) measureDrawnWidths();
    entryCount = totalLines + 1;
    if (!allocateTables()) return RUN_FAILED; // markFlag comes all 0
    markedCount = 0;
    buildHashTable();
    if (newerRequest()) return RUN_ABANDONED;
    pairUniqueLines();
    release(&hashBucket);
    if (newerRequest()) return RUN_ABANDONED;
    extendMatches();
    release(&lineHash);
    if (newerRequest()) return RUN_ABANDONED;
    colourBlocks();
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
            outcome = matchStage();
            linesMatched = outcome == RUN_COMPLETED;
        }
    }
    if (outcome == RUN_COMPLETED && !linesMatched) {
        setMessage(IDS_READ_FAILED, nullptr); // ordering asked for before any match
        outcome = RUN_FAILED;
    }
    if (outcome == RUN_COMPLETED) orderComposite();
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
