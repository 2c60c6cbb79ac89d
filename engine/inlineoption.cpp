// Loading and storing the "Changes inside lines" switch.
#include "engine/inlineoption.h"

#include "engine/settings.h"
#include "platform/system/prf.h"

USHORT changesInsideLines = 1;

void loadInlineOption(void)
{
    UCHAR stored[2];
    ULONG size = 0;
    // An entry of another size is none this program wrote.
    if (!PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY, &size) ||
        size != sizeof stored)
        return;
    if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY, stored, &size) ||
        size != sizeof stored)
        return;
    USHORT value = (USHORT)(stored[0] | stored[1] << 8); // little-endian, as the record
    if (value <= 1) changesInsideLines = value;
}

BOOL storeInlineOption(void)
{
    UCHAR stored[2] = {(UCHAR)(changesInsideLines & 0xFF), (UCHAR)(changesInsideLines >> 8)};
    return PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, INLINE_OPTION_KEY, stored,
                               sizeof stored);
}
