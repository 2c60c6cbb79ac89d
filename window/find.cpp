// Finding a text in the shown view. A search walks the view's rows the way
// painting does (stepLine), from the cursor row to the view's end, on from
// its other end, and back to the cursor row, whose whole line is looked at
// again last. On the cursor row a Next starts after the text found there
// and a Previous before it, so that repeated searches move from one match
// to the next.
//
// The window thread must stay responsive on a view of millions of lines: a
// search runs in steps of a few milliseconds, each step posting the next
// (WMU_FIND_STEP, carrying the search's number so that a step of a search
// that was replaced or cancelled does nothing). The outcome moves the
// cursor to the found line, centred as the cursor keys centre it, brings
// the found text into view sideways, and marks it (foundText) for the
// painter; the Find dialog's note tells of a wrap or a text not found.
#include "window/find.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "platform/system/utf8.h"
#include "resources/ids.h"
#include "window/window.h"

FoundText foundText;
CHAR findText[FIND_TEXT_BYTES];
BOOL findMatchCase = FALSE;
BOOL findWholeWord = FALSE;
BOOL findExpression = FALSE;
LONG findStepRows = 0x7FFFFFFF;
FindSearch currentSearch;
ULONG currentSearchNumber = 0;

#define LONG_LARGEST      0x7FFFFFFF
#define STEP_MILLISECONDS 4
#define ROWS_PER_CLOCK    256 // rows looked at between two readings of the clock

// ---------------------------------------------------------------------------
// The search through the view's rows

static LONG firstLineOfView(void)
{
    if (currentView == VIEW_FILE_A) return 1;
    if (currentView == VIEW_FILE_B) return lineCount[0] + 1;
    return compositeNext[0];
}

static LONG lastLineOfView(void)
{
    if (currentView == VIEW_FILE_A) return lineCount[0];
    if (currentView == VIEW_FILE_B) return lineCount[0] + lineCount[1];
    return compositePrev[0];
}

void beginSearch(FindSearch *search, const FindPattern *pattern, LONG direction, LONG startRow,
                 LONG startLine, LONG from)
{
    search->pattern = *pattern;
    search->direction = direction > 0 ? 1 : -1;
    search->rows = lineCount[currentView];
    search->row = startRow;
    search->line = startLine;
    search->firstFrom = from;
    search->visited = 0;
    search->wrapped = FALSE;
    search->foundRow = search->foundLine = 0;
    search->foundOffset = -1;
    search->foundLength = 0;
    bool possible = search->rows > 0 && startLine != 0 && startRow >= 1 && startRow <= search->rows &&
                    pattern->length > 0;
    search->state = possible ? FIND_RUNNING : FIND_NOT_FOUND;
}

// Moves the search on to the next row of its direction, past the view's
// end (or start) to its other end.
static void nextRow(FindSearch *search)
{
    if (search->direction > 0) {
        if (search->row == search->rows) {
            search->row = 1;
            search->line = firstLineOfView();
            search->wrapped = TRUE;
        } else {
            ++search->row;
            search->line = stepLine(search->line, 1);
        }
    } else {
        if (search->row == 1) {
            search->row = search->rows;
            search->line = lastLineOfView();
            search->wrapped = TRUE;
        } else {
            --search->row;
            search->line = stepLine(search->line, -1);
        }
    }
}

LONG searchRows(FindSearch *search, LONG rowLimit)
{
    const FindPattern *pattern = &search->pattern;
    for (; rowLimit > 0 && search->state == FIND_RUNNING; --rowLimit) {
        const UCHAR *text = lineBytes(search->line);
        const UCHAR *end = visibleTextEnd(search->line);
        bool limited = search->visited == 0 && search->firstFrom >= 0;
        LONG length = 0;
        LONG at =
            search->direction > 0
                ? findFirstMatch(pattern, text, end, limited ? search->firstFrom : 0, &length)
                : findLastMatch(pattern, text, end, limited ? search->firstFrom : LONG_LARGEST, &length);
        ++search->visited;
        if (at >= 0) {
            search->state = FIND_FOUND;
            search->foundRow = search->row;
            search->foundLine = search->line;
            search->foundOffset = at;
            search->foundLength = length;
            break;
        }
        if (search->visited > search->rows) {
            search->state = FIND_NOT_FOUND;
            break;
        }
        nextRow(search);
        if (search->line == 0) search->state = FIND_NOT_FOUND; // the list ended early
    }
    return search->state;
}

