// Loading and storing the Settings record as the profile entry.
#include <atomic>
#include <cstring>

#include "engine/settings.h"
#include "platform/system/prf.h"

void defaultSettings(Settings *record)
{
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->colour, defaultColour, sizeof record->colour);
    record->ignoreAllBlanks = 1;
    record->caseSensitive = 1;
    record->tabWidth = 4;
}

BOOL isSlotColour(LONG value)
{
    return value >= -2 && value <= 15 && value != 0 && value != 7;
}

LONG paintColour(LONG value, int slot)
{
    if (slot < 0 || slot >= COLOUR_SLOTS) return defaultColour[0];
    return isSlotColour(value) ? value : defaultColour[slot];
}

LONG slotColour(int slot)
{
    return paintColour(slot >= 0 && slot < COLOUR_SLOTS ? settings.colour[slot] : 0, slot);
}

static void keepFlag(USHORT *flag, USHORT fallback)
{
    if (*flag > 1) *flag = fallback;
}

// A damaged or hand-edited entry may hold values the window cannot use:
// such a member gets its default; every usable value stays as stored. The
// colours stay as stored even when unusable: they are painted in their
// slot's default colour, and change only when the user sets colours.
static void repairSettings(Settings *record)
{
    keepFlag(&record->ignoreLeadingBlanks, 0);
    keepFlag(&record->ignoreTrailingBlanks, 0);
    keepFlag(&record->ignoreAllBlanks, 1);
    keepFlag(&record->interleaveUnmatched, 0);
    keepFlag(&record->caseSensitive, 1);
    keepFlag(&record->showLineNumbers, 0);
    if (record->tabWidth < 0 || record->tabWidth > 511) record->tabWidth = 4;
    // The face name must end within its 32 usable bytes; one that does not
    // is no name at all (the tail bytes stay as they are).
    if (std::memchr(record->fontFaceName, '\0', 32) == nullptr) record->fontFaceName[0] = '\0';
}

ULONG loadSettings(Settings *record)
{
    // Read into a copy first: the profile never supplies more than the record
    // holds, and a shorter entry replaces only the start.
    unsigned char stored[SETTINGS_SIZE];
    ULONG size = sizeof stored;
    if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, stored, &size)) return 0;
    if (size > SETTINGS_SIZE) size = SETTINGS_SIZE;
    std::memcpy((void *)record, stored, size);
    repairSettings(record);
    return size;
}

BOOL storeSettings(const Settings *record)
{
    return PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, record, SETTINGS_SIZE);
}

void toggleSettingsFlag(USHORT *flag)
{
    std::atomic_ref<USHORT>(*flag).fetch_xor(1, std::memory_order_relaxed);
}

USHORT readSettingsFlag(const USHORT *flag)
{
    return std::atomic_ref<USHORT>(*const_cast<USHORT *>(flag)).load(std::memory_order_relaxed);
}

void loadStoredSwitch(PCSZ key, USHORT *value)
{
    UCHAR stored[2];
    ULONG size = 0;
    // An entry of another size is none this program wrote.
    if (!PrfQueryProfileSize(HINI_USERPROFILE, SETTINGS_APPLICATION, key, &size) || size != sizeof stored)
        return;
    if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, key, stored, &size) ||
        size != sizeof stored)
        return;
    USHORT read = (USHORT)(stored[0] | stored[1] << 8);
    if (read <= 1) *value = read;
}

BOOL storeStoredSwitch(PCSZ key, USHORT value)
{
    UCHAR stored[2] = {(UCHAR)(value & 0xFF), (UCHAR)(value >> 8)};
    return PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, key, stored, sizeof stored);
}
