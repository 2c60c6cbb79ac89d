// The menu bar and the accelerator table of the main frame (resource 1).
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// Holds the menus and keyboard shortcuts of the two windows, the comparison frame and the folder
// list, as constant tables, and hands them out by resource id. Item arrays are wrapped into
// counted menus by SUBMENU, those menus hang below the entries of a menu bar, and the two lookup
// functions at the end return a bar or an accelerator table. A menu item and its keys meet only in
// the command id: the key names after the tab in an item's text are mere text, so a changed
// shortcut has to be changed in both the text and the accelerator array.
const MENUITEMDEF fileItems[] = {
    {MIS_TEXT, 0, CMD_OPEN_FILES, "~Open files...\tAlt+O, Ctrl+O", nullptr},
    {MIS_TEXT, 0, CMD_SAVE_COMPOSITE, "~Save composite...\tAlt+V, Ctrl+S", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_REFRESH, "~Refresh\tAlt+R, F5", nullptr},
    // Offered once a folder window opened the files.
    {MIS_TEXT, MIA_DISABLED, CMD_FOLDER_LIST, "Back to folder ~list\tAlt+Left", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_EXIT, "E~xit\tF3, Ctrl+Q", nullptr},
};

// Undo, Redo, Cut, Copy and Delete start disabled, while Paste and the two mark commands start
// enabled. The letter after ~ is the item's mnemonic and has to differ from the others in the same
// menu, which is why Undo uses n and leaves u to Unmark All.
const MENUITEMDEF editItems[] = {
    {MIS_TEXT, MIA_DISABLED, CMD_UNDO, "U~ndo\tCtrl+Z", nullptr},
    {MIS_TEXT, MIA_DISABLED, CMD_REDO, "~Redo\tCtrl+Shift+Z, Ctrl+Y", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, MIA_DISABLED, CMD_CUT, "Cu~t\tShift+Del, Ctrl+X", nullptr},
    {MIS_TEXT, MIA_DISABLED, CMD_COPY, "~Copy\tCtrl+Ins, Ctrl+C", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_PASTE, "~Paste\tShift+Ins, Ctrl+V", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, MIA_DISABLED, CMD_DELETE, "~Delete\tDel, Alt+Del", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_MARK_ALL, "~Mark all\tAlt+M, Ctrl+A", nullptr},
    {MIS_TEXT, 0, CMD_UNMARK_ALL, "~Unmark All\tAlt+W", nullptr},
};

// The three views begin as one consistent state: Composite is checked and, being the view already
// shown, disabled, while File A and File B are unchecked and can be chosen. A different starting
// view would need both attributes moved to its item.
const MENUITEMDEF viewItems[] = {
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_SHOW_FILE_A, "File ~A\tAlt+A", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_SHOW_FILE_B, "File ~B\tAlt+B", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, MIA_CHECKED | MIA_DISABLED, CMD_SHOW_COMPOSITE, "~Composite\tAlt+C", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_NEXT_DIFFERENCE, "Next ~difference\tF7, Alt+Down", nullptr},
    {MIS_TEXT, 0, CMD_PREV_DIFFERENCE, "P~revious difference\tShift+F7, Alt+Up", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_FIND, "~Find...\tCtrl+F", nullptr},
    {MIS_TEXT, 0, CMD_FIND_NEXT, "Find ~next\tCtrl+G", nullptr},
    {MIS_TEXT, 0, CMD_FIND_PREVIOUS, "Find ~previous\tCtrl+Shift+G", nullptr},
};

