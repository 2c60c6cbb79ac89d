// The comparison options the command line gives the window: they hold for
// this session, and the menu shows them, but the profile keeps the values
// it had for them, unless the user changes one in the menu during the
// session; from then on that option is stored as the user left it.
#pragma once

#include "engine/settings.h"

// A comparison flag the command line leaves as the profile has it.
#define SESSION_FLAG_KEEP (-1)

// The comparison flags a command line can give, in the order of the
// Settings record: ignoreLeadingBlanks, ignoreTrailingBlanks,
// ignoreAllBlanks, caseSensitive, interleaveUnmatched.
#define SESSION_FLAGS 5

// Remembers the comparison flags of a parsed command line (the window's),
// each SESSION_FLAG_KEEP, 0 or 1.
void setSessionFlags(const SHORT given[SESSION_FLAGS]);
// Remembers the command line's "Match repeated lines" switch, which lives
// beside the record (engine/repeatoption.h): SESSION_FLAG_KEEP, 0 or 1.
void setSessionRepeated(SHORT given);
// Lays the remembered options over `record`, the Settings just read from the
// profile, and over the "Match repeated lines" switch read beside it, and
// keeps the values they replace.
void applySessionFlags(Settings *record);
// The menu changed the option `flag` (a member of `settings`, or
// matchRepeatedLines): the profile gets its value when the window closes.
void releaseSessionFlag(const USHORT *flag);
// `record` as the profile is to store it: each option the command line set
// and the menu left alone has its profile value.
void settingsForProfile(const Settings *record, Settings *stored);
// The "Match repeated lines" switch as the profile is to store it.
USHORT repeatedOptionForProfile();
