// The search of the Find dialog on a table of one million lines: a whole
// search that finds nothing (every row looked at, as the worst case) in the
// File A view and in the composite, with and without Match case, as whole
// words and as a pattern, and one slice of rows as a step of the window
// thread takes them between two readings of the clock. No window is needed: the search reads the table
// and the view only. The table is the benchmark's own: its line arrays point
// at the benchmark's text and links.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "window/client.h"
#include "window/find.h"

#define TABLE_LINES 1000000

static std::string text;
static std::vector<ULONG> starts;
static std::vector<LONG> next, previous;

// One million lines of File A, 40 to 80 bytes each, starting with a tab;
// the composite lists them in order.
static void makeTable()
{
    static bool made = false;
    if (made) return;
    made = true;
    for (int i = 0; i < TABLE_LINES; ++i) {
        char line[128];
        std::snprintf(line, sizeof line, "\tline %d of the table, Some Words to look through%s\n", i,
                      std::string(i % 31, '.').c_str());
        text += line;
    }
    starts.assign(TABLE_LINES + 2, 0);
    next.assign(TABLE_LINES + 1, 0);
    previous.assign(TABLE_LINES + 1, 0);
    lineStart = starts.data();
    fileText = text.data();
    compositeNext = next.data();
    compositePrev = previous.data();
    size_t at = 0;
    for (LONG x = 1; x <= TABLE_LINES; ++x) {
        starts[x] = (ULONG)at;
        at = text.find('\n', at) + 1;
        next[x - 1] = x;
        previous[x] = x - 1;
    }
    next[TABLE_LINES] = 0;
    previous[0] = TABLE_LINES;
    lineCount[0] = TABLE_LINES;
    lineCount[1] = 0;
    lineCount[2] = TABLE_LINES;
    totalLines = TABLE_LINES;
    fileTextEndA = fileTextEndB = text.data() + text.size(); // the last line ends the text
}

static const char *missing = "some words to find";

static void wholeSearch(benchmark::State &state, USHORT view, BOOL matchCase)
{
    makeTable();
    currentView = view;
    static FindPattern pattern;
    prepareFindPattern(&pattern, missing, (LONG)std::strlen(missing), matchCase);
    static FindSearch search;
    LONG rows = 0;
    for (auto _ : state) {
        LONG first = view == VIEW_COMPOSITE ? compositeNext[0] : 1;
        beginSearch(&search, &pattern, 1, 1, first, -1);
        while (searchRows(&search, 256) == FIND_RUNNING) {}
        rows = search.visited;
        benchmark::DoNotOptimize(search.state);
    }
    if (search.state != FIND_NOT_FOUND) state.SkipWithError("the text was found");
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

static void BM_FindNothingInFileA(benchmark::State &state)
{
    wholeSearch(state, VIEW_FILE_A, (BOOL)state.range(0));
}
BENCHMARK(BM_FindNothingInFileA)->ArgName("matchCase")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

static void BM_FindNothingInTheComposite(benchmark::State &state)
{
    wholeSearch(state, VIEW_COMPOSITE, (BOOL)state.range(0));
}
BENCHMARK(BM_FindNothingInTheComposite)->ArgName("matchCase")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One slice of 256 rows, the most a step looks at between two readings of
// its clock: far below the step's 4 ms.
static void BM_FindSliceOf256Rows(benchmark::State &state)
{
    makeTable();
    currentView = VIEW_COMPOSITE;
    static FindPattern pattern;
    prepareFindPattern(&pattern, missing, (LONG)std::strlen(missing), FALSE);
    static FindSearch search;
    beginSearch(&search, &pattern, 1, 1, compositeNext[0], -1);
    for (auto _ : state) {
        if (searchRows(&search, 256) != FIND_RUNNING) {
            state.PauseTiming();
            beginSearch(&search, &pattern, 1, 1, compositeNext[0], -1);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FindSliceOf256Rows)->Unit(benchmark::kMicrosecond);

// The same whole search with the dialog's Whole word (the text as it is)
// and Regular expression boxes: the platform's compiled pattern, matched
// against each line as the views decode it.
static void patternSearch(benchmark::State &state, const char *text, BOOL wholeWord, BOOL expression)
{
    makeTable();
    currentView = VIEW_COMPOSITE;
    static FindPattern pattern;
    releaseFindPattern(&pattern);
    CHAR error[300];
    if (!prepareFindOptions(&pattern, text, (LONG)std::strlen(text), FALSE, wholeWord, expression, error,
                            sizeof error)) {
        state.SkipWithError(error);
        return;
    }
    static FindSearch search;
    LONG rows = 0;
    for (auto _ : state) {
        beginSearch(&search, &pattern, 1, 1, compositeNext[0], -1);
        while (searchRows(&search, 256) == FIND_RUNNING) {}
        rows = search.visited;
        benchmark::DoNotOptimize(search.state);
    }
    if (search.state != FIND_NOT_FOUND) state.SkipWithError("the text was found");
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

static void BM_FindNothingAsWholeWord(benchmark::State &state)
{
    patternSearch(state, missing, TRUE, FALSE);
}
BENCHMARK(BM_FindNothingAsWholeWord)->Unit(benchmark::kMillisecond);

static void BM_FindNothingAsPattern(benchmark::State &state)
{
    patternSearch(state, "some\\s+w[aeiou]rds?\\s+to\\s+find", FALSE, TRUE);
}
BENCHMARK(BM_FindNothingAsPattern)->Unit(benchmark::kMillisecond);

// One slice of 256 rows of a pattern search, as a step takes them between
// two readings of its clock.
static void BM_FindPatternSliceOf256Rows(benchmark::State &state)
{
    makeTable();
    currentView = VIEW_COMPOSITE;
    static FindPattern pattern;
    releaseFindPattern(&pattern);
    CHAR error[300];
    const char *text = "some\\s+w[aeiou]rds?\\s+to\\s+find";
    prepareFindOptions(&pattern, text, (LONG)std::strlen(text), FALSE, FALSE, TRUE, error, sizeof error);
    static FindSearch search;
    beginSearch(&search, &pattern, 1, 1, compositeNext[0], -1);
    for (auto _ : state) {
        if (searchRows(&search, 256) != FIND_RUNNING) {
            state.PauseTiming();
            beginSearch(&search, &pattern, 1, 1, compositeNext[0], -1);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_FindPatternSliceOf256Rows)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
