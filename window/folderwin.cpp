// FOLDERWNDPROC: the folder window's procedure. It is made by start-up as
// the main frame's client when Velk is given two folders; creating it starts
// the threads that read and compare them, and what they report comes back
// as WMU_FOLDER_SCANNED and WMU_FOLDER_RESULTS. Keys move the cursor row;
// the commands come from the folder window's own menu and accelerators.
#include "window/folderwin.h"

#include "editing/fonts.h"
#include "engine/settings.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/help.h"
#include "services/services.h"
#include "window/dialogs.h"
#include "window/window.h"

#include <cstring>

// Set only once WinCreateWindow has returned, so during WM_CREATE it does not yet name the new
// window; code running that early uses folders.hwnd, which createFolders fills first.
HWND hwndFolders;
BOOL (*startPairWorker)(void);

#define WHEEL_ROWS 3

static LONG atLeastZero(LONG value)
{
    return value < 0 ? 0 : value;
}

// The first attr is the mask of bits to change and the second their new value, so the item's other
// attributes stay as they are. TRUE makes the menu look for the item in its submenus too.
static void setFolderItemAttr(USHORT id, USHORT attr, BOOL on)
{
    HWND menu = WinWindowFromID(hwndFrame, FID_MENU);
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE), MPFROM2SHORT(attr, on ? attr : 0));
}

// The scroll bar and title line are made with no size; sizeFolders places them when WM_SIZE comes.
static MRESULT createFolders(HWND hwnd)
{
    folders.hwnd = hwnd;
    folders.scrollBarWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    folders.titleHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    folders.vscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd,
                                      HWND_BOTTOM, FOLDER_ID_VSCROLL, nullptr, nullptr);
    folders.title = WinCreateWindow(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER, 0, 0, 0, 0, hwnd,
                                    HWND_BOTTOM, FOLDER_ID_TITLE, nullptr, nullptr);
    LONG titleColour = slotColour(SLOT_MATCHED_BACK);
    WinSetPresParam(folders.title, PP_BACKGROUNDCOLORINDEX, sizeof titleColour, &titleColour);
    return 0;
}

