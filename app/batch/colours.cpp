// PM colour indices as terminal colours.
//
// The sixteen PM colours are the sixteen colours of the standard VGA
// palette, and the sixteen standard terminal colours are that palette too,
// so each index has an exact counterpart among the 16-colour codes (black,
// dark red ... pale grey are the normal colours 0-7, dark grey ... white the
// bright colours 8-15). Terminals that announce direct colour get the RGB
// values themselves.
#include "app/batch/colours.h"

#include <cstdio>
#include <cstring>

struct PmColour {
    LONG index;
    UCHAR red, green, blue;
    UCHAR ansi;        // standard terminal colour 0-15
};

static const PmColour pmColours[] = {
    {-2, 255, 255, 255, 15},   // CLR_WHITE
    {-1, 0, 0, 0, 0},          // CLR_BLACK
    {1, 0, 0, 255, 12},        // CLR_BLUE
    {2, 255, 0, 0, 9},         // CLR_RED
    {3, 255, 0, 255, 13},      // CLR_PINK
    {4, 0, 255, 0, 10},        // CLR_GREEN
    {5, 0, 255, 255, 14},      // CLR_CYAN
    {6, 255, 255, 0, 11},      // CLR_YELLOW
    {8, 128, 128, 128, 8},     // CLR_DARKGRAY
    {9, 0, 0, 128, 4},         // CLR_DARKBLUE
    {10, 128, 0, 0, 1},        // CLR_DARKRED
    {11, 128, 0, 128, 5},      // CLR_DARKPINK
    {12, 0, 128, 0, 2},        // CLR_DARKGREEN
    {13, 0, 128, 128, 6},      // CLR_DARKCYAN
    {14, 128, 128, 0, 3},      // CLR_BROWN
    {15, 204, 204, 204, 7},    // CLR_PALEGRAY
};

static const PmColour *findColour(LONG index)
{
    for (const PmColour &colour : pmColours)
        if (colour.index == index)
            return &colour;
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
    const PmColour *colour = findColour(index);
    if (!colour)
        return std::sprintf(out, "%d", base + 9);
    if (depth == ANSI_24_BIT)
        return std::sprintf(out, "%d;2;%u;%u;%u", base + 8, colour->red, colour->green, colour->blue);
    if (colour->ansi < 8)
        return std::sprintf(out, "%d", base + colour->ansi);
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
