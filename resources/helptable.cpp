// The help table (resource 1) and its subtables: for every window that can
// be active when help is asked for, the panel of each item and the
// extended-help panel shown otherwise.
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// The Help menu, the same in every window that has one.
#define HELP_MENU_ENTRIES                                                                                    \
    IDM_HELP, PANEL_HELP_MENU, CMD_HELP_FOR_HELP, PANEL_HELP_MENU, SC_HELPEXTENDED, PANEL_HELP_MENU,         \
        SC_HELPKEYS, PANEL_HELP_MENU, SC_HELPINDEX, PANEL_HELP_MENU, CMD_ABOUT, PANEL_HELP_MENU

// Two words per entry (item id, panel), ended by 0.
const HELPSUBTABLE mainSubtable[] = {
    2,
    IDM_FILE,
    PANEL_FILE_MENU,
    CMD_OPEN_FILES,
    PANEL_OPEN_FILES,
    CMD_SAVE_COMPOSITE,
    PANEL_SAVE,
    CMD_REFRESH,
    PANEL_FILE_MENU,
    CMD_FOLDER_LIST,
    PANEL_FOLDERS,
    CMD_EXIT,
    PANEL_FILE_MENU,
    IDM_EDIT,
    PANEL_EDIT_MENU,
    CMD_UNDO,
    PANEL_UNDO,
    CMD_REDO,
    PANEL_REDO,
    CMD_CUT,
    PANEL_EDIT_MENU,
    CMD_COPY,
    PANEL_EDIT_MENU,
    CMD_PASTE,
    PANEL_EDIT_MENU,
    CMD_DELETE,
    PANEL_EDIT_MENU,
    CMD_MARK_ALL,
    PANEL_EDIT_MENU,
    CMD_UNMARK_ALL,
    PANEL_EDIT_MENU,
    IDM_VIEW,
    PANEL_VIEW_MENU,
    CMD_SHOW_FILE_A,
    PANEL_VIEW_MENU,
    CMD_SHOW_FILE_B,
    PANEL_VIEW_MENU,
    CMD_SHOW_COMPOSITE,
    PANEL_VIEW_MENU,
    CMD_NEXT_DIFFERENCE,
    PANEL_VIEW_MENU,
    CMD_PREV_DIFFERENCE,
    PANEL_VIEW_MENU,
    CMD_FIND,
    PANEL_FIND,
    CMD_FIND_NEXT,
    PANEL_FIND,
    CMD_FIND_PREVIOUS,
    PANEL_FIND,
    IDM_OPTIONS,
    PANEL_OPTIONS_MENU,
    CMD_IGNORE_LEADING,
    PANEL_OPTIONS_MENU,
    CMD_IGNORE_TRAILING,
    PANEL_OPTIONS_MENU,
    CMD_IGNORE_ALL,
    PANEL_OPTIONS_MENU,
    CMD_CASE_SENSITIVE,
    PANEL_OPTIONS_MENU,
    CMD_INTERLEAVE,
    PANEL_OPTIONS_MENU,
    CMD_MATCH_REPEATED,
    PANEL_REPEATED,
    CMD_LINE_NUMBERS,
    PANEL_OPTIONS_MENU,
    CMD_CHANGES_INSIDE,
    PANEL_CHANGES,
    CMD_DEFINE_COLOURS,
    PANEL_COLOURS,
    CMD_SET_FONT,
    PANEL_FONT,
    CMD_SET_TAB,
    PANEL_TAB,
    HELP_MENU_ENTRIES,
    0,
};

// The folder window's menus.
const HELPSUBTABLE folderSubtable[] = {
    2,
    IDM_FOLDER_FILE,
    PANEL_FOLDER_FILE,
    CMD_FOLDER_OPEN,
    PANEL_FOLDER_FILE,
    CMD_REFRESH,
    PANEL_FOLDER_FILE,
    CMD_EXIT,
    PANEL_FOLDER_FILE,
    IDM_FOLDER_VIEW,
    PANEL_FOLDER_VIEW,
    CMD_NEXT_DIFFERENCE,
    PANEL_FOLDER_VIEW,
    CMD_PREV_DIFFERENCE,
    PANEL_FOLDER_VIEW,
    CMD_FOLDER_ONLY,
    PANEL_FOLDER_VIEW,
    HELP_MENU_ENTRIES,
    0,
};

// The dialogs' and boxes' subtables are empty: help inside them always
// shows their extended-help panel.
const HELPSUBTABLE emptySubtable[] = {2, 0};

const HELPTABLE helpTable[] = {
    {ID_VELK, mainSubtable, PANEL_MAIN},
    {ID_FOLDERS, folderSubtable, PANEL_FOLDERS},
    {IDD_OPEN_FILES, emptySubtable, PANEL_OPEN_FILES},
    {IDW_SAVE_DIALOG, emptySubtable, PANEL_SAVE},
    {IDD_FONT, emptySubtable, PANEL_FONT},
    {IDD_COLOURS, emptySubtable, PANEL_COLOURS},
    {IDD_COLOUR_INFO, emptySubtable, PANEL_COLOUR_INFO},
    {IDD_TAB, emptySubtable, PANEL_TAB},
    {IDW_PROBLEM, emptySubtable, PANEL_PROBLEM},
    {IDW_CLOSE_QUESTION, emptySubtable, PANEL_SAVE},
    {IDW_RELOAD_QUESTION, emptySubtable, PANEL_RELOAD},
    {IDD_FIND, emptySubtable, PANEL_FIND},
    {0, nullptr, 0},
};

} // namespace

const HELPTABLE *findHelpTableResource(ULONG id)
{
    return id == ID_VELK ? helpTable : nullptr;
}
