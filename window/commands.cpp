// Command dispatch and menu state: menu commands and accelerators, the
// check marks and enabled states of the menu, comparison requests and the
// worker's two reports, the questions before edited work is lost, and
// storing the Settings record when a setting changes, when the window
// closes and when the system asks: a session ended by a signal or a logout
// keeps every choice made in it.
#include "window/window.h"
#include "window/find.h"

#include <cstdio>
#include <cstring>

#include "editing/editing.h"
#include "editing/fonts.h"
#include "editing/undo.h"
#include "engine/inline.h"
#include "engine/inlineoption.h"
#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/message.h"
#include "engine/repeatoption.h"
#include "engine/session.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/dialogs.h"
#include "window/folders.h"

static HWND frameOf(HWND hwnd)
{
    return WinQueryWindow(hwnd, QW_PARENT);
}

static void invalidateTextArea(HWND hwnd)
{
    RECTL area = textAreaRect();
    WinInvalidateRect(hwnd, &area, TRUE);
}

// File A and File B are named by their labels while these still name them;
// a file chosen in the Open Files dialog shows its own name.
static void nameFileViews()
{
    viewTitle[VIEW_FILE_A] = (PSZ)shownFileName(0, fileNameA);
    viewTitle[VIEW_FILE_B] = (PSZ)shownFileName(1, fileNameB);
}

void startComparison(USHORT stage)
{
    // While a request is unanswered the stage only rises, so that a quick
    // Refresh followed by an option toggle still reloads.
    BOOL raiseOnly = stage != STAGE_QUIT && !resultsReady;
    forgetFind();
    WinSetPointer(HWND_DESKTOP, waitPointer);
    viewTitle[VIEW_COMPOSITE] = compositeLabel;
    showViewTitle();
    // Cleared before the request is posted: from here on the line table
    // belongs to the worker.
    resultsReady = FALSE;
    // The run rebuilds the composite: the edits of this one cannot be
    // undone in the next.
    resetUndoHistory();
    requestComparison(stage, raiseOnly);
}

// Asks the question about the edited composite with the strings `question`
// and `title`, help `helpId` and the buttons and icon of `style`.
static ULONG askAboutEdits(HWND hwnd, ULONG question, ULONG title, ULONG helpId, ULONG style)
{
    CHAR questionText[256], titleText[201];
    WinLoadString(hab, NULLHANDLE, question, sizeof questionText, questionText);
    WinLoadString(hab, NULLHANDLE, title, sizeof titleText, titleText);
    return WinMessageBox(HWND_DESKTOP, frameOf(hwnd), questionText, titleText, helpId, style | MB_HELP);
}

BOOL confirmDiscardEdits(HWND hwnd)
{
    // While a run is pending the edited composite is no longer in memory:
    // the worker is already rebuilding it, so there is nothing to ask about.
    if (!compositeEdited || !resultsReady) return TRUE;
    return askAboutEdits(hwnd, IDS_RELOAD_QUESTION, IDS_RELOAD_TITLE, IDW_RELOAD_QUESTION,
                         MB_YESNO | MB_ICONEXCLAMATION) == MBID_YES;
}

void setEditItemsDisabled(BOOL disabled)
{
    setMenuItemAttr(CMD_CUT, MIA_DISABLED, disabled);
    setMenuItemAttr(CMD_COPY, MIA_DISABLED, disabled);
    setMenuItemAttr(CMD_DELETE, MIA_DISABLED, disabled);
}

// The Edit menu and the marking commands work on the composite only.
static void setCompositeItemsDisabled(BOOL disabled)
{
    setMenuItemAttr(IDM_EDIT, MIA_DISABLED, disabled);
    setMenuItemAttr(CMD_MARK_ALL, MIA_DISABLED, disabled);
    setMenuItemAttr(CMD_UNMARK_ALL, MIA_DISABLED, disabled);
}

void switchView(HWND hwnd, USHORT view)
{
    cancelFind();
    savedPosition[currentView] = position;
    setMenuItemAttr(CMD_SHOW_FILE_A + currentView, MIA_CHECKED, FALSE);
    setMenuItemAttr(CMD_SHOW_FILE_A + currentView, MIA_DISABLED, FALSE);
    if (currentView == VIEW_COMPOSITE) setCompositeItemsDisabled(TRUE);
    currentView = view;
    position = savedPosition[view];
    setMenuItemAttr(CMD_SHOW_FILE_A + view, MIA_CHECKED, TRUE);
    setMenuItemAttr(CMD_SHOW_FILE_A + view, MIA_DISABLED, TRUE);
    if (view == VIEW_COMPOSITE) setCompositeItemsDisabled(FALSE);
    showUndoItems();
    showViewTitle();
    invalidateTextArea(hwnd);
}

