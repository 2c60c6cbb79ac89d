// The comparison options of the window's command line, handed to the
// session options of engine/session.h.
#pragma once

#include "app/batch/options.h"
#include "engine/session.h"

// Remembers the comparison options of a parsed command line (the window's).
void setSessionFlags(const BatchOptions *options);
