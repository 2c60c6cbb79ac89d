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
//
// While every line has a pixel row or more, each block and run is drawn as
// its own rectangle. Once a pixel row stands for several lines, drawing each
// of them would let every short run cover whole rows and every block draw
// its line, and the strip would show everything differing. Then each pixel
// row of a column is drawn in what most of its lines are (matched, in the
// colour of the block with the most lines there, or unmatched); a row whose
// lines are mostly matched but not all gets a mark over the outer third of
// the column (the side away from the connectors) in the file's colour, so
// that both stay visible; and at most one connector starts or ends in each
// pair of pixel rows of a column, the longest block's first. That picture is
// made once per result and height.
#include "window/window.h"

#include <algorithm>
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

// A rectangle of the dense picture: pixel rows bottom..top - 1 of a column,
// across its whole width or only its outer third, in a colour slot.
struct Bar {
    bool fileB, mark;
    LONG bottom, top, slot;
};

// A connector of the dense picture: from height yA of the File A column to
// height yB of the File B column, in a colour slot.
struct Connector {
    LONG yA, yB, slot;
};

// The picture of the strip when its pixel rows stand for several lines
// each, for one height.
struct DensePicture {
    LONG h = 0;
    std::vector<Bar> bars;
    std::vector<Connector> connectors;
};

// What the strip shows of one result, made once from the partners: the
// blocks, then the unmatched runs.
struct StripSummary {
    bool made = false;
    std::vector<StripItem> items;
    DensePicture dense;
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
    summary.dense.h = 0;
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

// The colour slots a pixel row counts lines in: the four block colours and
// the two file backgrounds, by slot number.
#define ROW_SLOTS 8

// Pixel row of line k of a file, counted from the top: the row just below
// the top of its height band.
LONG rowOf(LONG h, LONG k)
{
    return (LONG)((long long)(k - 1) * h / overviewScale);
}

// The first line of a file whose row is r (or would be, past the last row).
LONG firstLineOfRow(LONG h, LONG r)
{
    return (LONG)(((long long)r * overviewScale + h - 1) / h) + 1;
}

// Adds lines k1..k2 of a file, drawn in `slot`, to the line counts of the
// rows they fall in (`counts` holds ROW_SLOTS counts per row).
void countLines(std::vector<LONG> &counts, LONG h, LONG k1, LONG k2, LONG slot)
{
    LONG r1 = rowOf(h, k2);
    for (LONG r = rowOf(h, k1); r <= r1; ++r) {
        LONG from = std::max(k1, firstLineOfRow(h, r)), to = std::min(k2, firstLineOfRow(h, r + 1) - 1);
        counts[(size_t)r * ROW_SLOTS + (size_t)slot] += to - from + 1;
    }
}

LONG slotOf(LONG line)
{
    LONG slot = foreSlot[line] == SLOT_UNMATCHED ? backSlot[line] : foreSlot[line];
    return slot >= 0 && slot < ROW_SLOTS ? slot : SLOT_UNMATCHED;
}

// What each row of one column is drawn in, from its line counts: `full[r]`
// the slot of the whole row (-1 for a row without lines), `marked[r]` the
// slot of the mark over its outer third (-1 for none). Slots from
// SLOT_UNMATCHED on are the unmatched lines'.
void decideRows(const std::vector<LONG> &counts, LONG h, std::vector<LONG> &full, std::vector<LONG> &marked)
{
    for (LONG r = 0; r < h; ++r) {
        const LONG *row = &counts[(size_t)r * ROW_SLOTS];
        LONG matched = 0, unmatched = 0, block = -1, run = -1;
        for (LONG slot = 0; slot < ROW_SLOTS; ++slot) {
            if (row[slot] == 0) continue;
            if (slot < SLOT_UNMATCHED) {
                matched += row[slot];
                if (block < 0 || row[slot] > row[block]) block = slot;
            } else {
                unmatched += row[slot];
                if (run < 0 || row[slot] > row[run]) run = slot;
            }
        }
        full[(size_t)r] = unmatched > matched ? run : block;
        marked[(size_t)r] = unmatched > matched ? -1 : run;
    }
}

// Rows of one slot next to each other become one bar.
void addBars(std::vector<Bar> &bars, const std::vector<LONG> &slots, LONG h, bool fileB, bool mark)
{
    for (LONG r = 0; r < h;) {
        LONG end = r + 1;
        while (end < h && slots[(size_t)end] == slots[(size_t)r]) ++end;
        if (slots[(size_t)r] >= 0) bars.push_back({fileB, mark, h - end, h - r, slots[(size_t)r]});
        r = end;
    }
}

// The pixel row, counted from the top, of height y (clamped into the strip).
LONG rowAt(LONG h, LONG y)
{
    return y < 0 ? h - 1 : y >= h ? 0 : h - 1 - y;
}

// Makes the dense picture for height h. FALSE when memory refuses it.
bool makeDense(LONG h)
{
    DensePicture &picture = summary.dense;
    const std::vector<StripItem> &items = summary.items;
    LONG nA = lineCount[0];
    picture.bars.clear();
    picture.connectors.clear();
    picture.h = 0;
    try {
        std::vector<LONG> countsA((size_t)h * ROW_SLOTS, 0), countsB((size_t)h * ROW_SLOTS, 0);
        auto count = [&](LONG first, LONG last) {
            if (first > nA)
                countLines(countsB, h, first - nA, last - nA, slotOf(first));
            else
                countLines(countsA, h, first, last, slotOf(first));
        };
        for (const StripItem &item : items) {
            count(item.first, item.last);
            if (item.secondFirst != 0) count(item.secondFirst, item.secondLast);
        }
        std::vector<LONG> fullA((size_t)h), markA((size_t)h), fullB((size_t)h), markB((size_t)h);
        decideRows(countsA, h, fullA, markA);
        decideRows(countsB, h, fullB, markB);
        addBars(picture.bars, fullA, h, false, false);
        addBars(picture.bars, fullB, h, true, false);
        addBars(picture.bars, markA, h, false, true);
        addBars(picture.bars, markB, h, true, true);

        // Connectors, the longest blocks first: one whose ends both lie on
        // rows drawn in a block colour, where no connector chosen before
        // starts or ends in the same pair of rows.
        std::vector<size_t> blocks;
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].secondFirst != 0) blocks.push_back(k);
        std::stable_sort(blocks.begin(), blocks.end(), [&](size_t x, size_t y) {
            return items[x].last - items[x].first > items[y].last - items[y].first;
        });
        std::vector<bool> pairA((size_t)(h + 1) / 2, false), pairB((size_t)(h + 1) / 2, false);
        std::vector<size_t> chosen;
        for (size_t k : blocks) {
            const StripItem &item = items[k];
            Fill a = fillOf(h, item.first, item.last), b = fillOf(h, item.secondFirst, item.secondLast);
            LONG rA = rowAt(h, (a.bottom + a.top) / 2), rB = rowAt(h, (b.bottom + b.top) / 2);
            if (fullA[(size_t)rA] < 0 || fullA[(size_t)rA] >= SLOT_UNMATCHED) continue;
            if (fullB[(size_t)rB] < 0 || fullB[(size_t)rB] >= SLOT_UNMATCHED) continue;
            if (pairA[(size_t)rA / 2] || pairB[(size_t)rB / 2]) continue;
            pairA[(size_t)rA / 2] = pairB[(size_t)rB / 2] = true;
            chosen.push_back(k);
        }
        std::sort(chosen.begin(), chosen.end());
        for (size_t k : chosen) {
            const StripItem &item = items[k];
            Fill a = fillOf(h, item.first, item.last), b = fillOf(h, item.secondFirst, item.secondLast);
            picture.connectors.push_back(
                {(a.bottom + a.top) / 2, (b.bottom + b.top) / 2, foreSlot[item.secondFirst]});
        }
    } catch (const std::bad_alloc &) {
        std::vector<Bar>().swap(picture.bars);
        std::vector<Connector>().swap(picture.connectors);
        return false;
    }
    picture.h = h;
    return true;
}

