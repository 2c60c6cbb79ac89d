// The user profile: small binary entries keyed by application and key.
//
// On Linux the profile is one INI file, $XDG_CONFIG_HOME/velk/profile.ini
// ($HOME/.config when XDG_CONFIG_HOME is unset, empty or relative). Each
// entry is a line "key=" followed by its bytes in hexadecimal under an
// "[application]" section. A write replaces the whole file atomically (a
// temporary file in the same directory, flushed, then renamed over it), so a
// crash mid-write leaves either the old or the new profile, never a torn one.
#pragma once

#include "platform/base.h"

#define HINI_USERPROFILE ((HINI)-1)

// Copies the entry (application, key) into `buffer`: at most *size bytes.
// *size becomes the number of bytes copied. FALSE, with *size 0, when there
// is no such entry or no readable profile.
BOOL PrfQueryProfileData(HINI ini, PCSZ application, PCSZ key, PVOID buffer, PULONG size);
// The full size of the entry, FALSE when there is none.
BOOL PrfQueryProfileSize(HINI ini, PCSZ application, PCSZ key, PULONG size);
// Stores `size` bytes as the entry (application, key), or deletes the entry
// when `data` is null. Keeps every other entry. FALSE when the profile could
// not be written; the old profile is then unchanged, and errno holds the
// system's reason (EISDIR: a directory in the profile's place, EINVAL:
// something else that is not a regular file, ENOENT: no home directory).
BOOL PrfWriteProfileData(HINI ini, PCSZ application, PCSZ key, const void *data, ULONG size);
// The reason (an errno value) of the first write of the profile that failed
// since the last call, 0 when none did; the call forgets it. Whoever stores
// several entries in a row asks once, after the last.
int takeProfileWriteError(void);

// The profile file's name for the current environment (for tests and
// messages): `size` bytes with the NUL. FALSE when it does not fit or no
// home directory is known.
BOOL profileFileName(PSZ buffer, ULONG size);
