// Loading and storing the "Match repeated lines" switch.
#include "engine/repeatoption.h"

#include "engine/settings.h"

USHORT matchRepeatedLines = 1;

void loadRepeatedOption(void)
{
    loadStoredSwitch(REPEATED_OPTION_KEY, &matchRepeatedLines);
}

BOOL storeRepeatedOption(USHORT value)
{
    return storeStoredSwitch(REPEATED_OPTION_KEY, value);
}
