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
static const char *missingPattern = "some\\s+w[aeiou]rds?\\s+to\\s+find";

// Times whole searches for `pattern` from the first row of the current
// view, each to its end, and reports the rows one looks at.
static void timeWholeSearches(benchmark::State &state, FindPattern *pattern)
{
    static FindSearch search;
    LONG first = currentView == VIEW_COMPOSITE ? compositeNext[0] : 1;
    LONG rows = 0;
    for (auto _ : state) {
        beginSearch(&search, pattern, 1, 1, first, -1);
        while (searchRows(&search, 256) == FIND_RUNNING) {}
        rows = search.visited;
        benchmark::DoNotOptimize(search.state);
    }
    if (search.state != FIND_NOT_FOUND) state.SkipWithError("the text was found");
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["rows"] = rows;
}

// Times one slice of 256 rows of a search for `pattern` in the composite
// at a time, the most a step looks at between two readings of its clock;
// a search that ends is begun again outside the timing.
static void timeSlices(benchmark::State &state, FindPattern *pattern)
{
    currentView = VIEW_COMPOSITE;
    static FindSearch search;
    beginSearch(&search, pattern, 1, 1, compositeNext[0], -1);
    for (auto _ : state) {
        if (searchRows(&search, 256) != FIND_RUNNING) {
            state.PauseTiming();
            beginSearch(&search, pattern, 1, 1, compositeNext[0], -1);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 256);
}

// Prepares `pattern` as the dialog's Whole word and Regular expression
// boxes ask; false, with the benchmark skipped, when the pattern is refused.
static bool prepareOptions(benchmark::State &state, FindPattern *pattern, const char *text, BOOL wholeWord,
                           BOOL expression)
{
    releaseFindPattern(pattern);
    CHAR error[300];
    if (prepareFindOptions(pattern, text, (LONG)std::strlen(text), FALSE, wholeWord, expression, error,
                           sizeof error))
        return true;
    state.SkipWithError(error);
    return false;
}

static void wholeSearch(benchmark::State &state, USHORT view, BOOL matchCase)
{
    makeTable();
    currentView = view;
    static FindPattern pattern;
    prepareFindPattern(&pattern, missing, (LONG)std::strlen(missing), matchCase);
    timeWholeSearches(state, &pattern);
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

// One slice of 256 rows: far below the step's 4 ms.
static void BM_FindSliceOf256Rows(benchmark::State &state)
{
    makeTable();
    static FindPattern pattern;
    prepareFindPattern(&pattern, missing, (LONG)std::strlen(missing), FALSE);
    timeSlices(state, &pattern);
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
    if (prepareOptions(state, &pattern, text, wholeWord, expression)) timeWholeSearches(state, &pattern);
}

static void BM_FindNothingAsWholeWord(benchmark::State &state)
{
    patternSearch(state, missing, TRUE, FALSE);
}
BENCHMARK(BM_FindNothingAsWholeWord)->Unit(benchmark::kMillisecond);

static void BM_FindNothingAsPattern(benchmark::State &state)
{
    patternSearch(state, missingPattern, FALSE, TRUE);
}
BENCHMARK(BM_FindNothingAsPattern)->Unit(benchmark::kMillisecond);

// One slice of 256 rows of a pattern search.
static void BM_FindPatternSliceOf256Rows(benchmark::State &state)
{
    makeTable();
    static FindPattern pattern;
    if (prepareOptions(state, &pattern, missingPattern, FALSE, TRUE)) timeSlices(state, &pattern);
}
BENCHMARK(BM_FindPatternSliceOf256Rows)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
