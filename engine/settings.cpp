// Loading and storing the Settings record as the profile entry.
#include <atomic>
#include <cstring>

#include "engine/settings.h"
#include "platform/system/prf.h"

void defaultSettings(Settings *record) {
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->colour, defaultColour, sizeof record->colour);
  record->ignoreAllBlanks = 1;
  record->caseSensitive = 1;
  record->tabWidth = 4;
}

ULONG loadSettings(Settings *record) {
  // Read into a copy first: the profile never supplies more than the record
  // holds, and a shorter entry replaces only the start.
  unsigned char stored[SETTINGS_SIZE];
  ULONG size = sizeof stored;
  if (!PrfQueryProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, stored, &size)) return 0;
  if (size > SETTINGS_SIZE) size = SETTINGS_SIZE;
  std::memcpy((void *)record, stored, size);
  return size;
}

BOOL storeSettings(const Settings *record) {
  return PrfWriteProfileData(HINI_USERPROFILE, SETTINGS_APPLICATION, SETTINGS_KEY, record, SETTINGS_SIZE);
}

void toggleSettingsFlag(USHORT *flag) {
  std::atomic_ref<USHORT>(*flag).fetch_xor(1, std::memory_order_relaxed);
}

USHORT readSettingsFlag(const USHORT *flag) {
  return std::atomic_ref<USHORT>(*const_cast<USHORT *>(flag)).load(std::memory_order_relaxed);
}
