// The dialog templates: title, place and size in dialog units, and the
// controls with their ids, styles and texts.
#include "resources/ids.h"
#include "resources/resources.h"

namespace {

// Frame of every dialog: a title bar only, a dialog border, saves the
// screen under it, invisible until shown.
const ULONG dialogFrame = FS_DLGBORDER | WS_SAVEBITS;

// Static text carries no WS_TABSTOP, so the Tab key passes over it. Controls that take input add
// the flag themselves.
const ULONG label = SS_TEXT | DT_LEFT;
const ULONG centred = SS_TEXT | DT_CENTER;
// ES_AUTOSCROLL lets a text longer than the field scroll sideways as it is typed, which a path in
// a field 136 units wide needs.
const ULONG entry = ES_LEFT | ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP;
const ULONG list = WS_TABSTOP;
const ULONG button = BS_PUSHBUTTON | WS_TABSTOP;
// WS_GROUP starts a new group at this button. The plain buttons after it lack the flag and so join
// its group, which the arrow keys move through; keep this one first in its row.
const ULONG defaultButton = BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP;

// Expands to two initialisers, the element count and then the array, so one use fills two
// neighbouring fields of a template: ITEMS(aboutItems) gives 6, aboutItems. It needs a real array,
// since sizeof on a pointer would give a wrong count.
#define ITEMS(a) sizeof(a) / sizeof(a[0]), a

// Each row is class, text, style, x, y, width, height, id and font. Coordinates start at the
// bottom left, so the buttons at y 8 are the lowest row. File B's half repeats file A's with 176
// added to x (entry field 40 becomes 216), so a change to one half belongs in the other. No button
// here has BS_DEFAULT, and Open adds WS_GROUP by hand. Row order is also the Tab order.
const DLGITEMDEF openFilesItems[] = {
    {WC_STATIC, "File A:", label, 8, 184, 32, 8, DID_NONE, nullptr},
    {WC_ENTRYFIELD, "", entry, 40, 184, 136, 8, IDC_OPEN_ENTRY_A, nullptr},
    {WC_STATIC, "Directory:", label, 8, 168, 40, 8, DID_NONE, nullptr},
    {WC_STATIC, "", label, 48, 168, 128, 8, IDC_OPEN_DIR_A, nullptr},
    {WC_STATIC, "Files", label, 8, 152, 80, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 8, 32, 80, 120, IDC_OPEN_FILES_A, nullptr},
    {WC_STATIC, "Directories", label, 96, 152, 80, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 96, 32, 80, 120, IDC_OPEN_DIRS_A, nullptr},
    {WC_STATIC, "File B:", label, 184, 184, 32, 8, DID_NONE, nullptr},
    {WC_ENTRYFIELD, "", entry, 216, 184, 136, 8, IDC_OPEN_ENTRY_B, nullptr},
    {WC_STATIC, "Directory:", label, 184, 168, 40, 8, DID_NONE, nullptr},
    {WC_STATIC, "", label, 224, 168, 128, 8, IDC_OPEN_DIR_B, nullptr},
    {WC_STATIC, "Files", label, 184, 152, 80, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 184, 32, 80, 120, IDC_OPEN_FILES_B, nullptr},
    {WC_STATIC, "Directories", label, 272, 152, 80, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 272, 32, 80, 120, IDC_OPEN_DIRS_B, nullptr},
    {WC_BUTTON, "Open", button | WS_GROUP, 18, 8, 96, 16, DID_ACCEPT, nullptr},
    {WC_BUTTON, "Cancel", button, 132, 8, 96, 16, DID_DISMISS, nullptr},
    {WC_BUTTON, "Help", button, 246, 8, 96, 16, DID_HELPBUTTON, nullptr},
};

// The text lines are 200 wide at x 4, which centres them in the 208 wide dialog. OK is centred
// too: 88 plus half of 32 is 104.
const DLGITEMDEF aboutItems[] = {
    {WC_STATIC, "Velk", centred, 4, 52, 200, 8, DID_NONE, nullptr},
    {WC_STATIC, "Version 0.1.0", centred, 4, 44, 200, 8, DID_NONE, nullptr},
    {WC_STATIC, "Compares two text files line by line", centred, 4, 36, 200, 8, DID_NONE, nullptr},
    {WC_STATIC, "Free software: use, copy and change it freely", centred, 4, 28, 200, 8, DID_NONE, nullptr},
    {WC_STATIC, "Press F1 in any window for help", centred, 4, 20, 200, 8, DID_NONE, nullptr},
    {WC_BUTTON, "OK", defaultButton, 88, 4, 32, 12, DID_ACCEPT, nullptr},
};

// One colour sample, whose id is the first sample id plus n. It names its own font, 8 point
// Courier, where the other controls pass nullptr.
#define SAMPLE(n, x, y)                                                                                      \
    {                                                                                                        \
        WC_STATIC, "Sample", centred, x, y, 56, 8, IDC_COLOUR_SAMPLE_FIRST + (n), "8.Courier"                \
    }

// The samples form three columns and five rows, numbered along the rows: x is 8 + 64 * column and
// y is 64 - 8 * row. Sample 7 is row 2, column 1, hence 72, 48. Their ids run from
// IDC_COLOUR_SAMPLE_FIRST to that plus 14, so no other control of this dialog may use an id in
// that range.
const DLGITEMDEF colourItems[] = {
    {WC_STATIC, "Use for Colour", label, 8, 144, 112, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 8, 80, 112, 64, IDC_COLOUR_SLOTS, nullptr},
    {WC_STATIC, "Colour Used", label, 128, 144, 64, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 128, 80, 64, 64, IDC_COLOUR_CHOICES, nullptr},
    SAMPLE(0, 8, 64),
    SAMPLE(1, 72, 64),
    SAMPLE(2, 136, 64),
    SAMPLE(3, 8, 56),
    SAMPLE(4, 72, 56),
    SAMPLE(5, 136, 56),
    SAMPLE(6, 8, 48),
    SAMPLE(7, 72, 48),
    SAMPLE(8, 136, 48),
    SAMPLE(9, 8, 40),
    SAMPLE(10, 72, 40),
    SAMPLE(11, 136, 40),
    SAMPLE(12, 8, 32),
    SAMPLE(13, 72, 32),
    SAMPLE(14, 136, 32),
    {WC_BUTTON, "Set", defaultButton, 8, 8, 40, 16, DID_ACCEPT, nullptr},
    {WC_BUTTON, "Cancel", button, 56, 8, 40, 16, DID_DISMISS, nullptr},
    {WC_BUTTON, "Defaults", button, 104, 8, 40, 16, IDC_COLOUR_DEFAULTS, nullptr},
    {WC_BUTTON, "Help", button, 152, 8, 40, 16, DID_HELPBUTTON, nullptr},
};

// BS_CHECKBOX, unlike BS_AUTOCHECKBOX, does not toggle itself on a click: the dialog's code has to
// set the check mark.
const DLGITEMDEF fontItems[] = {
    {WC_STATIC, "Fonts available", label, 8, 72, 104, 8, DID_NONE, nullptr},
    {WC_LISTBOX, "", list, 8, 32, 104, 40, IDC_FONT_LIST, nullptr},
    {WC_BUTTON, "Bold", BS_CHECKBOX | WS_TABSTOP, 120, 68, 36, 12, IDC_FONT_BOLD, nullptr},
    {WC_STATIC, "Sample", centred | DT_VCENTER, 120, 32, 44, 16, IDC_FONT_SAMPLE, nullptr},
    {WC_BUTTON, "Set", defaultButton, 8, 8, 44, 16, DID_ACCEPT, nullptr},
    {WC_BUTTON, "Cancel", button, 60, 8, 44, 16, DID_DISMISS, nullptr},
    {WC_BUTTON, "Help", button, 112, 8, 44, 16, DID_HELPBUTTON, nullptr},
};

// Row n of both columns sits at y 96 - 8 * n, so a default stands beside the current setting with
// id IDC_COLOUR_INFO_FIRST + n; Yellow, row 5, is at 56 on both sides. The left names are fixed
// text and do not follow a change of the defaults made elsewhere. The right ones start empty and
// are reached through their ids.
const DLGITEMDEF colourInfoItems[] = {
    {WC_STATIC, "Default Colours", SS_GROUPBOX, 8, 32, 80, 80, DID_NONE, nullptr},
    {WC_STATIC, "Blue", label, 16, 96, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Dark Pink", label, 16, 88, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Dark Green", label, 16, 80, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Dark Cyan", label, 16, 72, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Black", label, 16, 64, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Yellow", label, 16, 56, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Red", label, 16, 48, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "White", label, 16, 40, 64, 8, DID_NONE, nullptr},
    {WC_STATIC, "Current Settings", SS_GROUPBOX, 96, 32, 80, 80, DID_NONE, nullptr},
    {WC_STATIC, "", label, 104, 96, 64, 8, IDC_COLOUR_INFO_FIRST + 0, nullptr},
    {WC_STATIC, "", label, 104, 88, 64, 8, IDC_COLOUR_INFO_FIRST + 1, nullptr},
    {WC_STATIC, "", label, 104, 80, 64, 8, IDC_COLOUR_INFO_FIRST + 2, nullptr},
    {WC_STATIC, "", label, 104, 72, 64, 8, IDC_COLOUR_INFO_FIRST + 3, nullptr},
    {WC_STATIC, "", label, 104, 64, 64, 8, IDC_COLOUR_INFO_FIRST + 4, nullptr},
    {WC_STATIC, "", label, 104, 56, 64, 8, IDC_COLOUR_INFO_FIRST + 5, nullptr},
    {WC_STATIC, "", label, 104, 48, 64, 8, IDC_COLOUR_INFO_FIRST + 6, nullptr},
    {WC_STATIC, "", label, 104, 40, 64, 8, IDC_COLOUR_INFO_FIRST + 7, nullptr},
    {WC_BUTTON, "OK", defaultButton, 72, 8, 40, 16, DID_ACCEPT, nullptr},
};

// The prompt is split over two statics covering y 32 to 48, and the spin button, 36 to 44, is
// centred beside them. The template holds no limits or starting value for it, so these have to
// come from code.
const DLGITEMDEF tabItems[] = {
    {WC_STATIC, "Spaces equivalent to", label, 8, 40, 96, 8, DID_NONE, nullptr},
    {WC_STATIC, "one TAB character", label, 8, 32, 96, 8, DID_NONE, nullptr},
    {WC_SPINBUTTON, "", SPBS_NUMERICONLY | SPBS_MASTER | WS_TABSTOP, 104, 36, 40, 8, IDC_TAB_WIDTH, nullptr},
    {WC_BUTTON, "OK", defaultButton, 8, 8, 40, 16, DID_ACCEPT, nullptr},
    {WC_BUTTON, "Cancel", button, 56, 8, 40, 16, DID_DISMISS, nullptr},
    {WC_BUTTON, "Help", button, 104, 8, 40, 16, DID_HELPBUTTON, nullptr},
};

// A tilde marks the next letter as the control's mnemonic. The three in use here (c, W, x) differ,
// and a new one must differ from them.
const DLGITEMDEF findItems[] = {
    {WC_STATIC, "Find:", label, 8, 86, 24, 8, DID_NONE, nullptr},
    {WC_ENTRYFIELD, "", entry, 36, 86, 160, 8, IDC_FIND_TEXT, nullptr},
    {WC_BUTTON, "Match ~case", BS_CHECKBOX | WS_TABSTOP, 8, 68, 92, 12, IDC_FIND_MATCH_CASE, nullptr},
    {WC_BUTTON, "~Whole word", BS_CHECKBOX | WS_TABSTOP, 104, 68, 92, 12, IDC_FIND_WHOLE_WORD, nullptr},
    {WC_BUTTON, "Regular e~xpression", BS_CHECKBOX | WS_TABSTOP, 8, 56, 188, 12, IDC_FIND_EXPRESSION,
     nullptr},
    // Two lines: the reason a pattern is not valid may be long.
    {WC_STATIC, "", label | DT_WORDBREAK, 8, 28, 188, 20, IDC_FIND_NOTE, nullptr},
    {WC_BUTTON, "Next", defaultButton, 8, 6, 44, 16, IDC_FIND_NEXT, nullptr},
    {WC_BUTTON, "Previous", button, 56, 6, 44, 16, IDC_FIND_PREVIOUS, nullptr},
    {WC_BUTTON, "Close", button, 104, 6, 44, 16, DID_DISMISS, nullptr},
    {WC_BUTTON, "Help", button, 152, 6, 44, 16, DID_HELPBUTTON, nullptr},
};

// Each row gives id, title, frame style, x, y, width, height, item count and items. A new dialog
// needs its item array above and a row here; ids must be unique, because the search stops at the
// first match.
const DLGTEMPLATEDEF templates[] = {
    {IDD_OPEN_FILES, "Open Files", dialogFrame, 16, 16, 360, 200, ITEMS(openFilesItems)},
    {IDD_ABOUT, "About", dialogFrame, 32, 32, 208, 72, ITEMS(aboutItems)},
    {IDD_COLOURS, "Colour definition", dialogFrame, 32, 32, 200, 160, ITEMS(colourItems)},
    {IDD_FONT, "Set Font Used", dialogFrame, 16, 16, 172, 88, ITEMS(fontItems)},
    {IDD_COLOUR_INFO, "Velk Colours", dialogFrame, 100, 100, 184, 120, ITEMS(colourInfoItems)},
    {IDD_TAB, "Tab setting", dialogFrame, 32, 32, 152, 64, ITEMS(tabItems)},
    {IDD_FIND, "Find", dialogFrame, 32, 32, 204, 104, ITEMS(findItems)},
};

} // namespace

// Looks a template up by its dialog id. The result points into the constant table, so it stays
// valid for the whole run and must not be freed.
const DLGTEMPLATEDEF *findDialogResource(ULONG id)
{
    // The loop variable has to be a reference: with a copy, the address returned would be that of
    // a local that is gone after the return.
    for (const DLGTEMPLATEDEF &t : templates)
        if (t.id == id) return &t;
    // An id without a row gives nullptr, which the caller has to check for.
    return nullptr;
}