static USHORT *optionFlag(USHORT id)
{
    switch (id) {
    case CMD_IGNORE_LEADING: return &settings.ignoreLeadingBlanks;
    case CMD_IGNORE_TRAILING: return &settings.ignoreTrailingBlanks;
    case CMD_IGNORE_ALL: return &settings.ignoreAllBlanks;
    case CMD_CASE_SENSITIVE: return &settings.caseSensitive;
    case CMD_MATCH_REPEATED: return &matchRepeatedLines;
    default: return &settings.interleaveUnmatched;
    }
}

static void toggleOption(HWND hwnd, USHORT id)
{
    if (!confirmDiscardEdits(hwnd)) return;
    USHORT *flag = optionFlag(id);
    toggleSettingsFlag(flag);
    releaseSessionFlag(flag);
    setMenuItemAttr(id, MIA_CHECKED, readSettingsFlag(flag) & 1);
    startComparison(id == CMD_INTERLEAVE ? STAGE_ORDER : STAGE_MATCH);
    saveState();
}

static ULONG runDialog(HWND hwnd, PFNWP procedure, ULONG id)
{
    return WinDlgBox(HWND_DESKTOP, frameOf(hwnd), procedure, NULLHANDLE, id, nullptr);
}

// The commands that read or change the composite in the line table wait
// for a result: while a run is pending the table belongs to the worker.
static bool needsResult(USHORT id)
{
    switch (id) {
    case CMD_SAVE_COMPOSITE:
    case CMD_NEXT_DIFFERENCE:
    case CMD_PREV_DIFFERENCE:
    case CMD_FIND_NEXT:
    case CMD_FIND_PREVIOUS:
    case CMD_CUT:
    case CMD_COPY:
    case CMD_PASTE:
    case CMD_DELETE:
    case CMD_MARK_ALL:
    case CMD_UNMARK_ALL:
    case CMD_UNDO:
    case CMD_REDO: return true;
    }
    return false;
}

// The Edit menu's commands change or read the composite that is shown.
static bool editsComposite(USHORT id)
{
    switch (id) {
    case CMD_CUT:
    case CMD_COPY:
    case CMD_PASTE:
    case CMD_DELETE:
    case CMD_MARK_ALL:
    case CMD_UNMARK_ALL: return true;
    }
    return false;
}

// The commands that change neither the composite, its marks, the view nor
// the cursor line: a Shift extension goes on across them.
static bool keepsMarkExtension(USHORT id)
{
    switch (id) {
    case CMD_SAVE_COMPOSITE:
    case CMD_COPY:
    case CMD_LINE_NUMBERS:
    case CMD_CHANGES_INSIDE:
    case CMD_DEFINE_COLOURS:
    case CMD_SET_FONT:
    case CMD_SET_TAB:
    case CMD_FIND:
    case CMD_HELP_FOR_HELP:
    case CMD_ABOUT: return true;
    }
    return false;
}

// One handler per pull-down, for its items and the keys that send them:
// TRUE when `id` is one of its commands (which has then been carried out).
static BOOL fileCommand(HWND hwnd, USHORT id)
{
    switch (id) {
    case CMD_OPEN_FILES:
        if (runDialog(hwnd, OPENDLGPROC, IDD_OPEN_FILES) == 1) {
            compositeEdited = FALSE;
            nameFileViews();
            startComparison(STAGE_LOAD);
        }
        return TRUE;
    case CMD_SAVE_COMPOSITE: saveComposite(); return TRUE;
    case CMD_REFRESH:
        if (confirmDiscardEdits(hwnd)) startComparison(STAGE_LOAD);
        return TRUE;
    case CMD_EXIT: WinSendMsg(hwnd, WM_CLOSE, 0, 0); return TRUE;
    }
    return FALSE;
}

static BOOL editCommand(USHORT id)
{
    switch (id) {
    case CMD_UNDO:
        // The history's view positions are the composite's.
        if (currentView == VIEW_COMPOSITE) undoLastEdit();
        return TRUE;
    case CMD_REDO:
        if (currentView == VIEW_COMPOSITE) redoNextEdit();
        return TRUE;
    case CMD_CUT: cutMarkedLines(); return TRUE;
    case CMD_COPY: copyMarkedLines(); return TRUE;
    case CMD_PASTE:
        pasteClipboardText(stepLine(position.topLine, position.cursorRow - position.topRow));
        return TRUE;
    case CMD_DELETE: deleteMarkedLines(); return TRUE;
    case CMD_MARK_ALL: markAllLines(); return TRUE;
    case CMD_UNMARK_ALL: unmarkAllLines(); return TRUE;
    }
    return FALSE;
}

