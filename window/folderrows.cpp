// The rows the folder window shows and its cursor.
//
// `shown` lists the rows on view, in the list's diff -r order: all of them,
// or with the differing-only option the rows that differ (changed, in one
// folder only, or not comparable); rows still being compared and folders
// present on both sides are left out of that view until they turn out to
// differ. The cursor is a position in `shown`; when the rows shown change
// it stays on its row, or goes to the nearest row shown after it.
#include "window/folderwin.h"

#include <cstdio>

FolderWindow folders;

bool stateDiffers(USHORT state)
{
    return state == ROW_DIFFERS || state == ROW_ONLY_A || state == ROW_ONLY_B || state == ROW_INCOMPARABLE;
}

FolderRow *cursorRow(void)
{
    if (folders.cursor < 0 || folders.cursor >= (LONG)folders.shown.size()) return nullptr;
    return &folders.list.rows[folders.shown[(std::size_t)folders.cursor]];
}

void showRows(void)
{
    ULONG keep = folders.cursor >= 0 && folders.cursor < (LONG)folders.shown.size()
                     ? folders.shown[(std::size_t)folders.cursor]
                     : 0;
    LONG cursorOnPage = folders.cursor - folders.top;
    folders.shown.clear();
    LONG cursor = -1;
    for (std::size_t n = 0; n < folders.list.rows.size(); n++) {
        if (folders.differingOnly && !stateDiffers(folders.list.rows[n].state)) continue;
        if (cursor < 0 && n >= keep) cursor = (LONG)folders.shown.size();
        folders.shown.push_back((ULONG)n);
    }
    LONG count = (LONG)folders.shown.size();
    if (cursor < 0) cursor = count - 1;
    if (cursor < 0) cursor = 0;
    folders.cursor = cursor;
    // The cursor keeps its place on the page where it can.
    folders.top = cursor - (cursorOnPage >= 0 ? cursorOnPage : 0);
    moveFolderCursor(cursor);
}

static void countState(USHORT state, LONG step)
{
    if (state == ROW_DIFFERS || state == ROW_INCOMPARABLE) folders.differ += step;
    if (state == ROW_ONLY_A) folders.onlyA += step;
    if (state == ROW_ONLY_B) folders.onlyB += step;
}

void countRows(void)
{
    folders.differ = folders.onlyA = folders.onlyB = 0;
    for (const FolderRow &row : folders.list.rows) countState(row.state, 1);
}

void forgetRowState(FolderRow *row)
{
    countState(row->state, -1);
    row->state = ROW_PENDING;
    row->reason = 0;
}

void applyResult(const FolderResult &result)
{
    if (result.row >= folders.list.rows.size()) return;
    FolderRow &row = folders.list.rows[result.row];
    if (row.state != ROW_PENDING) return;
    row.state = result.state;
    if (!result.reason.empty()) {
        row.reason = folders.list.text.size();
        folders.list.text.append(result.reason);
        folders.list.text.push_back('\0');
    }
    countState(row.state, 1);
    folders.compared++;
}

void moveFolderCursor(LONG row)
{
    LONG count = (LONG)folders.shown.size();
    if (row >= count) row = count - 1;
    if (row < 0) row = 0;
    folders.cursor = row;
    LONG page = folders.linesPerPage > 0 ? folders.linesPerPage : 1;
    if (folders.top > row) folders.top = row;
    if (folders.top < row - page + 1) folders.top = row - page + 1;
    // No empty rows below the last one while the list fills the page.
    if (folders.top > count - page) folders.top = count - page;
    if (folders.top < 0) folders.top = 0;
}

LONG nextDifferingRow(LONG direction)
{
    LONG count = (LONG)folders.shown.size();
    for (LONG at = folders.cursor + direction; at >= 0 && at < count; at += direction)
        if (stateDiffers(folders.list.rows[folders.shown[(std::size_t)at]].state)) return at;
    return -1;
}

std::string rowTrouble(const FolderRow *row)
{
    const char *reason = rowReason(&folders.list, row);
    if (reason[0] || row->state != ROW_INCOMPARABLE) return reason;
    // Entries of kinds that are no text: what each folder has.
    char text[128];
    std::snprintf(text, sizeof text, "%s in A, %s in B", entryKindName(row->kind[0], row->empty[0]),
                  entryKindName(row->kind[1], row->empty[1]));
    return text;
}
