// The comparison worker: Velk's second thread, which runs comparisons on
// request so that the window never waits.
//
// Protocol. The window writes compareStage (while a request is unanswered
// only ever raising it), adds 1 to compareRequest and posts compareEvent.
// The worker resets the event, then reads the request number and the stage.
// A request counted but not yet posted may so be run before its post
// arrives; the worker remembers the number it ran, and a wake-up that finds
// no newer number does nothing, so each request is run (and answered) once.
// Between steps a run checks the event and abandons the run silently when
// it is posted and the number has moved on. It reports a finished run
// through compareReport with the request number the run answered, so the
// window can ignore a report that answers an older request.
#pragma once

#include <cstddef>

#include <atomic>
#include <mutex>

#include "platform/base.h"

#define STAGE_ORDER 1 // rebuild the composite order only
#define STAGE_MATCH 2 // re-split, re-hash and re-match the text in memory
#define STAGE_LOAD  3 // complete File B's name, reload both files, then all
#define STAGE_QUIT  4 // release everything and end the worker

#define WMU_COMPARE_FAILED 0x1000 // reason in messageText
#define WMU_COMPARE_DONE   0x1001 // the line table now belongs to the window

#define RUN_FAILED    0
#define RUN_COMPLETED 1
#define RUN_ABANDONED 2

#define WORKER_STACK_SIZE 32000

extern std::atomic<USHORT> compareStage; // starts at STAGE_LOAD
extern HEV compareEvent;
extern std::atomic<ULONG> compareRequest; // number of the newest request
extern char *fileNameA, *fileNameB;       // buffers of maxPathLength bytes
extern ULONG maxPathLength;
// Guards fileNameA and fileNameB once the worker exists: a run at
// STAGE_LOAD holds it only while it completes File B's name and copies both
// names for its own use (never while it reads files), so the window thread
// takes it around its own reads and writes of the names and never waits long.
extern std::mutex fileNameLock;

typedef void (*CompareReportFn)(ULONG message, ULONG request);
extern CompareReportFn compareReport;

// Whether a run builds the line table when File A's and File B's texts are
// the same bytes (true, as the window needs it). Batch mode clears it when
// its output is the composite or the status alone: both follow from the
// text (File A's text is the composite), so the run then stops after the
// load, builds no table and sets tableSkipped.
extern bool tableWhenIdentical;
extern bool tableSkipped;

// The text a piece of counting and splitting on a core of its own takes,
// about; texts of less than 8 pieces' worth are split on one core (tests
// lower it).
extern std::size_t splitPieceBytes;

// The thread body (DosCreateThread); the parameter is unused.
void CompareWorker(ULONG);
// One run at `stage` on fileNameA and fileNameB: RUN_FAILED (reason in
// messageText), RUN_COMPLETED or RUN_ABANDONED (compareEvent was posted).
int runComparison(USHORT stage);
// Releases what a run at `stage` rebuilds; STAGE_QUIT releases everything.
void releaseTables(USHORT stage);
// Completes a File B name that ends in '/' with the last component of File
// A's name, in place. FALSE ("Name too long: " with the name) when the result
// would not fit `sizeB` bytes; fileNameB is then unchanged.
BOOL completeFileBName(PSZ nameB, ULONG sizeB, PCSZ nameA);
// Makes a request as the window does: writes compareStage (the larger of
// `stage` and the current one when `raiseOnly`, i.e. while an earlier
// request is unanswered), counts it in compareRequest and posts
// compareEvent. Returns the request's number, which its report will carry.
ULONG requestComparison(USHORT stage, BOOL raiseOnly);
// TRUE when a newer request has been posted: compareEvent is posted (a wait
// with timeout 0) and compareRequest differs from compareRunRequest (or the
// stage asks the worker to quit).
BOOL newerRequest();
// The number of the request the run in progress answers. The worker sets it
// before each run; a caller that runs runComparison itself sets it to
// compareRequest first.
extern ULONG compareRunRequest;
// Called by requestComparison between counting the request and posting
// compareEvent when set; null in the program. Tests use it to hold the
// window side at the point where a worker can see a request not yet posted.
extern void (*compareRequestHook)();
// Called at every check for a newer request when set; null in the program.
// Tests use it to make a request arrive at an exact point of a run.
extern void (*compareCheckHook)();
