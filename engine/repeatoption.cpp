// Loading and storing the "Match repeated lines" switch.
#include "engine/repeatoption.h"

#include "engine/settings.h"
#include "platform/system/prf.h"

USHORT matchRepeatedLines = 1;

void loadRepeatedOption(void)
{
    UCHAR stored[2];
    ULONG size = 0;
    // An entry of another size is none this program wrote.
    if (!PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, REPEATED_OPTION_KEY, &size) ||
        size != sizeof stored)
        return;
    if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, REPEATED_OPTION_KEY, stored, &size) ||
        size != sizeof stored)
        return;
    USHORT value = (USHORT)(stored[0] | stored[1] << 8); // little-endian, as the record
    if (value <= 1) matchRepeatedLines = value;
}

BOOL storeRepeatedOption(USHORT value)
{
    UCHAR stored[2] = {(UCHAR)(value & 0xFF), (UCHAR)(value >> 8)};
    return PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, REPEATED_OPTION_KEY, stored,
                               sizeof stored);
}
