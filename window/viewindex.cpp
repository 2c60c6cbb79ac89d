// Finding a place in a view without walking the view from its start.
//
// In the File A and File B views a position is its line's index less the
// view's first line, so any row is found at once. The composite is a linked
// list: its index keeps the line at every ROW_SAMPLE-th position, so the line
// at any row is a sample and fewer than ROW_SAMPLE / 2 links away. Each view
// also keeps the sorted positions at which a difference starts, so Next and
// Previous difference are a binary search, wherever the cursor is.
//
// An index is built by one walk over its view the first time it is needed
// after a result or an edit, and kept until the next one: the composite's
// edits call compositeChanged, a result calls it too. The walk is linear,
// but it runs once per change of the composite, not per command.
#include "window/window.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"

#define ROW_SAMPLE 128 // composite positions between two kept lines

namespace {

// What an index was built from: if any of it differs the index is old.
struct Source {
    ULONG generation = 0;
    LONG lines = -1, first = -1, entries = -1, nA = -1;

    bool operator==(const Source &) const = default;
};

Source currentSource(void)
{
    return {compositeGeneration, lineCount[currentView], compositeNext[0], entryCount, lineCount[0]};
}

struct ViewIndex {
    Source source;
    std::vector<LONG> samples;     // composite only: the line at rows 1, 1 + ROW_SAMPLE, ...
    std::vector<LONG> differences; // rows at which a difference starts, ascending
    bool complete = false;         // false when memory ran out while building
};

ViewIndex indexes[3];

// Whether `line` follows `before` inside one matched block: the next line of
// the same file, its partner the next line of the partner's file.
bool sameBlock(LONG before, LONG line)
{
    if (before != line - 1 || line > totalLines) return false;
    if ((before <= lineCount[0]) != (line <= lineCount[0])) return false;
    return partner[before] != 0 && partner[line] == partner[before] + 1;
}

} // namespace

// A difference starts at a line whose background is not the matched
// background when the line before it in the view has that background (or
// there is none), and at the first line of a moved block, which has a
// background of its own file like the unmatched lines around it.
BOOL startsDifference(LONG before, LONG line)
{
    if (backSlot[line] == SLOT_MATCHED_BACK) return FALSE;
    if (before == 0 || backSlot[before] == SLOT_MATCHED_BACK) return TRUE;
    return foreSlot[line] != SLOT_UNMATCHED && !sameBlock(before, line);
}

static LONG firstLineOfView(void)
{
    return currentView == VIEW_FILE_A ? 1 : currentView == VIEW_FILE_B ? lineCount[0] + 1 : compositeNext[0];
}

// The index of the current view, built if it is missing or old; nullptr when
// memory refuses it (the callers then walk).
static const ViewIndex *currentIndex(void)
{
    ViewIndex &index = indexes[currentView];
    Source source = currentSource();
    if (index.source == source) return index.complete ? &index : nullptr;
    index.source = source;
    index.complete = false;
    index.samples.clear();
    index.differences.clear();
    try {
        LONG n = lineCount[currentView];
        bool composite = currentView == VIEW_COMPOSITE;
        if (composite) index.samples.reserve((size_t)(n / ROW_SAMPLE + 1));
        LONG before = 0, line = firstLineOfView();
        for (LONG row = 1; row <= n && line != 0; ++row) {
            if (composite && (row - 1) % ROW_SAMPLE == 0) index.samples.push_back(line);
            if (startsDifference(before, line)) index.differences.push_back(row);
            before = line;
            line = composite ? compositeNext[line] : line + 1;
        }
        index.complete = true;
    } catch (const std::bad_alloc &) {
        std::vector<LONG>().swap(index.samples);
        std::vector<LONG>().swap(index.differences);
        return nullptr;
    }
    return &index;
}

LONG lineAtRow(LONG row)
{
    LONG n = lineCount[currentView];
    if (row < 1 || row > n) return 0;
    if (currentView != VIEW_COMPOSITE) return firstLineOfView() + row - 1;
    // From the top line when that is near; else from the nearest sample.
    LONG fromTop = row - position.topRow;
    if (position.topLine != 0 && fromTop > -ROW_SAMPLE && fromTop < ROW_SAMPLE)
        return stepLine(position.topLine, fromTop);
    const ViewIndex *index = currentIndex();
    if (!index) return stepLine(compositeNext[0], row - 1);
    size_t sample = (size_t)(row - 1) / ROW_SAMPLE;
    LONG sampleRow = (LONG)sample * ROW_SAMPLE + 1;
    if (row - sampleRow > ROW_SAMPLE / 2 && sample + 1 < index->samples.size())
        return stepLine(index->samples[sample + 1], row - (sampleRow + ROW_SAMPLE));
    return stepLine(index->samples[sample], row - sampleRow);
}

LONG differenceRow(LONG row, LONG direction)
{
    LONG n = lineCount[currentView];
    if (n == 0) return 0;
    const ViewIndex *index = currentIndex();
    if (!index) {
        // Without an index: the walk from the view's start.
        LONG found = 0, before = 0, line = firstLineOfView();
        for (LONG r = 1; r <= n && line != 0; ++r, before = line, line = stepLine(line, 1)) {
            if (!startsDifference(before, line)) continue;
            if (direction > 0 && r > row) return r;
            if (direction < 0 && r < row) found = r;
        }
        return found;
    }
    const std::vector<LONG> &rows = index->differences;
    if (direction > 0) {
        auto next = std::upper_bound(rows.begin(), rows.end(), row);
        return next == rows.end() ? 0 : *next;
    }
    auto at = std::lower_bound(rows.begin(), rows.end(), row);
    return at == rows.begin() ? 0 : *(at - 1);
}