// The check marks given here are only the starting ones: Match repeated lines and Changes inside
// lines begin checked, the other switches unchecked. The last three items carry no MIS_CHECKABLE
// because they open something instead of holding a state, as their dots tell the user.
const MENUITEMDEF optionItems[] = {
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_IGNORE_LEADING, "Ignore ~leading blanks\tAlt+L", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_IGNORE_TRAILING, "Ignore ~trailing blanks\tAlt+T", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_IGNORE_ALL, "~Ignore all blanks\tAlt+I", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_CASE_SENSITIVE, "Case ~sensitive\tAlt+S", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_INTERLEAVE, "Interleave ~unmatched lines\tAlt+U", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, MIA_CHECKED, CMD_MATCH_REPEATED, "Match re~peated lines\tAlt+P", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_LINE_NUMBERS, "Show line ~numbers\tAlt+N", nullptr},
    {MIS_TEXT | MIS_CHECKABLE, MIA_CHECKED, CMD_CHANGES_INSIDE, "Chan~ges inside lines\tAlt+G", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_DEFINE_COLOURS, "Define ~colours used...\tAlt+D", nullptr},
    {MIS_TEXT, 0, CMD_SET_FONT, "Set ~font used...\tAlt+F", nullptr},
    {MIS_TEXT, 0, CMD_SET_TAB, "Set TAB e~quivalent...\tAlt+Q", nullptr},
};

// The three items with an SC_ id need MIS_SYSCOMMAND, which makes them arrive as system commands;
// without it the id would come in as an ordinary command of the program. Their keys F2, F9 and F11
// carry AF_SYSCOMMAND for the same reason. Both menu bars share this array, so a change shows in
// both windows, and HELP_MENU_ENTRIES in the help table lists the same ids.
const MENUITEMDEF helpItems[] = {
    {MIS_TEXT, 0, CMD_HELP_FOR_HELP, "~Help for help...\tShift+F10", nullptr},
    {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_HELPEXTENDED, "~Extended help...\tF2", nullptr},
    {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_HELPKEYS, "~Keys help...\tF9", nullptr},
    {MIS_TEXT | MIS_SYSCOMMAND, 0, SC_HELPINDEX, "Help ~index...\tF11", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_ABOUT, "~About...", nullptr},
};

// Builds the count and pointer of a menu from an array. The argument has to be the array itself:
// with a pointer, sizeof would measure the pointer and give a wrong count. Separators are counted
// too, so fileItems yields 7 for its five commands and two separators.
#define SUBMENU(items)                                                                                       \
    {                                                                                                        \
        sizeof(items) / sizeof(items[0]), items                                                              \
    }
const MENUDEF fileMenu = SUBMENU(fileItems);
const MENUDEF editMenu = SUBMENU(editItems);
const MENUDEF viewMenu = SUBMENU(viewItems);
const MENUDEF optionMenu = SUBMENU(optionItems);
const MENUDEF helpMenu = SUBMENU(helpItems);

// The order here is the order on the bar, whatever the ids are: Edit has id 4 yet stands second,
// before View with id 2. Each entry points to a menu defined above, and those menus are constants
// that last as long as the program.
const MENUITEMDEF barItems[] = {
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_FILE, "~File", &fileMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_EDIT, "~Edit", &editMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_VIEW, "~View", &viewMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_OPTIONS, "~Options", &optionMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_HELP, "~Help", &helpMenu},
};
const MENUDEF menuBar = SUBMENU(barItems);