// Window coordinates count from the bottom: the rows fill 0 to textTop and the title line sits
// above them. With cy 420, a title of 20 and lines of 16, textTop is 400 and a page holds 25
// lines. showFolderList sends WM_SIZE with the stored size just to have the font measured again.
static MRESULT sizeFolders(HWND hwnd, MPARAM mp2)
{
    folders.cx = SHORT1FROMMP(mp2);
    folders.cy = SHORT2FROMMP(mp2);
    LONG w = folders.scrollBarWidth;
    folders.textWidth = folders.cx - w;
    folders.textTop = folders.cy - folders.titleHeight;
    WinSetWindowPos(folders.vscroll, HWND_BOTTOM, atLeastZero(folders.textWidth), 0, w,
                    atLeastZero(folders.textTop), SWP_SIZE | SWP_MOVE | SWP_SHOW);
    WinSetWindowPos(folders.title, HWND_BOTTOM, 0, folders.textTop, atLeastZero(folders.cx),
                    folders.titleHeight, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    HPS hps = WinGetPS(hwnd);
    // The font must be chosen before the metrics are asked for, or the line height would not fit
    // the text paintFolders draws.
    if (currentFont) {
        GpiCreateLogFont(hps, nullptr, 1, &currentFont->attrs);
        GpiSetCharSet(hps, 1);
    }
    FONTMETRICS metrics;
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    WinReleasePS(hps);
    folders.charWidth = metrics.lAveCharWidth;
    folders.lineHeight = metrics.lMaxBaselineExt + metrics.lExternalLeading;
    // The height is a divisor here and in pressOnRow, so it must not be zero.
    if (folders.lineHeight <= 0) folders.lineHeight = 1;
    folders.ascent = metrics.lMaxAscender;
    folders.linesPerPage = atLeastZero(folders.textTop) / folders.lineHeight;
    // The page may hold fewer lines now; this moves top so that the cursor row is on it again.
    moveFolderCursor(folders.cursor);
    return 0;
}

// Callers may pass a row outside the list: moveFolderCursor clamps it, and an empty list gives 0.
static void folderCursorTo(LONG row)
{
    moveFolderCursor(row);
    invalidateFolderRows();
}

static LONG page(void)
{
    return folders.linesPerPage > 1 ? folders.linesPerPage : 1;
}

static MRESULT folderKey(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT flags = SHORT1FROMMP(mp1);
    if (flags & KC_KEYUP) return MRFROMSHORT(FALSE);
    if (!(flags & KC_VIRTUALKEY)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (SHORT2FROMMP(mp2)) {
    case VK_UP: folderCursorTo(folders.cursor - 1); break;
    case VK_DOWN: folderCursorTo(folders.cursor + 1); break;
    case VK_PAGEUP:
        // Top moves along with the cursor, so the cursor keeps its line on the page: with 20
        // lines, top 40 and cursor 45 become 20 and 25. moveFolderCursor then clamps both.
        folders.top -= page();
        folderCursorTo(folders.cursor - page());
        break;
    case VK_PAGEDOWN:
        folders.top += page();
        folderCursorTo(folders.cursor + page());
        break;
    case VK_HOME: folderCursorTo(0); break;
    case VK_END: folderCursorTo((LONG)folders.shown.size() - 1); break;
    default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    return MRFROMSHORT(TRUE);
}

// Scrolls the page by `rows`, the cursor kept on it.
static void scrollPage(LONG rows)
{
    LONG count = (LONG)folders.shown.size();
    LONG top = folders.top + rows;
    // The order of the two limits matters: 5 rows on a page of 20 give -15 here, which the next
    // test raises to 0.
    if (top > count - page()) top = count - page();
    if (top < 0) top = 0;
    folders.top = top;
    LONG cursor = folders.cursor;
    // The cursor is brought onto the page first, otherwise moveFolderCursor would scroll back to
    // it.
    if (cursor < top) cursor = top;
    if (cursor > top + page() - 1) cursor = top + page() - 1;
    folderCursorTo(cursor);
}

static MRESULT folderScroll(MPARAM mp2)
{
    LONG count = (LONG)folders.shown.size();
    LONG last = count - page() > 0 ? count - page() : 0;
    // This must be the scale refreshScrollBar uses. If the last top row is 100000, scale is 2 and
    // the bar runs to 50000; a slider at 30000 then means row 60000, from which top is taken since
    // scrollPage wants a distance.
    LONG scale = last / 65535 + 1;
    switch (SHORT2FROMMP(mp2)) {
    case SB_LINEUP: scrollPage(-1); break;
    case SB_LINEDOWN: scrollPage(1); break;
    case SB_PAGEUP: scrollPage(-page()); break;
    case SB_PAGEDOWN: scrollPage(page()); break;
    case SB_SLIDERTRACK:
    case SB_SLIDERPOSITION: scrollPage((LONG)SHORT1FROMMP(mp2) * scale - folders.top); break;
    }
    return 0;
}

// The cursor on the row under y (window coordinates); FALSE below the rows.
static BOOL pressOnRow(LONG x, LONG y)
{
    if (x >= folders.textWidth || y >= folders.textTop || y < 0) return FALSE;
    // The topmost pixel line is textTop - 1. With textTop 400, lines of 16 and top 10, y 399 gives
    // row 10 and y 383 gives row 11.
    LONG row = folders.top + (folders.textTop - 1 - y) / folders.lineHeight;
    if (row >= (LONG)folders.shown.size()) return FALSE;
    folderCursorTo(row);
    return TRUE;
}

// The cursor row's path, to find it again in a new scan.
static std::string cursorPath(void)
{
    const FolderRow *row = cursorRow();
    return row ? std::string(rowPath(&folders.list, row)) : std::string();
}

// Held from a Refresh until rowsScanned has the new rows; empty means there is no row to look for.
static std::string refreshedPath;

void refreshFolders(void)
{
    // Taken before the cursor is reset below, while cursorRow still finds the old row.
    refreshedPath = cursorPath();
    startFolderScan();
    folders.cursor = folders.top = 0;
    showFolderTitles();
    invalidateFolderRows();
}

static void gotoDifferingRow(LONG direction)
{
    // The search starts beside the cursor and does not wrap; at -1 the cursor stays where it is.
    LONG row = nextDifferingRow(direction);
    if (row < 0) return;
    // The row found is put in the middle of the page when it was off it.
    if (row < folders.top || row >= folders.top + page()) folders.top = row - page() / 2;
    // Also corrects a top set too far: row 5 on a page of 20 gives -5 above, which becomes 0.
    folderCursorTo(row);
}

static MRESULT folderCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (SHORT1FROMMP(mp1)) {
    case CMD_FOLDER_OPEN: openCursorPair(); return 0;
    case CMD_REFRESH: refreshFolders(); return 0;
    // Sent as WM_CLOSE so that leaving by the menu also runs saveState.
    case CMD_EXIT: WinSendMsg(hwnd, WM_CLOSE, 0, 0); return 0;
    case CMD_NEXT_DIFFERENCE: gotoDifferingRow(1); return 0;
    case CMD_PREV_DIFFERENCE: gotoDifferingRow(-1); return 0;
    case CMD_FOLDER_ONLY:
        folders.differingOnly = !folders.differingOnly;
        setFolderItemAttr(CMD_FOLDER_ONLY, MIA_CHECKED, folders.differingOnly);
        showRows();
        invalidateFolderRows();
        return 0;
    case CMD_HELP_FOR_HELP: WinSendMsg(hwndHelp, HM_DISPLAY_HELP, 0, 0); return 0;
    case CMD_ABOUT:
        WinDlgBox(HWND_DESKTOP, hwndFrame, ABOUTDLGPROC, NULLHANDLE, IDD_ABOUT, nullptr);
        return 0;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The rows of the latest scan are there: shown at once, the cursor on the
// row it was on before a Refresh when that is still there.
static MRESULT rowsScanned(MPARAM mp1)
{
    if (!takeScannedRows(LONGFROMMP(mp1))) return 0;
    // Counts the states the scan itself settled. It must come before applyResult, which adds to
    // these counts.
    countRows();
    // Cursor 0 goes with the one-entry list made below: if the path is found at row 7, shown is
    // {7}, and showRows takes 7 as the row to keep, or the next one shown after it.
    folders.cursor = 0;
    if (!refreshedPath.empty()) {
        for (std::size_t n = 0; n < folders.list.rows.size(); n++)
            if (refreshedPath == rowPath(&folders.list, &folders.list.rows[n])) {
                // showRows keeps the cursor on the row it is on.
                folders.shown.assign(1, (ULONG)n);
                break;
            }
        refreshedPath.clear();
    }
    showRows();
    std::vector<FolderResult> results;
    // Fetched only after the rows are in place, because applyResult drops a result whose row is
    // not in the list.
    takeResults(LONGFROMMP(mp1), &results);
    for (const FolderResult &result : results) applyResult(result);
    if (!results.empty() && folders.differingOnly) showRows();
    showFolderTitles();
    invalidateFolderRows();
    return 0;
}

static MRESULT resultsArrived(MPARAM mp1)
{
    std::vector<FolderResult> results;
    takeResults(LONGFROMMP(mp1), &results);
    if (results.empty()) return 0;
    for (const FolderResult &result : results) applyResult(result);
    // Only this view depends on the states; the full list needs no more than repainting.
    if (folders.differingOnly) showRows();
    showFolderTitles();
    invalidateFolderRows();
    return 0;
}

MRESULT FOLDERWNDPROC(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    switch (msg) {
    case WM_CREATE: return createFolders(hwnd);
    case WM_SIZE: return sizeFolders(hwnd, mp2);
    case WM_PAINT: return paintFolders(hwnd);
    case WM_CHAR: return folderKey(hwnd, msg, mp1, mp2);
    case WM_COMMAND: return folderCommand(hwnd, msg, mp1, mp2);
    case WM_VSCROLL: return folderScroll(mp2);
    case WM_WHEEL:
        // The cast restores the sign of the wheel count: 2 scrolls six rows up, -2 six rows down.
        if (SHORT2FROMMP(mp2) == WHEEL_VERTICAL) scrollPage(-(SHORT)SHORT1FROMMP(mp2) * WHEEL_ROWS);
        return 0;
    case WM_BUTTON1DOWN:
        WinSetFocus(HWND_DESKTOP, hwnd);
        pressOnRow((SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1));
        return MRFROMSHORT(TRUE);
    case WM_BUTTON1DBLCLK:
        // A double click below the rows must not open the pair the cursor happens to be on.
        if (pressOnRow((SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1))) openCursorPair();
        return MRFROMSHORT(TRUE);
    case WMU_FOLDER_SCANNED: return rowsScanned(mp1);
    case WMU_FOLDER_RESULTS: return resultsArrived(mp1);
    case HM_QUERY_KEYS_HELP: return MRFROMSHORT(PANEL_FOLDER_KEYS);
    case HM_INFORM: showColourInformation(); return 0;
    case WM_SAVEAPPLICATION: return saveApplication(hwnd, msg, mp1, mp2);
    case WM_CLOSE: saveState(); return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_DESTROY:
        // Only asks the threads to stop; endFolderWork is what waits for them.
        if (folders.work) folders.work->cancelled.store(true);
        folders.hwnd = NULLHANDLE;
        hwndFolders = NULLHANDLE;
        break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL openFolderWindow(PCSZ folderA, PCSZ folderB)
{
    // Must precede the reset, which drops this window's hold on the old work and its flag.
    if (folders.work) folders.work->cancelled.store(true);
    // Must precede WinCreateWindow, since createFolders stores its handles in folders while that
    // call runs.
    folders = FolderWindow{};
    folders.roots[0] = folderA;
    folders.roots[1] = folderB;
    WinRegisterClass(hab, FOLDER_CLASS_NAME, FOLDERWNDPROC, CS_SIZEREDRAW, 0);
    HWND hwnd = WinCreateWindow(hwndFrame, FOLDER_CLASS_NAME, nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, 0,
                                nullptr, nullptr);
    if (!hwnd) return FALSE;
    hwndFolders = hwnd;
    pmShowFrameClient(hwndFrame, hwnd, ID_FOLDERS);
    WinSetFocus(HWND_DESKTOP, hwnd);
    // Started last, so a window that could not be made leaves no threads behind.
    startFolderScan();
    showFolderTitles();
    return TRUE;
}