// ---------------------------------------------------------------------------
// The search in the window

static LONG cursorLine(void)
{
    return stepLine(position.topLine, position.cursorRow - position.topRow);
}

// The drawn text column (from 1) of byte `offset` of `line`: tabs count as
// Settings tabWidth columns, every other character as one.
static LONG drawnColumn(LONG line, LONG offset)
{
    const UCHAR *text = lineBytes(line), *stop = text + offset;
    const UCHAR *end = lineBytesEnd(line);
    if (stop > end) stop = end;
    LONG column = 1;
    while (text < stop) {
        if (*text == '\t') {
            if (settings.tabWidth > 0) column += settings.tabWidth;
            ++text;
        } else {
            text += characterBytes(text, (LONG)(end - text));
            ++column;
        }
    }
    return column;
}

static void invalidateText(HWND hwnd)
{
    RECTL area = textAreaRect();
    WinInvalidateRect(hwnd, &area, FALSE);
}

// Scrolls sideways, where the text is off the page, so that the found run
// shows (its start at least, when it is wider than the page).
static void showColumns(HWND hwnd, LONG line, LONG offset, LONG length)
{
    LONG first = drawnColumn(line, offset), last = drawnColumn(line, offset + length) - 1;
    LONG left = position.leftColumn, right = left + layout.columnsPerPage - 1;
    LONG delta = 0;
    if (first < left)
        delta = first - left;
    else if (last > right)
        delta = last - right < first - left ? last - right : first - left;
    if (delta != 0) scrollColumns(hwnd, delta);
}

static void finishSearch(HWND hwnd)
{
    FindSearch *search = &currentSearch;
    if (search->state == FIND_FOUND) {
        moveCursor(hwnd, search->foundRow - position.cursorRow);
        foundText.view = currentView;
        foundText.line = search->foundLine;
        foundText.offset = search->foundOffset;
        foundText.length = search->foundLength;
        showColumns(hwnd, foundText.line, foundText.offset, foundText.length);
        invalidateText(hwnd);
        WinUpdateWindow(hwnd);
        ULONG note = 0;
        if (search->wrapped) note = search->direction > 0 ? IDS_FIND_WRAPPED_TOP : IDS_FIND_WRAPPED_BOTTOM;
        setFindNote(note);
    } else if (search->state == FIND_NOT_FOUND) {
        if (foundText.line != 0) {
            foundText.line = 0;
            invalidateText(hwnd);
        }
        // The answer is in the dialog: bring it up when the search came
        // from the keys while it was closed.
        if (!findDialogShown()) showFindDialog(hwnd);
        setFindNote(IDS_FIND_NOT_FOUND);
    }
}

// One step: rows until the step's time is up (or findStepRows), then either
// the next step is posted or the outcome shown.
static void runStep(HWND hwnd)
{
    FindSearch *search = &currentSearch;
    // The table belongs to the worker while a run is pending, and rows are
    // positions in the view the search began in.
    if (!resultsReady || search->rows != lineCount[currentView]) {
        cancelFind();
        return;
    }
    auto start = std::chrono::steady_clock::now();
    auto budget = std::chrono::milliseconds(STEP_MILLISECONDS);
    LONG left = findStepRows;
    while (search->state == FIND_RUNNING && left > 0) {
        LONG slice = left < ROWS_PER_CLOCK ? left : ROWS_PER_CLOCK;
        searchRows(search, slice);
        left -= slice;
        if (std::chrono::steady_clock::now() - start >= budget) break;
    }
    if (search->state == FIND_RUNNING)
        WinPostMsg(hwnd, WMU_FIND_STEP, MPFROMLONG(currentSearchNumber), 0);
    else
        finishSearch(hwnd);
}

void startFind(HWND hwnd, LONG direction)
{
    cancelFind();
    if (!resultsReady) return;
    LONG length = (LONG)strnlen(findText, sizeof findText);
    if (length == 0) {
        showFindDialog(hwnd);
        setFindNote(IDS_FIND_EMPTY);
        return;
    }
    // The search that used the last pattern was cancelled above.
    static FindPattern pattern;
    releaseFindPattern(&pattern);
    CHAR error[300];
    if (!prepareFindOptions(&pattern, findText, length, findMatchCase, findWholeWord, findExpression, error,
                            sizeof error)) {
        showFindDialog(hwnd);
        setFindNoteWith(IDS_FIND_BAD_PATTERN, error);
        return;
    }
    LONG line = cursorLine();
    LONG from = -1;
    if (line != 0 && foundText.line == line && foundText.view == currentView)
        from = direction > 0 ? foundText.offset + 1 : foundText.offset;
    beginSearch(&currentSearch, &pattern, direction, position.cursorRow, line, from);
    ++currentSearchNumber;
    setFindNote(0);
    runStep(hwnd);
}

