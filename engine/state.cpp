// The process-wide instances of the comparison engine: the Settings record,
// the line table and the worker's protocol state.
#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"

Settings settings = {
    DEFAULT_SLOT_COLOURS, // colour
    0,                    // ignoreLeadingBlanks
    0,                    // ignoreTrailingBlanks
    1,                    // ignoreAllBlanks
    0,                    // interleaveUnmatched
    0,                    // fontPointSize
    {0},                  // fontFaceName
    0,                    // fontSelection
    1,                    // caseSensitive
    0,                    // reserved1
    4,                    // tabWidth
    0,                    // showLineNumbers
    0,                    // reserved2
};
const LONG defaultColour[COLOUR_SLOTS] = DEFAULT_SLOT_COLOURS;

// Holds only the low 32 bits of each line's offset in fileText: a line at 4 GB + 10 is stored as
// 10, and textWrapEntry makes up for the lost part. When the room is too small, reserveTable nulls
// this and the eight pointers below, and moveArrays readdresses them, so copies go stale.
ULONG *lineStart;
ULONG *lineHash;
HashSlot *hashBucket;
LONG *partner;
LONG *compositePrev;
LONG *compositeNext;
USHORT *foreSlot;
USHORT *backSlot;
SHORT *markFlag;

LONG lineCount[3];
LONG totalLines;
LONG entryCount;
// Splitting records bytes + 7 per line, capped at 4103, and joinSplitResult only raises this
// value, so 7 is the floor.
LONG longestLine = 7;
bool drawnWidthsWanted;
bool drawnWidthsMeasured;
LONG widestOther[DRAWN_COLUMNS + 2];
LONG markedCount;
PCHAR fileText;
PCHAR fileTextB;
PCHAR fileTextEndA;
PCHAR fileTextEndB;
std::size_t textSize;
std::size_t textUsed;
// Entries whose line starts at or past a new 4 GB boundary; after a line spanning two boundaries,
// the next entry is recorded twice.
LONG textWrapEntry[MAX_TEXT_WRAPS];
int textWraps;
CHAR messageText[MESSAGE_SIZE];

std::atomic<USHORT> compareStage{STAGE_LOAD};
HEV compareEvent;
std::atomic<ULONG> compareRequest{0};
char *fileNameA;
char *fileNameB;
std::mutex fileNameLock;
ULONG maxPathLength = 4096;
CompareReportFn compareReport;
