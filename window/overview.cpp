// The overview strip: both files at once, each as a column scaled to the
// window's height. Every matched block is a rectangle in its block colour in
// both columns, joined by a line; every run of unmatched lines is drawn in
// its file's background colour. Beside each column a marker shows which of
// its lines the page shows. The blocks are drawn when the strip is inside
// the update region; the markers after every paint that walks the rows, so
// they follow every scroll.
//
// The blocks and runs are listed once per result (the strip shows the two
// files, which editing does not change), so a paint does not walk the lines.
#include "window/window.h"

#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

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

namespace {

// One thing the strip draws, in drawing order: a matched block (its File A
// lines, its File B lines and the connector between them) or a run of
// unmatched lines of one file (second 0).
struct StripItem {
    LONG first, last;             // File A lines of a block, or the run's lines
    LONG secondFirst, secondLast; // File B lines of a block; 0 for a run
};

// What the strip shows of one result, made once from the partners: the
// blocks, then the unmatched runs.
struct StripSummary {
    bool made = false;
    std::vector<StripItem> items;
};

StripSummary summary;

// The blocks, runs of File A lines whose partners are consecutive File B
// lines, then the unmatched runs, never crossing from File A into File B.
// FALSE when memory refuses the list.
bool makeSummary(void)
{
    std::vector<StripItem> &items = summary.items;
    items.clear();
    LONG nA = lineCount[0];
    try {
        LONG prev = 0, blockA = 0, blockB = 0;
        for (LONG i = 1; i <= nA; ++i) {
            LONG p = partner[i];
            if (prev != 0 && p == prev + 1) {
                prev = p;
                continue;
            }
            if (prev != 0) {
                items.push_back({blockA, i - 1, blockB, prev});
                prev = 0;
            }
            if (p != 0) {
                blockA = i;
                blockB = p;
                prev = p;
            }
        }
        if (prev != 0) items.push_back({blockA, nA, blockB, prev});

        LONG run = 0;
        for (LONG i = 1; i <= totalLines; ++i) {
            if (i == nA + 1 && run != 0) {
                items.push_back({run, i - 1, 0, 0});
                run = 0;
            }
            if (partner[i] != 0) {
                if (run != 0) items.push_back({run, i - 1, 0, 0});
                run = 0;
            } else if (run == 0) {
                run = i;
            }
        }
        if (run != 0) items.push_back({run, totalLines, 0, 0});
    } catch (const std::bad_alloc &) {
        std::vector<StripItem>().swap(items);
        return false;
    }
    summary.made = true;
    return true;
}

// A rectangle of one column as drawing it would fill it.
struct Fill {
    bool fileB;
    LONG bottom, top, colour;
};

Fill fillOf(LONG h, LONG first, LONG last)
{
    LONG nA = lineCount[0];
    Fill f;
    f.fileB = first > nA;
    LONG base = f.fileB ? nA : 0;
    f.top = bandTop(h, first - base);
    f.bottom = bandBottom(h, last - base);
    f.colour = foreSlot[first] == SLOT_UNMATCHED ? slotColour(backSlot[first]) : slotColour(foreSlot[first]);
    return f;
}

// Marks in `lastFill` (one entry per pixel row of a column) that fill number
// `number` is the latest to cover the rows from bottom up to top.
void cover(std::vector<ULONG> &lastFill, LONG h, const Fill &f, ULONG number)
{
    LONG from = f.bottom < 0 ? 0 : f.bottom, to = f.top > h ? h : f.top;
    for (LONG y = from; y < to; ++y) lastFill[(size_t)y] = number;
}

unsigned long long heightsKey(const std::pair<LONG, LONG> &heights)
{
    return ((unsigned long long)(ULONG)heights.first << 32) | (ULONG)heights.second;
}

} // namespace

void forgetOverview(void)
{
    summary.made = false;
    std::vector<StripItem>().swap(summary.items);
}

// The items are drawn in their order, as walking the lines would draw them,
// but a rectangle that later rectangles of its column cover whole is left
// out, and so is a connector that a later one draws again on the same
// pixels: what remains looks the same, and is at most a few rectangles and
// lines per pixel row however many lines the files have.
void drawOverview(HPS hps, LONG h)
{
    if (overviewScale <= 0 || h <= 0) return;
    if (!summary.made && !makeSummary()) return;
    const std::vector<StripItem> &items = summary.items;

    // Fill numbers: a block's File A rectangle is 2k + 1 and its File B one
    // 2k + 2 for item k; a run's rectangle 2k + 1. 0 is no fill.
    std::vector<ULONG> lastA((size_t)h, 0), lastB((size_t)h, 0);
    for (size_t k = 0; k < items.size(); ++k) {
        const StripItem &item = items[k];
        Fill f = fillOf(h, item.first, item.last);
        cover(f.fileB ? lastB : lastA, h, f, (ULONG)(2 * k + 1));
        if (item.secondFirst != 0)
            cover(lastB, h, fillOf(h, item.secondFirst, item.secondLast), (ULONG)(2 * k + 2));
    }
    // Whether fill `number` is the latest somewhere in its column.
    std::vector<bool> shown(2 * items.size() + 1, false);
    for (LONG y = 0; y < h; ++y) {
        shown[lastA[(size_t)y]] = true;
        shown[lastB[(size_t)y]] = true;
    }
    // Each connector's two heights, and the last block whose connector
    // joins the same two.
    std::vector<std::pair<LONG, LONG>> ends(items.size(), {0, 0});
    for (size_t k = 0; k < items.size(); ++k) {
        const StripItem &item = items[k];
        if (item.secondFirst == 0) continue;
        Fill a = fillOf(h, item.first, item.last), b = fillOf(h, item.secondFirst, item.secondLast);
        ends[k] = {(a.bottom + a.top) / 2, (b.bottom + b.top) / 2};
    }
    std::unordered_map<unsigned long long, size_t> latest;
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].secondFirst != 0) latest[heightsKey(ends[k])] = k;

    for (size_t k = 0; k < items.size(); ++k) {
        const StripItem &item = items[k];
        Fill f = fillOf(h, item.first, item.last);
        if (shown[2 * k + 1])
            fill(hps, f.fileB ? layout.fileBLeft : layout.fileALeft, f.bottom,
                 f.fileB ? layout.fileBRight : layout.fileARight, f.top, f.colour);
        if (item.secondFirst == 0) continue;
        Fill b = fillOf(h, item.secondFirst, item.secondLast);
        if (shown[2 * k + 2]) fill(hps, layout.fileBLeft, b.bottom, layout.fileBRight, b.top, b.colour);
        if (latest[heightsKey(ends[k])] != k) continue;
        GpiSetColor(hps, slotColour(foreSlot[item.secondFirst]));
        POINTL from = {layout.fileARight, ends[k].first}, to = {layout.fileBLeft, ends[k].second};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
    }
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
