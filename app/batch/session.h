// The comparison options the command line gives the window: they hold for
// this session, and the menu shows them, but the profile keeps the values
// it had for them, unless the user changes one in the menu during the
// session; from then on that option is stored as the user left it.
#pragma once

#include "app/batch/options.h"
#include "engine/settings.h"

// Remembers the comparison options of a parsed command line (the window's).
void setSessionFlags(const BatchOptions *options);
// Lays the remembered options over `record`, the Settings just read from the
// profile, and keeps the values they replace.
void applySessionFlags(Settings *record);
// The menu changed the option `flag` (a member of `settings`): the profile
// gets its value when the window closes.
void releaseSessionFlag(const USHORT *flag);
// `record` as the profile is to store it: each option the command line set
// and the menu left alone has its profile value.
void settingsForProfile(const Settings *record, Settings *stored);
