// What the toolkit says about itself. Qt writes its warnings (a font without
// OpenType support, a missing runtime folder) to standard error, and on a
// failure it cannot go on from (no platform plugin, a thread it cannot
// start) it aborts or waits for ever. Here its warnings are dropped unless
// the environment holds VELK_DEBUG, and such a failure is handed to the
// program as one line, so that it can say so and end.
#pragma once

// Called with one line (without a line feed) that says what failed; it must
// not return.
typedef void (*TOOLKITFAILURE)(const char *reason);

// Call before WinInitialize.
void watchToolkitMessages(TOOLKITFAILURE failure);
