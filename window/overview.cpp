// The overview strip: both files at once, each as a column scaled to the
// window's height. Every matched block is a rectangle in its block colour in
// both columns, joined by a line; every run of unmatched lines is drawn in
// its file's background colour. Beside each column a marker shows which of
// its lines the page shows. The blocks are drawn when the strip is inside
// the update region; the markers after every paint that walks the rows, so
// they follow every scroll.
#include "window/window.h"

#include "engine/linetable.h"
#include "engine/settings.h"

// Top and bottom of the height band of lines k1..k2 of one file (numbers
// within the file, from 1); products first, then a truncating division.
static LONG bandTop(LONG h, LONG k)
{
    return h - (LONG)((long long)(k - 1) * h / overviewScale);
}

static LONG bandBottom(LONG h, LONG k)
{
    return h - (LONG)((long long)k * h / overviewScale) - 1;
}

static void fill(HPS hps, LONG left, LONG bottom, LONG right, LONG top, LONG colour)
{
    RECTL box = {left, bottom, right, top};
    WinFillRect(hps, &box, colour);
}

LONG drawOverviewBlock(HPS hps, LONG h, LONG first, LONG last)
{
    LONG nA = lineCount[0];
    LONG left, right, top, bottom;
    if (first <= nA) {
        left = layout.fileALeft;
        right = layout.fileARight;
        top = bandTop(h, first);
        bottom = bandBottom(h, last);
    } else {
        left = layout.fileBLeft;
        right = layout.fileBRight;
        top = bandTop(h, first - nA);
        bottom = bandBottom(h, last - nA);
    }
    LONG colour =
        foreSlot[first] == SLOT_UNMATCHED ? slotColour(backSlot[first]) : slotColour(foreSlot[first]);
    fill(hps, left, bottom, right, top, colour);
    return (bottom + top) / 2;
}

static void closeBlock(HPS hps, LONG h, LONG blockA, LONG endA, LONG blockB, LONG endB)
{
    LONG yA = drawOverviewBlock(hps, h, blockA, endA);
    LONG yB = drawOverviewBlock(hps, h, blockB, endB);
    GpiSetColor(hps, slotColour(foreSlot[blockB]));
    POINTL from = {layout.fileARight, yA}, to = {layout.fileBLeft, yB};
    GpiMove(hps, &from);
    GpiLine(hps, &to);
}

void drawOverview(HPS hps, LONG h)
{
    if (overviewScale <= 0) return;
    LONG nA = lineCount[0];

    // Blocks: runs of File A lines whose partners are consecutive File B lines.
    LONG prev = 0, blockA = 0, blockB = 0;
    for (LONG i = 1; i <= nA; ++i) {
        LONG p = partner[i];
        if (prev != 0 && p == prev + 1) {
            prev = p;
            continue;
        }
        if (prev != 0) {
            closeBlock(hps, h, blockA, i - 1, blockB, prev);
            prev = 0;
        }
        if (p != 0) {
            blockA = i;
            blockB = p;
            prev = p;
        }
    }
    if (prev != 0) closeBlock(hps, h, blockA, nA, blockB, prev);

    // Unmatched runs, never crossing from File A into File B.
    LONG run = 0;
    for (LONG i = 1; i <= totalLines; ++i) {
        if (i == nA + 1 && run != 0) {
            drawOverviewBlock(hps, h, run, i - 1);
            run = 0;
        }
        if (partner[i] != 0) {
            if (run != 0) drawOverviewBlock(hps, h, run, i - 1);
            run = 0;
        } else if (run == 0) {
            run = i;
        }
    }
    if (run != 0) drawOverviewBlock(hps, h, run, totalLines);
}

void startMarkers(void)
{
    markers = OverviewMarkers{};
}

void collectMarker(LONG line)
{
    LONG nA = lineCount[0];
    if (line >= 1 && line <= nA) {
        // A line of a kept block stands for its File B partner too, which
        // the composite does not show itself.
        if (currentView == VIEW_COMPOSITE && backSlot[line] == SLOT_MATCHED_BACK) {
            if (markers.firstB == 0) markers.firstB = partner[line];
            markers.lastB = partner[line];
        }
        if (markers.firstA == 0) markers.firstA = line;
        markers.lastA = line;
    } else if (line > nA && line <= totalLines) {
        if (markers.firstB == 0) markers.firstB = line;
        markers.lastB = line;
    }
}

void drawMarkers(HWND hwnd)
{
    LONG h = layout.clientHeight, cx = layout.clientWidth, w = scrollBarWidth;
    LONG aLeft = cx - 11 * w / 2, aRight = cx - 21 * w / 4;
    LONG bLeft = cx - 3 * w / 4, bRight = cx - w / 2;
    LONG nA = lineCount[0];
    HPS hps = WinGetPS(hwnd);
    fill(hps, aLeft, 0, aRight, h, CLR_BACKGROUND);
    fill(hps, bLeft, 0, bRight, h, CLR_BACKGROUND);
    if (overviewScale > 0) {
        if (markers.firstA != 0)
            fill(hps, aLeft, bandBottom(h, markers.lastA), aRight, bandTop(h, markers.firstA), CLR_NEUTRAL);
        if (markers.firstB != 0)
            fill(hps, bLeft, bandBottom(h, markers.lastB - nA), bRight, bandTop(h, markers.firstB - nA),
                 CLR_NEUTRAL);
    }
    WinReleasePS(hps);
}