static BOOL viewCommand(HWND hwnd, USHORT id)
{
    switch (id) {
    case CMD_SHOW_FILE_A:
    case CMD_SHOW_FILE_B:
    case CMD_SHOW_COMPOSITE: switchView(hwnd, id - CMD_SHOW_FILE_A); return TRUE;
    case CMD_NEXT_DIFFERENCE: gotoDifference(hwnd, 1); return TRUE;
    case CMD_PREV_DIFFERENCE: gotoDifference(hwnd, -1); return TRUE;
    case CMD_FIND: showFindDialog(hwnd); return TRUE;
    case CMD_FIND_NEXT: startFind(hwnd, 1); return TRUE;
    case CMD_FIND_PREVIOUS: startFind(hwnd, -1); return TRUE;
    }
    return FALSE;
}

static BOOL optionCommand(HWND hwnd, USHORT id)
{
    switch (id) {
    case CMD_IGNORE_LEADING:
    case CMD_IGNORE_TRAILING:
    case CMD_IGNORE_ALL:
    case CMD_CASE_SENSITIVE:
    case CMD_MATCH_REPEATED:
    case CMD_INTERLEAVE: toggleOption(hwnd, id); return TRUE;
    case CMD_LINE_NUMBERS:
        settings.showLineNumbers ^= 1;
        setMenuItemAttr(CMD_LINE_NUMBERS, MIA_CHECKED, settings.showLineNumbers & 1);
        invalidateTextArea(hwnd);
        saveState();
        return TRUE;
    case CMD_CHANGES_INSIDE:
        changesInsideLines ^= 1;
        setMenuItemAttr(CMD_CHANGES_INSIDE, MIA_CHECKED, changesInsideLines & 1);
        invalidateTextArea(hwnd);
        saveState();
        return TRUE;
    case CMD_DEFINE_COLOURS:
        if (defineColours(frameOf(hwnd)) == 1) {
            WinInvalidateRect(hwnd, nullptr, TRUE);
            saveState();
        }
        return TRUE;
    case CMD_SET_FONT:
        if (setFontUsed(frameOf(hwnd)) == 1) {
            MPARAM size = MPFROM2SHORT(layout.clientWidth, layout.clientHeight);
            WinSendMsg(hwnd, WM_SIZE, size, size);
            invalidateTextArea(hwnd);
            saveState();
        }
        return TRUE;
    case CMD_SET_TAB:
        // A new tab width changes how every line is drawn, and so the
        // horizontal range: a column beyond its new end comes back to it.
        if (runDialog(hwnd, TABDLGPROC, IDD_TAB) == 1) {
            if (resultsReady) scrollColumns(hwnd, 0);
            invalidateTextArea(hwnd);
            saveState();
        }
        return TRUE;
    }
    return FALSE;
}

// The Help pull-down's other items are system commands, which the help
// manager takes before they reach the window.
static BOOL helpCommand(HWND hwnd, USHORT id)
{
    switch (id) {
    case CMD_HELP_FOR_HELP: WinSendMsg(hwndHelp, HM_DISPLAY_HELP, 0, 0); return TRUE;
    case CMD_ABOUT: runDialog(hwnd, ABOUTDLGPROC, IDD_ABOUT); return TRUE;
    }
    return FALSE;
}

