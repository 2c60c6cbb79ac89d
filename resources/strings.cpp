// The string table. Texts that end in a blank have a name appended by the
// caller.
#include "resources/strings.h"

#include "resources/ids.h"

namespace {

// Maps numeric string ids to the program's fixed English texts. The entries sit in one constant
// array, and findResourceString walks it from the start until an id matches. Nothing is copied or
// allocated: the caller gets a pointer to the literal itself, which stays valid for the whole run
// and must not be freed or written to.
struct StringEntry {
    ULONG id;
    // Some texts are format strings, so the number, order and type of their conversions are a
    // contract with the code that fills them in: IDS_FOLDER_COUNTS takes three unsigned longs,
    // first the differing rows, then those only in A, then those only in B.
    const char *text;
};

// The order of entries is free, and the 660s do stand before the 650s, but ids should be unique
// because a second entry with the same id would never be found. Ids 16 to 23 and 32 to 47 are
// reached by adding an index to a first id: colour 1 is 32 + 1 = 33, "Blue". Index 16 would land
// on 48, "Composite", so callers have to check the range first.
const StringEntry stringTable[] = {
    {16, "matched foreground #1"},
    {17, "matched foreground #2"},
    {18, "matched foreground #3"},
    {19, "matched foreground #4"},
    {20, "unmatched foreground"},
    {21, "file A background"},
    {22, "file B background"},
    {23, "matched background"},
    {32, "White"},
    {33, "Blue"},
    {34, "Red"},
    {35, "Pink"},
    {36, "Green"},
    {37, "Cyan"},
    {38, "Yellow"},
    {39, "Black"},
    {40, "Dark Grey"},
    {41, "Dark Blue"},
    {42, "Dark Red"},
    {43, "Dark Pink"},
    {44, "Dark Green"},
    {45, "Dark Cyan"},
    {46, "Brown"},
    {47, "Pale Grey"},
    {IDS_COMPOSITE, "Composite"},
    {IDS_COMPOSITE_EDITED, "Composite (EDITED)"},
    {IDS_PROBLEM, "Problem"},
    {IDS_NO_MEMORY, "Can not allocate memory"},
    {IDS_TOO_MANY_LINES, "Too many lines - must be less than 65536 in total"},
    {IDS_OPEN_FAILED, "Failed to open file: "},
    {IDS_INFO_FAILED, "Failed to get information for "},
    {IDS_ZERO_LENGTH, "Zero length file: "},
    {IDS_READ_FAILED, "Error occurred while reading the file: "},
    {IDS_CANNOT_QUERY, "Cannot query "},
    {IDS_SAVE_QUESTION, "Do you want to save the changed composite?"},
    {IDS_EXIT_TITLE, "Exit Velk"},
    {IDS_CLIPBOARD_NO_MEMORY, "Can not allocate memory to write to clipboard"},
    {IDS_HELP_TITLE, "Velk Help Window"},
    {IDS_CANNOT_FIND, "Can not find: "},
    {IDS_SAVE_TITLE, "Save composite"},
    {IDS_SAVE_NO_MEMORY, "Can not allocate memory while saving composite"},
    {IDS_RELOAD_QUESTION, "Do you want to overwrite the changed composite in memory?"},
    {IDS_RELOAD_TITLE, "Refresh Composite"},
    {IDS_NAME_TOO_LONG, "Name too long: "},
    {IDS_FILE_TOO_LARGE, "File too large to compare: "},
    {IDS_EMPTY_NAME, "The file name is empty: give the name of a file"},
    {IDS_SAVE_FAILED, "Can not save the composite to "},
    {IDS_SAVE_FILE_KEPT, "The file keeps its old text."},
    {IDS_SAVE_FILE_DAMAGED, "Its old text could not be written back: the file may hold part of the composite. "
                            "Save the composite to another file."},
    {IDS_FIND_WRAPPED_TOP, "Search wrapped to the top"},
    {IDS_FIND_WRAPPED_BOTTOM, "Search wrapped to the bottom"},
    {IDS_FIND_NOT_FOUND, "Not found: "},
    {IDS_FIND_EMPTY, "Type the text to find"},
    {IDS_FIND_BAD_PATTERN, "Not a valid pattern: "},
    {IDS_FILES_TOO_LARGE, "File A and File B together are too large to compare"},
    {IDS_FILE_CHANGED, "The file changed while it was being read: "},
    {IDS_CANNOT_ACCESS, "Can not access: "},
    {IDS_NO_DISPLAY, "No display found: the DISPLAY variable is not set (--composite and --listing work "
                     "without a display)"},
    {IDS_WINDOW_FAILED, "Can not start the window: "},
    {IDS_LABELLED_NAME, "%s (label %s)"},
    {IDS_BAD_COMMAND_LINE, "Velk compares two files, and can not use this command line: "},
    {IDS_NO_NEXT_DIFFERENCE, "No further difference below"},
    {IDS_NO_PREV_DIFFERENCE, "No further difference above"},
    {IDS_PROFILE_FAILED, "Can not store the settings in "},
    {IDS_PROFILE_FOR_SESSION, "The choices made hold until Velk ends."},
    {IDS_FOLDER_TITLE, "Velk %s %s"},
    {IDS_FOLDER_COUNTS, " (%lu differ, %lu only in A, %lu only in B)"},
    {IDS_FOLDER_READING, "Reading the folders..."},
    {IDS_FOLDER_PROGRESS, "Comparing: %lu of %lu files compared"},
    {IDS_FOLDER_DONE, "%lu rows, every file compared"},
    {IDS_ROW_SAME, "identical"},
    {IDS_ROW_DIFFERS, "differs"},
    {IDS_ROW_ONLY_A, "only in A"},
    {IDS_ROW_ONLY_B, "only in B"},
    {IDS_ROW_SAME_OPTIONS, "same (options)"},
    {IDS_ROW_INCOMPARABLE, "not comparable"},
    {IDS_ROW_FOLDERS, "folder"},
    {IDS_ROW_PENDING, "comparing"},
    {IDS_FOLDER_CANNOT_OPEN, "These entries cannot be compared as files: "},
    {IDS_FOLDER_NO_ROWS, "Both folders are empty"},
    {IDS_FOLDER_READ_FAILED, "Can not read the folder "},
};

} // namespace

const char *findResourceString(ULONG id)
{
    // A plain linear search, which needs no sorted table: id 33 is found at the tenth comparison,
    // after the eight slot names and "White".
    for (const StringEntry &entry : stringTable)
        if (entry.id == id) return entry.text;
    // Reached for ids in the gaps too, such as 24, so a caller that computes an id has to expect
    // nullptr.
    return nullptr;
}