void cancelFind(void)
{
    if (currentSearch.state != FIND_RUNNING) return;
    currentSearch.state = FIND_IDLE;
    ++currentSearchNumber;
}

void forgetFind(void)
{
    cancelFind();
    foundText.line = 0;
}

MRESULT findStep(HWND hwnd, MPARAM mp1)
{
    if (LONGFROMMP(mp1) == currentSearchNumber && currentSearch.state == FIND_RUNNING) runStep(hwnd);
    return 0;
}

// ---------------------------------------------------------------------------
// The mark: the found text on a band of the row's text colour, in black or
// white, whichever reads better on it. Swapping the row's two colours, as
// the mark once did, gave red text on black on a File B row; black and white
// stand at least 4.5 to 1 against any colour. Where the row's text colour is
// too close to its background for the band to show, the band is black or
// white instead, whichever stands out from the row.

// Relative luminance of an RGB colour, 0 to 1, as contrast ratios take it.
static double luminance(ULONG rgb)
{
    double sum = 0;
    const double weight[3] = {0.2126, 0.7152, 0.0722};
    for (int c = 0; c < 3; ++c) {
        double v = ((rgb >> (16 - 8 * c)) & 0xFF) / 255.0;
        v = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        sum += weight[c] * v;
    }
    return sum;
}

static double contrast(ULONG a, ULONG b)
{
    double la = luminance(a), lb = luminance(b);
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

// CLR_BLACK or CLR_WHITE, whichever reads better on `rgb`.
static LONG blackOrWhite(ULONG rgb)
{
    return contrast(rgb, 0x000000) >= contrast(rgb, 0xFFFFFF) ? CLR_BLACK : CLR_WHITE;
}

#define BAND_CONTRAST 2.0 // the least a band needs to show on its row

void foundRunColours(HPS hps, LONG foreground, LONG background, LONG *text, LONG *band)
{
    ULONG fore = (ULONG)GpiQueryRGBColor(hps, 0, foreground);
    ULONG back = (ULONG)GpiQueryRGBColor(hps, 0, background);
    *band = foreground;
    if (contrast(fore, back) < BAND_CONTRAST) *band = blackOrWhite(back);
    *text = blackOrWhite((ULONG)GpiQueryRGBColor(hps, 0, *band));
}

void drawFoundRun(HPS hps, const RECTL *row, LONG baseline, LONG line)
{
    if (line != foundText.line || line == 0 || currentView != foundText.view || foundText.length <= 0) return;
    LONG left = position.leftColumn;
    LONG first = drawnColumn(line, foundText.offset);
    LONG end = drawnColumn(line, foundText.offset + foundText.length);
    if (first < left) first = left;
    if (end <= first) return;
    // Characters of lineBuffer: the fixed columns, then the text from left.
    LONG fixed = fixedColumns();
    LONG firstChar = fixed + first - left, endChar = fixed + end - left;
    LONG foreground, background;
    LONG bytes = formatLine(line, left, &foreground, &background);
    LONG at = 0, chars = 0;
    while (chars < firstChar && at < bytes) {
        at += characterBytes((const UCHAR *)lineBuffer + at, bytes - at);
        ++chars;
    }
    LONG from = at;
    while (chars < endChar && at < bytes) {
        at += characterBytes((const UCHAR *)lineBuffer + at, bytes - at);
        ++chars;
    }
    if (at <= from) return;
    RECTL box = *row;
    LONG x = firstChar * layout.charWidth;
    if (box.xLeft < x) box.xLeft = x;
    if (box.xRight > chars * layout.charWidth) box.xRight = chars * layout.charWidth;
    if (box.xLeft >= box.xRight) return;
    LONG text, band;
    foundRunColours(hps, foreground, background, &text, &band);
    GpiSetColor(hps, text);
    GpiSetBackColor(hps, band);
    POINTL start = {x, baseline};
    GpiCharStringPosAt(hps, &start, &box, CHS_OPAQUE | CHS_CLIP, at - from, lineBuffer + from, nullptr);
}
