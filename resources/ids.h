// Identifiers of Velk's resources: commands, pull-downs, dialogs, controls
// shared by several windows, strings, message boxes and help.
#pragma once

// The main frame's menu bar, accelerator table, icon and help table.
#define ID_VELK 1
// The folder window's menu bar and accelerator table; the frame's window id
// while it shows the folder window (its help table entry).
#define ID_FOLDERS 2

// Pull-downs of the menu bar.
#define IDM_FILE    1
#define IDM_VIEW    2
#define IDM_OPTIONS 3
#define IDM_EDIT    4
#define IDM_HELP    9
#define IDM_FOLDER_FILE 5 // the folder window's pull-downs
#define IDM_FOLDER_VIEW 6

// Commands.
#define CMD_OPEN_FILES      10
#define CMD_SAVE_COMPOSITE  11
#define CMD_REFRESH         12
#define CMD_EXIT            13
#define CMD_SHOW_FILE_A     20
#define CMD_SHOW_FILE_B     21
#define CMD_SHOW_COMPOSITE  22
#define CMD_NEXT_DIFFERENCE 24 // View: Next difference, F7, Alt+Down
#define CMD_PREV_DIFFERENCE 25 // View: Previous difference, Shift+F7, Alt+Up
#define CMD_IGNORE_LEADING  30
#define CMD_IGNORE_TRAILING 31
#define CMD_IGNORE_ALL      32
#define CMD_CASE_SENSITIVE  33
#define CMD_INTERLEAVE      34
#define CMD_LINE_NUMBERS    35
#define CMD_DEFINE_COLOURS  36
#define CMD_SET_FONT        37
#define CMD_SET_TAB         38
#define CMD_CHANGES_INSIDE  39
#define CMD_MATCH_REPEATED  40
#define CMD_CUT             41
#define CMD_COPY            42
#define CMD_PASTE           43
#define CMD_DELETE          44
#define CMD_MARK_ALL        45
#define CMD_UNMARK_ALL      46
#define CMD_UNDO            48
#define CMD_REDO            49
#define CMD_FIND            60 // View: Find..., Ctrl+F
#define CMD_FIND_NEXT       61 // View: Find next, Ctrl+G
#define CMD_FIND_PREVIOUS   62 // View: Find previous, Ctrl+Shift+G
#define CMD_FOLDER_OPEN     70 // folder window: compare the cursor row's pair, Enter
#define CMD_FOLDER_ONLY     71 // folder window: show only the rows that differ, Alt+H
#define CMD_FOLDER_LIST     72 // comparison from a folder window: back to the list, Alt+Left
#define CMD_HELP_FOR_HELP   90
#define CMD_ABOUT           91

// Dialog push buttons.
#define DID_ACCEPT     1
#define DID_DISMISS    2
#define DID_HELPBUTTON 3

// Dialog templates.
#define IDD_OPEN_FILES  100
#define IDD_ABOUT       110
#define IDD_COLOURS     120
#define IDD_FONT        140
#define IDD_COLOUR_INFO 150
#define IDD_TAB         160
#define IDD_FIND        190 // modeless

// Controls of the dialog templates, named once for the templates and the
// dialog procedures.
#define IDC_OPEN_ENTRY_A        101 // Open Files: the two name fields,
#define IDC_OPEN_ENTRY_B        102
#define IDC_OPEN_DIR_A          103 // the directory each list shows,
#define IDC_OPEN_DIR_B          104
#define IDC_OPEN_FILES_A        105 // its files
#define IDC_OPEN_FILES_B        106
#define IDC_OPEN_DIRS_A         107 // and its subdirectories
#define IDC_OPEN_DIRS_B         108
#define IDC_COLOUR_SLOTS        121 // Colours: the eight slots,
#define IDC_COLOUR_CHOICES      122 // the sixteen colours,
#define IDC_COLOUR_DEFAULTS     123 // the Defaults button,
#define IDC_COLOUR_SAMPLE_FIRST 124 // 124..138: foreground slot f on background 5 + b is 3f + b
#define IDC_FONT_LIST           141 // Font: the fonts, the sample, Bold
#define IDC_FONT_SAMPLE         142
#define IDC_FONT_BOLD           143
#define IDC_COLOUR_INFO_FIRST   151 // 151..158: current colour of slots 0..7
#define IDC_TAB_WIDTH           161 // Tab: the spin button
#define IDC_FIND_TEXT           191 // Find: the text,
#define IDC_FIND_MATCH_CASE     192 // Match case,
#define IDC_FIND_NOTE           193 // the note (wrapped, not found),
#define IDC_FIND_NEXT           194 // Next and Previous
#define IDC_FIND_PREVIOUS       195
#define IDC_FIND_WHOLE_WORD     196 // Whole word,
#define IDC_FIND_EXPRESSION     197 // Regular expression