// The dense picture: the connectors first, so that the columns drawn after
// them cover their ends as the blocks' own rectangles do.
void drawDense(HPS hps, LONG h)
{
    if (summary.dense.h != h && !makeDense(h)) return;
    const DensePicture &picture = summary.dense;
    for (const Connector &c : picture.connectors) {
        GpiSetColor(hps, slotColour(c.slot));
        POINTL from = {layout.fileARight, c.yA}, to = {layout.fileBLeft, c.yB};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
    }
    for (const Bar &bar : picture.bars) {
        LONG left = bar.fileB ? layout.fileBLeft : layout.fileALeft;
        LONG right = bar.fileB ? layout.fileBRight : layout.fileARight;
        if (bar.mark) {
            LONG width = std::max((right - left) / 3, (LONG)1);
            if (bar.fileB)
                left = right - width;
            else
                right = left + width;
        }
        fill(hps, left, bar.bottom, right, bar.top, slotColour(bar.slot));
    }
}

// The items are drawn in their order, as walking the lines would draw them,
// but a rectangle that later rectangles of its column cover whole is left
// out, and so is a connector that a later one draws again on the same
// pixels: what remains looks the same, and is at most a few rectangles and
// lines per pixel row however many lines the files have.
void drawEachItem(HPS hps, LONG h)
{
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

} // namespace

void forgetOverview(void)
{
    summary.made = false;
    std::vector<StripItem>().swap(summary.items);
    summary.dense = DensePicture{};
}

void drawOverview(HPS hps, LONG h)
{
    if (overviewScale <= 0 || h <= 0) return;
    if (!summary.made && !makeSummary()) return;
    if (overviewScale <= h)
        drawEachItem(hps, h);
    else
        drawDense(hps, h);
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
