// Creation and sizing of the main window: the child windows, the system
// values and pointers kept for the life of the window, the menu check marks
// taken from Settings, the display-font metrics and the geometry that every
// other part of the window computes with.
#include "window/window.h"

#include <climits>
#include <cstdio>
#include <mutex>

#include "editing/fonts.h"
#include "engine/inlineoption.h"
#include "engine/message.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

// Below the smallest useful size the formulas give zero or negative sizes;
// the children are placed by the same formulas, with sizes no smaller than 0.
static LONG atLeastZero(LONG value)
{
    return value < 0 ? 0 : value;
}

static void placeChildren(void)
{
    LONG w = scrollBarWidth;
    LONG textHeight = atLeastZero(layout.textTop - scrollBarHeight);
    WinSetWindowPos(hwndVScroll, HWND_BOTTOM, layout.textWidth, scrollBarHeight, w, textHeight,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
    WinSetWindowPos(hwndHScroll, HWND_BOTTOM, 0, 0, atLeastZero(layout.textWidth), scrollBarHeight,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
    WinSetWindowPos(hwndTitle, HWND_BOTTOM, 0, layout.textTop, atLeastZero(layout.textWidth + w), titleHeight,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW);
}

void showViewTitle(void)
{
    forgetTitleNote();
    // A name is shown as messages show it (a label too), so that one that
    // is not UTF-8 reads the same everywhere.
    static CHAR shown[4 * PATH_MAX + 1];
    std::lock_guard<std::mutex> hold(fileNameLock);
    escapeName(shown, sizeof shown, viewTitle[currentView] ? viewTitle[currentView] : "", nullptr);
    WinSetWindowText(hwndTitle, shown);
}

void showGpiError(PCSZ call)
{
    CHAR text[260];
    std::snprintf(text, sizeof text, "%s error number 0x%x", call, (unsigned)WinGetLastError(hab));
    showProblem(text);
}

LONG cursorX(void)
{
    return settings.showLineNumbers ? numberColumns() * layout.charWidth : 0;
}

LONG cursorY(void)
{
    return (layout.textTop - 1) - (position.cursorRow - position.topRow + 1) * layout.lineHeight;
}

RECTL textAreaRect(void)
{
    RECTL area;
    area.xLeft = 0;
    area.yBottom = scrollBarHeight;
    area.xRight = layout.textWidth;
    area.yTop = layout.textTop;
    return area;
}

MRESULT createClient(HWND hwnd)
{
    // The title line names File A and File B by the two file-name buffers,
    // which keep their place for the whole run.
    viewTitle[VIEW_FILE_A] = fileNameA;
    viewTitle[VIEW_FILE_B] = fileNameB;
    hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
    forgetStoreProblem();
    waitPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    arrowPointer = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    WinLoadString(hab, NULLHANDLE, IDS_COMPOSITE, sizeof compositeLabel, compositeLabel);
    WinLoadString(hab, NULLHANDLE, IDS_COMPOSITE_EDITED, sizeof compositeEditedLabel, compositeEditedLabel);
    scrollBarWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
    scrollBarHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    titleHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR);
    scrollRate = WinQuerySysValue(HWND_DESKTOP, SV_SCROLLRATE);

    LONG w = scrollBarWidth;
    LONG textHeight = atLeastZero(layout.textTop - scrollBarHeight);
    hwndVScroll =
        WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, layout.textWidth, scrollBarHeight, w,
                        textHeight, hwnd, HWND_BOTTOM, ID_VSCROLL, nullptr, nullptr);
    hwndHScroll =
        WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_HORZ, 0, 0, atLeastZero(layout.textWidth),
                        scrollBarHeight, hwnd, HWND_BOTTOM, ID_HSCROLL, nullptr, nullptr);
    hwndTitle = WinCreateWindow(hwnd, WC_STATIC, "", WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER, 0,
                                layout.textTop, atLeastZero(layout.textWidth + w), titleHeight, hwnd,
                                HWND_BOTTOM, ID_TITLE, nullptr, nullptr);
    showViewTitle();

    enumerateDisplayFonts(hwnd);
    // The title line keeps the desktop's colours, as the menu bar and the
    // scroll bars do: under a dark theme its text is light, and a
    // background from the profile's slots made it unreadable there.

    static const struct {
        USHORT *flag;
        USHORT item;
    } checks[] = {
        {&settings.ignoreLeadingBlanks, CMD_IGNORE_LEADING},
        {&settings.ignoreTrailingBlanks, CMD_IGNORE_TRAILING},
        {&settings.ignoreAllBlanks, CMD_IGNORE_ALL},
        {&settings.caseSensitive, CMD_CASE_SENSITIVE},
        {&settings.interleaveUnmatched, CMD_INTERLEAVE},
        {&settings.showLineNumbers, CMD_LINE_NUMBERS},
    };
    for (const auto &check : checks)
        if (*check.flag) setMenuItemAttr(check.item, MIA_CHECKED, TRUE);
    setMenuItemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED, changesInsideLines & 1);
    setMenuItemAttr(CMD_MATCH_REPEATED, MIA_CHECKED, matchRepeatedLines & 1);
    return 0;
}

MRESULT sizeClient(HWND hwnd, MPARAM mp2)
{
    LONG cx = (USHORT)SHORT1FROMMP(mp2);
    LONG cy = (USHORT)SHORT2FROMMP(mp2);
    LONG w = scrollBarWidth;
    layout.clientWidth = cx;
    layout.clientHeight = cy;
    layout.textWidth = cx - 7 * w;
    layout.fileALeft = cx - 5 * w;
    layout.fileARight = cx - 4 * w;
    layout.fileBLeft = cx - 2 * w;
    layout.fileBRight = cx - w;
    layout.textTop = cy - titleHeight;

    placeChildren();

    HPS hps = WinGetPS(hwnd);
    if (currentFont) {
        if (GpiCreateLogFont(hps, nullptr, 1, &currentFont->attrs) != FONT_MATCH)
            showGpiError("GpiCreateLogFont");
        if (!GpiSetCharSet(hps, 1)) showGpiError("GpiSetCharSet");
    }
    FONTMETRICS metrics;
    GpiQueryFontMetrics(hps, sizeof metrics, &metrics);
    WinReleasePS(hps);
    // A font without metrics would make every row and column zero wide;
    // one pixel keeps the divisions of the layout and of painting defined.
    layout.charWidth = metrics.lAveCharWidth > 0 ? metrics.lAveCharWidth : 1;
    layout.lineHeight = metrics.lMaxBaselineExt + metrics.lExternalLeading;
    if (layout.lineHeight < 1) layout.lineHeight = 1;
    layout.ascent = metrics.lMaxAscender;

    layout.linesPerPage = (layout.textTop - scrollBarHeight) / layout.lineHeight;
    layout.columnsPerPage = layout.textWidth / layout.charWidth;

    WinCreateCursor(hwnd, cursorX(), cursorY(), layout.charWidth, layout.lineHeight, CURSOR_FLASH, nullptr);
    return 0;
}
