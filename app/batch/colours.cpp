// PM colour indices as terminal colours.
//
// The sixteen PM colours are the sixteen colours of the standard VGA
// palette, and the sixteen standard terminal colours are that palette too,
// so each index has an exact counterpart among the 16-colour codes (black,
// dark red ... pale grey are the normal colours 0-7, dark grey ... white the
// bright colours 8-15). Terminals that announce direct colour get the RGB
// values the window paints with (pmFixedColourRGB).
#include "app/batch/colours.h"

#include "platform/pm/pm.h"

#include <cstdio>
#include <cstring>

// The standard terminal colour 0-15 of each PM colour index.
struct TerminalColour {
    LONG index;
    UCHAR ansi;
};

static const TerminalColour terminalColours[] = {
    {CLR_WHITE, 15},    {CLR_BLACK, 0},    {CLR_BLUE, 12},   {CLR_RED, 9},
    {CLR_PINK, 13},     {CLR_GREEN, 10},   {CLR_CYAN, 14},   {CLR_YELLOW, 11},
    {CLR_DARKGRAY, 8},  {CLR_DARKBLUE, 4}, {CLR_DARKRED, 1}, {CLR_DARKPINK, 5},
    {CLR_DARKGREEN, 2}, {CLR_DARKCYAN, 6}, {CLR_BROWN, 3},   {CLR_PALEGRAY, 7},
};

static const TerminalColour *findColour(LONG index)
{
    for (const TerminalColour &colour : terminalColours)
        if (colour.index == index) return &colour;
    return nullptr;
}

int chooseAnsiDepth(const char *colorterm)
{
    if (colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return ANSI_24_BIT;
    return ANSI_16_COLOURS;
}

// One layer's parameters: base 30 for the foreground, 40 for the background.
static int formatLayer(LONG index, int base, int depth, char *out)
{
    const TerminalColour *colour = findColour(index);
    ULONG rgb;
    if (!colour || !pmFixedColourRGB(index, &rgb)) return std::sprintf(out, "%d", base + 9);
    if (depth == ANSI_24_BIT)
        return std::sprintf(out, "%d;2;%u;%u;%u", base + 8, (unsigned)(rgb >> 16) & 0xFF,
                            (unsigned)(rgb >> 8) & 0xFF, (unsigned)rgb & 0xFF);
    if (colour->ansi < 8) return std::sprintf(out, "%d", base + colour->ansi);
    return std::sprintf(out, "%d", base + 60 + colour->ansi - 8);
}

std::size_t formatAnsiColours(LONG fore, LONG back, int depth, char *buffer)
{
    char *out = buffer;
    out += std::sprintf(out, "\033[");
    out += formatLayer(fore, 30, depth, out);
    *out++ = ';';
    out += formatLayer(back, 40, depth, out);
    *out++ = 'm';
    *out = '\0';
    return (std::size_t)(out - buffer);
}