// Window ids of message boxes and of the save dialog, used to find help.
#define IDW_CLOSE_QUESTION  170
#define IDW_RELOAD_QUESTION 180
#define IDW_PROBLEM         201
#define IDW_SAVE_DIALOG     256

// Strings.
#define IDS_SLOT_NAME_FIRST     16 // 16..23: names of colour slots 0..7
#define IDS_COLOUR_NAME_FIRST   32 // 32..47: names of colour indices 0..15
#define IDS_COMPOSITE           48
#define IDS_COMPOSITE_EDITED    49
#define IDS_PROBLEM             600
#define IDS_NO_MEMORY           601
#define IDS_TOO_MANY_LINES      602
#define IDS_OPEN_FAILED         603
#define IDS_INFO_FAILED         604
#define IDS_ZERO_LENGTH         605
#define IDS_READ_FAILED         606
#define IDS_CANNOT_QUERY        607
#define IDS_SAVE_QUESTION       608
#define IDS_EXIT_TITLE          609
#define IDS_CLIPBOARD_NO_MEMORY 610
#define IDS_HELP_TITLE          611
#define IDS_CANNOT_FIND         612
#define IDS_SAVE_TITLE          613
#define IDS_SAVE_NO_MEMORY      614
#define IDS_RELOAD_QUESTION     615
#define IDS_RELOAD_TITLE        616
#define IDS_NAME_TOO_LONG       617
#define IDS_FILE_TOO_LARGE      618
#define IDS_EMPTY_NAME          619
#define IDS_SAVE_FAILED         631
#define IDS_SAVE_FILE_KEPT      632 // after a failed save: the old file is as it was
#define IDS_SAVE_FILE_DAMAGED   633 // after a failed save: its old text could not be put back
#define IDS_FIND_WRAPPED_TOP    660
#define IDS_FIND_WRAPPED_BOTTOM 661
#define IDS_FIND_NOT_FOUND      662
#define IDS_FIND_EMPTY          663
#define IDS_FIND_BAD_PATTERN    664 // the reason the pattern does not compile follows
#define IDS_FILES_TOO_LARGE     650
#define IDS_FILE_CHANGED        651
#define IDS_CANNOT_ACCESS       652
#define IDS_NO_DISPLAY          670 // the window program without a display
#define IDS_WINDOW_FAILED       671 // the toolkit cannot start; a reason follows
#define IDS_LABELLED_NAME       672 // a file's real name (%s), then its label (%s)
#define IDS_BAD_COMMAND_LINE    673 // the window program's command line; the reason follows
#define IDS_NO_NEXT_DIFFERENCE  680 // notes after the view's title when F7 or
#define IDS_NO_PREV_DIFFERENCE  681 // Shift+F7 finds no further difference
#define IDS_PROFILE_FAILED      690 // the profile's name and the reason follow
#define IDS_PROFILE_FOR_SESSION 691 // after 690: the choices still hold
#define IDS_FOLDER_TITLE        700 // "Velk", both folders, then the three counts
#define IDS_FOLDER_COUNTS       701
#define IDS_FOLDER_READING      702 // the title line while the folders are read
#define IDS_FOLDER_PROGRESS     703 // ... while files are compared
#define IDS_FOLDER_DONE         704 // ... once every file is compared
#define IDS_ROW_SAME            705 // the state column: ROW_SAME .. ROW_FOLDERS,
#define IDS_ROW_DIFFERS         706 // and ROW_PENDING
#define IDS_ROW_ONLY_A          707
#define IDS_ROW_ONLY_B          708
#define IDS_ROW_SAME_OPTIONS    709
#define IDS_ROW_INCOMPARABLE    710
#define IDS_ROW_FOLDERS         711
#define IDS_ROW_PENDING         712
#define IDS_FOLDER_CANNOT_OPEN  713 // a row whose entries cannot be compared
#define IDS_FOLDER_NO_ROWS      714 // the list is empty
#define IDS_FOLDER_READ_FAILED  715 // a root could not be read; its name and reason follow

// Help panels.
#define PANEL_MAIN         401
#define PANEL_OPEN_FILES   402
#define PANEL_PROBLEM      403
#define PANEL_FILE_MENU    404
#define PANEL_HELP_MENU    405
#define PANEL_KEYS         406
#define PANEL_VIEW_MENU    407
#define PANEL_OPTIONS_MENU 408
#define PANEL_SAVE         409
#define PANEL_EDIT_MENU    410
#define PANEL_UNDO         420
#define PANEL_REDO         421
#define PANEL_CHANGES      415
#define PANEL_REPEATED     416
#define PANEL_COLOUR_INFO  502
#define PANEL_COLOURS      503
#define PANEL_FONT         504
#define PANEL_TAB          505
#define PANEL_RELOAD       507
#define PANEL_FIND         512
#define PANEL_FOLDERS      430 // the folder window
#define PANEL_FOLDER_KEYS  431
#define PANEL_FOLDER_FILE  432 // its menus
#define PANEL_FOLDER_VIEW  433
