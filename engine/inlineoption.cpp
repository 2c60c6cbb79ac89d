// Loading and storing the "Changes inside lines" switch.
#include "engine/inlineoption.h"

#include "engine/settings.h"

USHORT changesInsideLines = 1;

void loadInlineOption(void)
{
    loadStoredSwitch(INLINE_OPTION_KEY, &changesInsideLines);
}

BOOL storeInlineOption(void)
{
    return storeStoredSwitch(INLINE_OPTION_KEY, changesInsideLines);
}
