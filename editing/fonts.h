// The display fonts: the fixed-pitch fonts the views can be drawn with, and
// the one they are drawn with now.
#pragma once

#include "platform/base.h"
#include "platform/pm/pm.h"

struct FontChoice {
    FATTRS attrs;     // logical-font request that selects exactly this font
    FontChoice *next; // next entry, or nullptr
    SHORT pointSize;  // nominal size in whole points
};

extern FontChoice *fontList;    // first entry, or nullptr
extern FontChoice *currentFont; // font the window draws with, or nullptr (default font)

// Builds fontList from the display's fixed-pitch fonts and chooses
// currentFont: the font Settings names when it is offered, else the
// desktop's fixed-pitch font, else the smallest. Called once, when the client window is created.
FontChoice *enumerateDisplayFonts(HWND hwnd);
