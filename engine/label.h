// Labels: names the user gives File A and File B (--label, -L) to be shown
// in their place, such as "a/main.c" for a temporary file that a version
// control tool made. The real names are still the ones read.
#pragma once

#include "platform/base.h"

// Side 0 is File A, 1 File B. Gives `side` the label `label` (copied; null
// removes it). It names no file until bindFileLabel ties it to one.
void setFileLabel(int side, PCSZ label);
// Ties the label of `side` to the full name `name` as start-up resolved it
// (a directory name ending in '/' also covers the file the run completes it
// with). Called before the worker runs.
void bindFileLabel(int side, PCSZ name);
// The label of `side` as given, bound or not; nullptr when there is none.
PCSZ fileLabel(int side);
// The name to show for `side` when its file name is `name`: its label while
// the label names that file, else `name` itself.
PCSZ shownFileName(int side, PCSZ name);
// The name a message about reading or opening `side`'s file `name` gives:
// the real name, with the label beside it while the label names that file
// ("/tmp/x (label a/main.c)"), formatted into buffer (size bytes); `name`
// itself when no label applies.
PCSZ labelledFileName(int side, PCSZ name, PSZ buffer, ULONG size);