// Each entry gives flags, key and command. A command may appear several times, as Save composite
// does for Alt+V and Ctrl+S, but a combination of key and modifiers should appear once. Letters
// are written in lower case even with AF_SHIFT: Ctrl+Z is 'z' with AF_CONTROL, and Ctrl+Shift+Z is
// the same 'z' with AF_SHIFT added.
const ACCEL accelerators[] = {
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F2, SC_HELPEXTENDED},
    {AF_VIRTUALKEY, VK_F3, CMD_EXIT},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F9, SC_HELPKEYS},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F10, CMD_HELP_FOR_HELP},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F11, SC_HELPINDEX},
    {AF_VIRTUALKEY | AF_CONTROL, VK_INSERT, CMD_COPY},
    {AF_VIRTUALKEY | AF_SHIFT, VK_INSERT, CMD_PASTE},
    {AF_VIRTUALKEY | AF_SHIFT, VK_DELETE, CMD_CUT},
    // Delete on its own deletes too, as in other programs; like every key
    // here it acts only while its menu item is offered.
    {AF_VIRTUALKEY, VK_DELETE, CMD_DELETE},
    {AF_VIRTUALKEY | AF_ALT, VK_DELETE, CMD_DELETE},
    {AF_CHAR | AF_ALT, 'a', CMD_SHOW_FILE_A},
    {AF_CHAR | AF_ALT, 'b', CMD_SHOW_FILE_B},
    {AF_CHAR | AF_ALT, 'c', CMD_SHOW_COMPOSITE},
    {AF_CHAR | AF_ALT, 'd', CMD_DEFINE_COLOURS},
    {AF_CHAR | AF_ALT, 'f', CMD_SET_FONT},
    {AF_CHAR | AF_ALT, 'g', CMD_CHANGES_INSIDE},
    {AF_CHAR | AF_ALT, 'i', CMD_IGNORE_ALL},
    {AF_CHAR | AF_ALT, 'l', CMD_IGNORE_LEADING},
    {AF_CHAR | AF_ALT, 'm', CMD_MARK_ALL},
    {AF_CHAR | AF_ALT, 'n', CMD_LINE_NUMBERS},
    {AF_CHAR | AF_ALT, 'o', CMD_OPEN_FILES},
    {AF_CHAR | AF_ALT, 'p', CMD_MATCH_REPEATED},
    {AF_CHAR | AF_ALT, 'q', CMD_SET_TAB},
    {AF_CHAR | AF_ALT, 'r', CMD_REFRESH},
    {AF_CHAR | AF_ALT, 's', CMD_CASE_SENSITIVE},
    {AF_CHAR | AF_ALT, 't', CMD_IGNORE_TRAILING},
    {AF_CHAR | AF_ALT, 'u', CMD_INTERLEAVE},
    {AF_CHAR | AF_ALT, 'v', CMD_SAVE_COMPOSITE},
    {AF_CHAR | AF_ALT, 'w', CMD_UNMARK_ALL},
    // The standard keys of the Linux desktop, beside the ones above.
    {AF_CHAR | AF_CONTROL, 'c', CMD_COPY},
    {AF_CHAR | AF_CONTROL, 'x', CMD_CUT},
    {AF_CHAR | AF_CONTROL, 'v', CMD_PASTE},
    {AF_CHAR | AF_CONTROL, 'a', CMD_MARK_ALL},
    {AF_CHAR | AF_CONTROL, 's', CMD_SAVE_COMPOSITE},
    {AF_CHAR | AF_CONTROL, 'o', CMD_OPEN_FILES},
    {AF_CHAR | AF_CONTROL, 'q', CMD_EXIT},
    {AF_VIRTUALKEY, VK_F5, CMD_REFRESH},
    {AF_CHAR | AF_CONTROL, 'z', CMD_UNDO},
    {AF_CHAR | AF_CONTROL | AF_SHIFT, 'z', CMD_REDO},
    {AF_CHAR | AF_CONTROL, 'y', CMD_REDO},
    // From difference to difference in the shown view.
    {AF_VIRTUALKEY | AF_ALT, VK_DOWN, CMD_NEXT_DIFFERENCE},
    {AF_VIRTUALKEY, VK_F7, CMD_NEXT_DIFFERENCE},
    {AF_VIRTUALKEY | AF_ALT, VK_UP, CMD_PREV_DIFFERENCE},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F7, CMD_PREV_DIFFERENCE},
    // Finding a text; F3 stays Exit.
    {AF_CHAR | AF_CONTROL, 'f', CMD_FIND},
    {AF_CHAR | AF_CONTROL, 'g', CMD_FIND_NEXT},
    {AF_CHAR | AF_CONTROL | AF_SHIFT, 'g', CMD_FIND_PREVIOUS},
    // Back to the folder window the files were opened from.
    {AF_VIRTUALKEY | AF_ALT, VK_LEFT, CMD_FOLDER_LIST},
};

// The count is taken from the array, so a new shortcut needs no other change here and the array
// needs no end marker.
const ACCELTABLE acceleratorTable = {sizeof(accelerators) / sizeof(accelerators[0]), 437, accelerators};

