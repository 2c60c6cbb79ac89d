// Painting the folder window: one row per line of the text area, each in
// the colours of the profile's slots for its state (only in A on File A's
// background, only in B on File B's, a difference in the unmatched colour,
// the rest in the first matched colour on the matched background), with
// the state in a column of its own before the row's path; the cursor row
// is framed in its text colour. The title line says how far the comparison
// has come, the frame title names both folders and counts what differs.
#include "window/folderwin.h"

#include "editing/fonts.h"
#include "engine/settings.h"
#include "platform/system/escapename.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"
#include "services/services.h"

#include <climits>
#include <cstdio>
#include <cstring>

// Characters of the state column, the blank after it included.
#define STATE_COLUMNS  16
#define ROW_TEXT_BYTES 1024

void stateText(const FolderRow *row, PSZ text, ULONG size)
{
    static const ULONG ids[] = {IDS_ROW_PENDING, IDS_ROW_SAME,         IDS_ROW_DIFFERS,      IDS_ROW_ONLY_A,
                                IDS_ROW_ONLY_B,  IDS_ROW_SAME_OPTIONS, IDS_ROW_INCOMPARABLE, IDS_ROW_FOLDERS};
    ULONG id = row->state < sizeof ids / sizeof ids[0] ? ids[row->state] : IDS_ROW_INCOMPARABLE;
    WinLoadString(hab, NULLHANDLE, id, (LONG)size, text);
}

static void rowColours(const FolderRow *row, LONG *foreground, LONG *background)
{
    *foreground = slotColour(stateDiffers(row->state) ? SLOT_UNMATCHED : SLOT_MATCHED_FIRST);
    *background = slotColour(row->state == ROW_ONLY_A   ? SLOT_FILE_A_BACK
                             : row->state == ROW_ONLY_B ? SLOT_FILE_B_BACK
                                                        : SLOT_MATCHED_BACK);
}

// "state   path", a folder's path with a '/', trouble's reason after it.
static LONG rowText(const FolderRow *row, PSZ text)
{
    CHAR state[64];
    stateText(row, state, sizeof state);
    const FolderList *list = &folders.list;
    bool folder = row->kind[0] == ENTRY_FOLDER || row->kind[1] == ENTRY_FOLDER;
    std::string trouble = rowTrouble(row);
    const char *reason = trouble.c_str();
    int length = std::snprintf(text, ROW_TEXT_BYTES, "%-*s%s%s%s%s%s", STATE_COLUMNS, state,
                               rowPath(list, row), folder && row->state != ROW_INCOMPARABLE ? "/" : "",
                               reason[0] ? " (" : "", reason, reason[0] ? ")" : "");
    if (length < 0) return 0;
    return length < ROW_TEXT_BYTES ? length : ROW_TEXT_BYTES - 1;
}

static void frameRow(HPS hps, LONG bottom, LONG top, LONG colour)
{
    GpiSetColor(hps, colour);
    POINTL corner = {0, bottom};
    GpiMove(hps, &corner);
    POINTL corners[4] = {
        {folders.textWidth - 1, bottom}, {folders.textWidth - 1, top - 1}, {0, top - 1}, {0, bottom}};
    for (const POINTL &next : corners) GpiLine(hps, &next);
}

// A line of text across the text area's first row (the list is empty, or
// is being read).
static void paintNote(HPS hps, ULONG id, PCSZ name)
{
    CHAR text[ROW_TEXT_BYTES];
    LONG length = WinLoadString(hab, NULLHANDLE, id, sizeof text, text);
    if (name) {
        escapeName(text + length, sizeof text - (size_t)length, name, nullptr);
        length = (LONG)std::strlen(text);
    }
    GpiSetColor(hps, CLR_NEUTRAL);
    GpiSetBackColor(hps, CLR_BACKGROUND);
    RECTL box = {0, folders.textTop - folders.lineHeight, folders.textWidth, folders.textTop};
    POINTL start = {0, folders.textTop - folders.ascent};
    GpiCharStringPosAt(hps, &start, &box, CHS_OPAQUE | CHS_CLIP, length, text, nullptr);
}