MRESULT doCommand(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    USHORT id = SHORT1FROMMP(mp1);
    // Marks extended with Shift and the cursor keys start afresh after a
    // command that may change the composite, the marks, the view or the
    // cursor line under them.
    if (!keepsMarkExtension(id)) endMarkExtension();
    // A note in the title line gives way to whatever is asked for next.
    endTitleNote();
    if (needsResult(id) && !resultsReady) return 0;
    // A search in progress counts rows of the view as it was: whatever
    // else is asked for stops it.
    if (id != CMD_FIND) cancelFind();
    if (editsComposite(id) && !compositeEditable()) return 0;
    if (fileCommand(hwnd, id) || editCommand(id) || viewCommand(hwnd, id) || optionCommand(hwnd, id) ||
        helpCommand(hwnd, id))
        return 0;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT initMenu(HWND hwnd, MPARAM mp1)
{
    (void)hwnd;
    if (SHORT1FROMMP(mp1) != IDM_EDIT) return 0;
    // markedCount belongs to the worker while a run is pending; there is
    // nothing to cut, copy or delete then.
    setEditItemsDisabled(!resultsReady || markedCount == 0);
    showUndoItems();
    WinOpenClipbrd(hab);
    ULONG format = 0;
    BOOL hasText = WinQueryClipbrdFmtInfo(hab, CF_TEXT, &format);
    setMenuItemAttr(CMD_PASTE, MIA_DISABLED, !hasText);
    WinCloseClipbrd(hab);
    return 0;
}

void saveState(void)
{
    if (currentFont) {
        std::memcpy(settings.fontFaceName, currentFont->attrs.szFacename,
                    std::strlen(currentFont->attrs.szFacename) + 1);
        settings.fontPointSize = currentFont->pointSize;
        settings.fontSelection = currentFont->attrs.fsSelection;
    }
    // An option given on the command line holds for this session only.
    Settings stored;
    settingsForProfile(&settings, &stored);
    storeSettings(&stored);
    storeInlineOption();
    storeRepeatedOption(repeatedOptionForProfile());
    reportStoreProblem();
}

MRESULT saveApplication(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    saveState();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

BOOL confirmCloseEdits(HWND hwnd)
{
    if (!compositeEdited || !resultsReady) return TRUE;
    ULONG answer = askAboutEdits(hwnd, IDS_SAVE_QUESTION, IDS_EXIT_TITLE, IDW_CLOSE_QUESTION,
                                 MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == MBID_CANCEL) return FALSE;
    // A save that was cancelled or failed keeps the window, so the edited
    // composite is not lost.
    return answer != MBID_YES || saveComposite();
}

MRESULT closeClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    if (!confirmCloseEdits(hwnd)) return 0;
    saveState();
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// A report that answers an older request is left alone: the worker is
// already rebuilding the table for the newer one.
static bool isCurrentReport(MPARAM mp1)
{
    return (ULONG)LONGFROMMP(mp1) == compareRequest.load();
}

// Whether the failed run's message is "Can not allocate memory".
static BOOL failedForMemory(void)
{
    CHAR text[200];
    WinLoadString(hab, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
    return std::strcmp(messageText, text) == 0;
}

MRESULT compareFailed(HWND hwnd, MPARAM mp1)
{
    if (!isCurrentReport(mp1)) return 0;
    showProblem(messageText);
    // Files opened from a folder window: other files are chosen there.
    if (pairFromFolders()) {
        showFolderList();
        return 0;
    }
    if (runDialog(hwnd, OPENDLGPROC, IDD_OPEN_FILES) == 1) {
        nameFileViews();
        requestComparison(STAGE_LOAD, FALSE);
    } else {
        // A session ended because memory ran out ends as batch mode does
        // then, with status 2.
        if (failedForMemory()) exitStatus = 2;
        requestComparison(STAGE_QUIT, FALSE);
        WinSendMsg(hwnd, WM_CLOSE, 0, 0);
    }
    return 0;
}

// "Velk", then File A's and File B's names as messages show them: a name
// that is not UTF-8 reads the same in the title as in a problem box.
static void setFrameTitle(HWND hwnd)
{
    PCSZ nameA = viewTitle[VIEW_FILE_A] ? viewTitle[VIEW_FILE_A] : "";
    PCSZ nameB = viewTitle[VIEW_FILE_B] ? viewTitle[VIEW_FILE_B] : "";
    // An escape takes at most four bytes for each byte it stands for.
    ULONG size = (ULONG)(std::strlen("Velk  ") + 4 * (std::strlen(nameA) + std::strlen(nameB)) + 1);
    PSZ title = getPathBuffer(size);
    if (!title) return;
    size_t length = (size_t)std::snprintf(title, size, "Velk ");
    length += escapeName(title + length, size - length, nameA, nullptr);
    title[length++] = ' ';
    escapeName(title + length, size - length, nameB, nullptr);
    WinSetWindowText(frameOf(hwnd), title);
    freePathBuffer(title, size);
}

MRESULT compareDone(HWND hwnd, MPARAM mp1)
{
    if (!isCurrentReport(mp1)) return 0;
    position.topRow = position.cursorRow = position.leftColumn = 1;
    const LONG firstLine[3] = {1, lineCount[0] + 1, compositeNext[0]};
    for (int v = 0; v < 3; ++v) {
        savedPosition[v].topLine = firstLine[v];
        savedPosition[v].topRow = savedPosition[v].cursorRow = savedPosition[v].leftColumn = 1;
    }
    position.topLine = savedPosition[currentView].topLine;
    resultsReady = TRUE;
    compositeEdited = FALSE;
    resetUndoHistory();
    endMarkExtension();
    forgetWidestLine();
    forgetChangedPairs();
    compositeChanged();
    forgetOverview();
    overviewScale = lineCount[0] > lineCount[1] ? lineCount[0] : lineCount[1];
    nameFileViews();
    setFrameTitle(hwnd);
    // A load may have completed File B's name since the request showed it.
    showViewTitle();
    WinInvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}
