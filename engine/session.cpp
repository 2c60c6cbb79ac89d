// Session options: for each comparison flag, the value the command line
// gave (or SESSION_FLAG_KEEP), and while that holds, the profile's value it
// replaced.
#include "engine/session.h"

#include <cstddef>

#include "engine/repeatoption.h"

// The comparison flags, by their place in the Settings record.
static const std::size_t flagOffset[SESSION_FLAGS] = {
    offsetof(Settings, ignoreLeadingBlanks), offsetof(Settings, ignoreTrailingBlanks),
    offsetof(Settings, ignoreAllBlanks),     offsetof(Settings, caseSensitive),
    offsetof(Settings, interleaveUnmatched),
};

struct SessionFlags {
    SHORT given[SESSION_FLAGS];   // from the command line, or SESSION_FLAG_KEEP
    USHORT stored[SESSION_FLAGS]; // the profile's value, while given holds
    bool overriding[SESSION_FLAGS];
};

static SessionFlags session = {
    {SESSION_FLAG_KEEP, SESSION_FLAG_KEEP, SESSION_FLAG_KEEP, SESSION_FLAG_KEEP, SESSION_FLAG_KEEP},
    {0, 0, 0, 0, 0},
    {false, false, false, false, false}};

// The "Match repeated lines" switch, which lives beside the record.
struct SessionSwitch {
    SHORT given;
    USHORT stored;
    bool overriding;
};

static SessionSwitch repeated = {SESSION_FLAG_KEEP, 0, false};

static USHORT *flagIn(Settings *record, int which)
{
    return (USHORT *)((char *)record + flagOffset[which]);
}

void setSessionFlags(const SHORT given[SESSION_FLAGS])
{
    for (int which = 0; which < SESSION_FLAGS; which++) session.given[which] = given[which];
    for (bool &overriding : session.overriding) overriding = false;
}

void setSessionRepeated(SHORT given)
{
    repeated.given = given;
    repeated.overriding = false;
}

void applySessionFlags(Settings *record)
{
    for (int which = 0; which < SESSION_FLAGS; which++) {
        session.overriding[which] = session.given[which] != SESSION_FLAG_KEEP;
        if (!session.overriding[which]) continue;
        USHORT *flag = flagIn(record, which);
        session.stored[which] = *flag;
        *flag = (USHORT)session.given[which];
    }
    repeated.overriding = repeated.given != SESSION_FLAG_KEEP;
    if (repeated.overriding) {
        repeated.stored = matchRepeatedLines;
        matchRepeatedLines = (USHORT)repeated.given;
    }
}

void releaseSessionFlag(const USHORT *flag)
{
    for (int which = 0; which < SESSION_FLAGS; which++)
        if (flag == flagIn(&settings, which)) session.overriding[which] = false;
    if (flag == &matchRepeatedLines) repeated.overriding = false;
}

void settingsForProfile(const Settings *record, Settings *stored)
{
    *stored = *record;
    for (int which = 0; which < SESSION_FLAGS; which++)
        if (session.overriding[which]) *flagIn(stored, which) = session.stored[which];
}

USHORT repeatedOptionForProfile()
{
    return repeated.overriding ? repeated.stored : readSettingsFlag(&matchRepeatedLines);
}