static void refreshScrollBar(void)
{
    LONG count = (LONG)folders.shown.size();
    LONG page = folders.linesPerPage > 0 ? folders.linesPerPage : 1;
    LONG last = count - page > 0 ? count - page : 0;
    // The bar holds 16-bit values: a longer list is scaled onto it.
    LONG scale = last / 65535 + 1;
    WinSendMsg(folders.vscroll, SBM_SETSCROLLBAR, MPFROMSHORT(folders.top / scale),
               MPFROM2SHORT(0, last / scale));
    LONG total = count > 0 ? count : 1;
    WinSendMsg(folders.vscroll, SBM_SETTHUMBSIZE,
               MPFROM2SHORT((page < total ? page : total) / scale, total / scale), 0);
}

MRESULT paintFolders(HWND hwnd)
{
    RECTL update;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    GpiErase(hps);
    if (currentFont) {
        GpiCreateLogFont(hps, nullptr, 1, &currentFont->attrs);
        GpiSetCharSet(hps, 1);
    }
    if (!folders.scanned) {
        paintNote(hps, IDS_FOLDER_READING, nullptr);
    } else if (!folders.problem.empty()) {
        paintNote(hps, IDS_FOLDER_READ_FAILED, folders.problem.c_str());
    } else if (folders.list.rows.empty()) {
        paintNote(hps, IDS_FOLDER_NO_ROWS, nullptr);
    } else {
        CHAR text[ROW_TEXT_BYTES];
        LONG count = (LONG)folders.shown.size();
        for (LONG onPage = 0; onPage < folders.linesPerPage + 1; onPage++) {
            LONG at = folders.top + onPage;
            if (at >= count) break;
            LONG top = folders.textTop - onPage * folders.lineHeight;
            LONG bottom = top - folders.lineHeight;
            if (bottom >= update.yTop || top <= update.yBottom) continue;
            const FolderRow *row = &folders.list.rows[folders.shown[(std::size_t)at]];
            LONG foreground, background;
            rowColours(row, &foreground, &background);
            GpiSetColor(hps, foreground);
            GpiSetBackColor(hps, background);
            RECTL box = {0, bottom > 0 ? bottom : 0, folders.textWidth, top};
            POINTL start = {0, top - folders.ascent};
            GpiCharStringPosAt(hps, &start, &box, CHS_OPAQUE | CHS_CLIP, rowText(row, text), text, nullptr);
            if (at == folders.cursor) frameRow(hps, bottom, top, foreground);
        }
    }
    WinEndPaint(hps);
    refreshScrollBar();
    return 0;
}

void invalidateFolderRows(void)
{
    if (folders.hwnd) WinInvalidateRect(folders.hwnd, nullptr, FALSE);
}

// "Velk", the folders as messages show names, and the counts once known.
static void setFrameTitle(void)
{
    CHAR format[64], counts[200];
    static CHAR title[8 * PATH_MAX + 300];
    static CHAR names[2][4 * PATH_MAX + 1];
    for (int side = 0; side < 2; side++)
        escapeName(names[side], sizeof names[side], folders.roots[side].c_str(), nullptr);
    WinLoadString(hab, NULLHANDLE, IDS_FOLDER_TITLE, sizeof format, format);
    std::snprintf(title, sizeof title, format, names[0], names[1]);
    if (folders.scanned && folders.problem.empty()) {
        WinLoadString(hab, NULLHANDLE, IDS_FOLDER_COUNTS, sizeof format, format);
        std::snprintf(counts, sizeof counts, format, (unsigned long)folders.differ,
                      (unsigned long)folders.onlyA, (unsigned long)folders.onlyB);
        std::strncat(title, counts, sizeof title - std::strlen(title) - 1);
    }
    WinSetWindowText(hwndFrame, title);
}

static void setTitleLine(void)
{
    CHAR format[100], text[200] = "";
    if (!folders.scanned) {
        WinLoadString(hab, NULLHANDLE, IDS_FOLDER_READING, sizeof text, text);
    } else if (folders.problem.empty()) {
        bool done = folders.compared >= folders.toCompare;
        WinLoadString(hab, NULLHANDLE, done ? IDS_FOLDER_DONE : IDS_FOLDER_PROGRESS, sizeof format, format);
        if (done)
            std::snprintf(text, sizeof text, format, (unsigned long)folders.list.rows.size());
        else
            std::snprintf(text, sizeof text, format, (unsigned long)folders.compared,
                          (unsigned long)folders.toCompare);
    }
    WinSetWindowText(folders.title, text);
}

void showFolderTitles(void)
{
    // The frame shows the comparison's own title while a pair is open.
    if (!folders.pairShown) setFrameTitle();
    setTitleLine();
}
