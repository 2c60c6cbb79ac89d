// The program's place on the desktop: the name of its desktop entry, by
// which Wayland compositors (which take no icon from the window) find its
// icon and name.
#pragma once

// `name` is the entry's file name without ".desktop". Call before
// WinInitialize.
void setDesktopEntryName(const char *name);