// The folder window (resource 2): the list of two folders' rows.
const MENUITEMDEF folderFileItems[] = {
    {MIS_TEXT, 0, CMD_FOLDER_OPEN, "~Compare files\tEnter", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_REFRESH, "~Refresh\tAlt+R, F5", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT, 0, CMD_EXIT, "E~xit\tF3, Ctrl+Q", nullptr},
};

// Next and Previous difference reuse the command ids of the main View menu. Their texts name only
// F7 and Shift+F7, since folderAccelerators has no Alt+Down or Alt+Up.
const MENUITEMDEF folderViewItems[] = {
    {MIS_TEXT, 0, CMD_NEXT_DIFFERENCE, "~Next difference\tF7", nullptr},
    {MIS_TEXT, 0, CMD_PREV_DIFFERENCE, "~Previous difference\tShift+F7", nullptr},
    {MIS_SEPARATOR, 0, 0, nullptr, nullptr},
    {MIS_TEXT | MIS_CHECKABLE, 0, CMD_FOLDER_ONLY, "~Only rows that differ\tAlt+H", nullptr},
};

const MENUDEF folderFileMenu = SUBMENU(folderFileItems);
const MENUDEF folderViewMenu = SUBMENU(folderViewItems);

// File and View read the same as on the main bar but have ids of their own, 5 and 6 instead of 1
// and 2, which lets the folder window's help subtable give them other panels. Help keeps its id
// because the menu below it is the same one.
const MENUITEMDEF folderBarItems[] = {
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_FOLDER_FILE, "~File", &folderFileMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_FOLDER_VIEW, "~View", &folderViewMenu},
    {MIS_TEXT | MIS_SUBMENU, 0, IDM_HELP, "~Help", &helpMenu},
};
const MENUDEF folderMenuBar = SUBMENU(folderBarItems);

// A separate, shorter table: a shortcut added to accelerators does not reach the folder window
// unless it is added here as well. Compare files is listed twice because the main Enter key and
// the one on the numeric pad have different key codes, VK_NEWLINE and VK_ENTER.
const ACCEL folderAccelerators[] = {
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F2, SC_HELPEXTENDED},
    {AF_VIRTUALKEY, VK_F3, CMD_EXIT},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F9, SC_HELPKEYS},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F10, CMD_HELP_FOR_HELP},
    {AF_VIRTUALKEY | AF_SYSCOMMAND, VK_F11, SC_HELPINDEX},
    {AF_VIRTUALKEY, VK_NEWLINE, CMD_FOLDER_OPEN},
    {AF_VIRTUALKEY, VK_ENTER, CMD_FOLDER_OPEN},
    {AF_VIRTUALKEY, VK_F7, CMD_NEXT_DIFFERENCE},
    {AF_VIRTUALKEY | AF_SHIFT, VK_F7, CMD_PREV_DIFFERENCE},
    {AF_VIRTUALKEY, VK_F5, CMD_REFRESH},
    {AF_CHAR | AF_ALT, 'r', CMD_REFRESH},
    {AF_CHAR | AF_ALT, 'h', CMD_FOLDER_ONLY},
    {AF_CHAR | AF_CONTROL, 'q', CMD_EXIT},
};

const ACCELTABLE folderAcceleratorTable = {sizeof(folderAccelerators) / sizeof(folderAccelerators[0]), 437,
                                           folderAccelerators};

} // namespace

// The result points at constant data in this table, so the caller neither frees nor changes it.
const MENUDEF *findMenuResource(ULONG id)
{
    // Id 1 gives the main bar, id 2 the folder window's bar, and any other id, such as 3, falls
    // through to nullptr.
    return id == ID_VELK ? &menuBar : id == ID_FOLDERS ? &folderMenuBar : nullptr;
}

// Takes the same ids as findMenuResource, so one id fetches a window's bar and its matching keys;
// a new window needs a branch in both functions.
const ACCELTABLE *findAccelResource(ULONG id)
{
    return id == ID_VELK ? &acceleratorTable : id == ID_FOLDERS ? &folderAcceleratorTable : nullptr;
}
