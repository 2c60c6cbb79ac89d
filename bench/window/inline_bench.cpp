// Changed characters inside lines: what marking them adds to a paint of a
// page of 100 changed lines of 200 characters each (headless). The page is
// painted with the marks off, with them on and everything remembered, and
// with them on after the remembered pairs were forgotten (the first paint
// of a new result: every pair of the page found and every run computed).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/lib/benchwindow.h"
#include "engine/inline.h"
#include "engine/inlineoption.h"
#include "engine/linetable.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "services/services.h"
#include "window/client.h"
#include "window/window.h"

#define CHANGED_LINES 100

static HWND client;

// A word of four to eight letters from a fixed sequence.
static std::string word(unsigned *seed)
{
    *seed = *seed * 1103515245u + 12345u;
    int length = 4 + (int)((*seed >> 16) % 5);
    std::string w;
    for (int k = 0; k < length; ++k) {
        *seed = *seed * 1103515245u + 12345u;
        w += (char)('a' + (*seed >> 16) % 26);
    }
    return w;
}

// One gap of CHANGED_LINES File A lines and as many File B lines, each File
// B line its File A line with every seventh word changed; 200 characters
// each.
static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    a << "start\n";
    b << "start\n";
    unsigned seed = 1;
    for (int i = 0; i < CHANGED_LINES; ++i) {
        std::string lineA, lineB;
        for (int w = 0; lineA.size() < 200; ++w) {
            std::string one = word(&seed);
            lineA += one + " ";
            lineB += (w % 7 == 3 ? word(&seed) : one) + " ";
        }
        a << lineA.substr(0, 200) << "\n";
        b << lineB.substr(0, 200) << "\n";
    }
    a << "end\n";
    b << "end\n";
}

static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (!openBenchWindow("velk-inline-bench", writeFiles)) return false;
    client = hwndClient;
    // Tall enough for the whole page of changed lines.
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 1800, (CHANGED_LINES + 4) * layout.lineHeight + 200,
                    SWP_SIZE);
    pmtestProcessEvents();
    ok = layout.linesPerPage >= CHANGED_LINES && changedPartner(2) != 0;
    if (!ok)
        std::fprintf(stderr, "%d rows per page, pair %d\n", (int)layout.linesPerPage, (int)changedPartner(2));
    return ok;
}

// Paints the text rows of the page that starts at File A's first changed
// line, in the composite.
static void paintPage(benchmark::State &state, USHORT marks, bool forget)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    changesInsideLines = marks;
    position.topLine = 2;
    position.topRow = position.cursorRow = 2;
    RECTL text = {0, scrollBarHeight, layout.textWidth, layout.textTop};
    LONG marked = 0;
    for (LONG line = 2, row = 0; row < CHANGED_LINES; ++row, line = compositeNext[line])
        marked += changedRunsOf(line) != nullptr;
    for (auto _ : state) {
        if (forget) forgetChangedPairs();
        WinInvalidateRect(client, &text, FALSE);
        WinUpdateWindow(client);
    }
    changesInsideLines = 1;
    state.counters["rows per page"] = layout.linesPerPage;
    state.counters["changed rows"] = marked;
}

static void BM_PageOfChangedLinesMarksOff(benchmark::State &state)
{
    paintPage(state, 0, false);
}
BENCHMARK(BM_PageOfChangedLinesMarksOff)->Unit(benchmark::kMicrosecond);

static void BM_PageOfChangedLinesMarksOn(benchmark::State &state)
{
    paintPage(state, 1, false);
}
BENCHMARK(BM_PageOfChangedLinesMarksOn)->Unit(benchmark::kMicrosecond);

static void BM_PageOfChangedLinesFirstPaint(benchmark::State &state)
{
    paintPage(state, 1, true);
}
BENCHMARK(BM_PageOfChangedLinesFirstPaint)->Unit(benchmark::kMicrosecond);

// The engine's part alone: pairing the page's lines and their runs.
static void BM_PairsAndRunsOfThePage(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        forgetChangedPairs();
        for (LONG line = 2; line < 2 + CHANGED_LINES; ++line) benchmark::DoNotOptimize(changedRunsOf(line));
    }
}
BENCHMARK(BM_PairsAndRunsOfThePage)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchWindowBenchmarks(argc, argv);
}
