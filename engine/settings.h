// The Settings record: every option that outlives one run of Velk. It is at
// the same time the layout of the profile entry ("Velk", "Options"), so its
// 116 bytes are fixed: little-endian, no padding besides the two reserved
// fields. One instance for the process, shared by the window thread and the
// comparison worker (which only reads it).
#pragma once

#include "platform/base.h"

#define SETTINGS_SIZE 116
#define COLOUR_SLOTS  8

// Colour slots: four matched foregrounds, then the roles below.
#define SLOT_MATCHED_FIRST 0 // 0..3
#define SLOT_UNMATCHED     4
#define SLOT_FILE_A_BACK   5
#define SLOT_FILE_B_BACK   6
#define SLOT_MATCHED_BACK  7

struct Settings {
    LONG colour[COLOUR_SLOTS];   //   0: colour index of each slot
    USHORT ignoreLeadingBlanks;  //  32
    USHORT ignoreTrailingBlanks; //  34
    USHORT ignoreAllBlanks;      //  36
    USHORT interleaveUnmatched;  //  38
    SHORT fontPointSize;         //  40
    CHAR fontFaceName[60];       //  42: NUL-terminated, at most 32 bytes used
    USHORT fontSelection;        // 102
    USHORT caseSensitive;        // 104
    USHORT reserved1;            // 106: never read or written
    LONG tabWidth;               // 108: 0..511
    USHORT showLineNumbers;      // 112
    USHORT reserved2;            // 114: never read or written
};

static_assert(sizeof(Settings) == SETTINGS_SIZE, "the profile entry is 116 bytes");
static_assert(offsetof(Settings, colour) == 0);
static_assert(offsetof(Settings, ignoreLeadingBlanks) == 32);
static_assert(offsetof(Settings, ignoreTrailingBlanks) == 34);
static_assert(offsetof(Settings, ignoreAllBlanks) == 36);
static_assert(offsetof(Settings, interleaveUnmatched) == 38);
static_assert(offsetof(Settings, fontPointSize) == 40);
static_assert(offsetof(Settings, fontFaceName) == 42);
static_assert(offsetof(Settings, fontSelection) == 102);
static_assert(offsetof(Settings, caseSensitive) == 104);
static_assert(offsetof(Settings, reserved1) == 106);
static_assert(offsetof(Settings, tabWidth) == 108);
static_assert(offsetof(Settings, showLineNumbers) == 112);
static_assert(offsetof(Settings, reserved2) == 114);

// The built-in colour of each slot, in slot order: blue, dark pink, dark
// green and dark cyan on the matched background, black unmatched text,
// yellow behind File A, red behind File B, white behind matched lines. The
// one list of them, for the initial Settings record and defaultColour.
// clang-format off
#define DEFAULT_SLOT_COLOURS {1, 11, 12, 13, -1, 6, 2, -2}
// clang-format on

extern Settings settings;
// DEFAULT_SLOT_COLOURS; never changed.
extern const LONG defaultColour[COLOUR_SLOTS];

#define SETTINGS_APPLICATION "Velk"
#define SETTINGS_KEY         "Options"

// The built-in defaults.
void defaultSettings(Settings *record);
// Lays the stored entry over `record`: at most 116 bytes, a shorter entry
// replaces only the start. Missing entry: `record` is unchanged. The colours
// are kept as stored, whatever they hold (paintColour decides how they are
// drawn), so a load and a save give the stored bytes back. Any other member
// the entry gives an unusable value (a flag other than 0 or 1, a tab width
// outside 0..511, a face name without its NUL in the first 32 bytes) gets
// its default. Returns the number of bytes taken.
ULONG loadSettings(Settings *record);
// Whether `value` is one of the sixteen colour indices a slot can be given:
// CLR_WHITE (-2), CLR_BLACK (-1), 1 to 6 and 8 to 15.
BOOL isSlotColour(LONG value);
// The colour index that `value`, held for `slot`, is painted in: the value
// itself when it is one of the sixteen, else the slot's default colour.
LONG paintColour(LONG value, int slot);
// The colour index the Settings record's `slot` is painted in.
LONG slotColour(int slot);
// Stores all 116 bytes of `record`; FALSE when the profile could not be written.
BOOL storeSettings(const Settings *record);

// A switch kept under a key of its own beside the Settings record (whose
// 116 bytes stay as they are): a 2-byte entry, little-endian as the record,
// holding 0 or 1. Loading a missing or unusable entry leaves *value as it
// is; storing returns FALSE when the profile could not be written.
void loadStoredSwitch(PCSZ key, USHORT *value);
BOOL storeStoredSwitch(PCSZ key, USHORT value);

// The window thread changes a comparison flag with these while the worker
// may be reading it (a run that then is abandoned): the access is atomic.
void toggleSettingsFlag(USHORT *flag);
USHORT readSettingsFlag(const USHORT *flag);
