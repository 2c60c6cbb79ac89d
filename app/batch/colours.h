// Terminal colours for the listing: the PM colour indices of the Settings
// slots as ANSI (SGR) escape sequences.
#pragma once

#include "platform/base.h"

#include <cstddef>

// Colour depth of the escapes.
#define ANSI_16_COLOURS 0 // the sixteen standard terminal colours
#define ANSI_24_BIT     1 // direct RGB colours

// Which depth the terminal takes: 24-bit when COLORTERM says "truecolor" or
// "24bit", else the sixteen standard colours. colorterm may be nullptr.
int chooseAnsiDepth(const char *colorterm);

// Writes into buffer (NUL-terminated) the SGR sequence that selects
// foreground colour index fore and background colour index back, e.g.
// "\033[94;107m". An index that is no stored colour (CLR_BACKGROUND,
// CLR_NEUTRAL or anything unknown) selects the terminal's default colour of
// that layer. Returns the sequence's length; buffer needs 48 bytes.
std::size_t formatAnsiColours(LONG fore, LONG back, int depth, char *buffer);
