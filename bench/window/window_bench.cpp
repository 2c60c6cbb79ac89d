// Painting and scrolling the main window on a composite of 65535 lines,
// headless: one full paint of a page, one row scrolled in (a held Down key),
// and a page scrolled a row at a time and at once (PageDown).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/lib/benchwindow.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "platform/system/dos.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"
#include "window/window.h"

static HWND client;

// File A and File B of 32767 and 32768 lines that share no line, so that
// the composite holds all 65535 of them, on both file backgrounds; the lines
// start with a tab and differ in length.
static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    for (int i = 0; i < 32767; ++i)
        a << "\tline " << i << " of file A, with some text to draw" << std::string(i % 40, '.') << "\n";
    for (int i = 0; i < 32768; ++i)
        b << "\tline " << i << " of file B, other text " << std::string(i % 23, '#') << "\n";
}

static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (!openBenchWindow("velk-window-bench", writeFiles)) return false;
    client = hwndClient;
    ok = lineCount[2] == 65535;
    if (!ok) std::fprintf(stderr, "composite of %d lines\n", (int)lineCount[2]);
    return ok;
}

static void addCounters(benchmark::State &state)
{
    state.counters["composite lines"] = lineCount[2];
    state.counters["rows per page"] = layout.linesPerPage;
}

// Moves to the middle of the composite, where every move scrolls.
static void toMiddle()
{
    moveCursor(client, lineCount[2] / 2 - position.cursorRow);
    pmtestProcessEvents();
}

static void BM_FullPaintOfAPage(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    toMiddle();
    for (auto _ : state) {
        WinInvalidateRect(client, nullptr, TRUE);
        WinUpdateWindow(client);
    }
    addCounters(state);
}
BENCHMARK(BM_FullPaintOfAPage)->Unit(benchmark::kMicrosecond);

// The text rows alone, without the overview strip's blocks.
static void BM_PaintOfTheTextRows(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    toMiddle();
    RECTL text = {0, scrollBarHeight, layout.textWidth, layout.textTop};
    for (auto _ : state) {
        WinInvalidateRect(client, &text, FALSE);
        WinUpdateWindow(client);
    }
    addCounters(state);
}
BENCHMARK(BM_PaintOfTheTextRows)->Unit(benchmark::kMicrosecond);

// Sends `presses` key presses per iteration from the middle of the
// composite, going back to the middle every `resetEvery` iterations so the
// cursor never reaches the end.
static void pressKeys(benchmark::State &state, USHORT key, LONG presses, LONG resetEvery)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    toMiddle();
    LONG iterations = 0;
    for (auto _ : state) {
        for (LONG press = 0; press < presses; ++press)
            WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, key));
        if (++iterations == resetEvery) {
            state.PauseTiming();
            toMiddle();
            iterations = 0;
            state.ResumeTiming();
        }
    }
    addCounters(state);
}

static void BM_DownKeyScrollsOneRow(benchmark::State &state)
{
    pressKeys(state, VK_DOWN, 1, 20000);
}
BENCHMARK(BM_DownKeyScrollsOneRow)->Unit(benchmark::kMicrosecond);

static void BM_PageScrolledRowByRow(benchmark::State &state)
{
    // The page length is known once the window is set up (set-up runs once).
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    pressKeys(state, VK_DOWN, layout.linesPerPage, 500);
}
BENCHMARK(BM_PageScrolledRowByRow)->Unit(benchmark::kMicrosecond);

static void BM_PageDown(benchmark::State &state)
{
    pressKeys(state, VK_PAGEDOWN, 1, 500);
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

// The horizontal range: the widest of 65535 lines in drawn columns, every
// line's tab expanded (measured once per result and per tab width).
static void BM_WidestLineOfTheTable(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    LONG widest = 0;
    for (auto _ : state) {
        forgetWidestLine();
        widest = widestLine();
        benchmark::DoNotOptimize(widest);
    }
    state.counters["widest"] = widest;
    addCounters(state);
}
BENCHMARK(BM_WidestLineOfTheTable)->Unit(benchmark::kMicrosecond);

// The next difference when there is none ahead: the files share no line,
// so the composite is one unmatched run and the search walks all of it.
static void BM_NextDifferenceSearchesTheWholeComposite(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    moveCursor(client, 1 - position.cursorRow);
    pmtestProcessEvents();
    for (auto _ : state) gotoDifference(client, 1);
    if (position.cursorRow != 1) state.SkipWithError("a difference was found");
    addCounters(state);
}
BENCHMARK(BM_NextDifferenceSearchesTheWholeComposite)->Unit(benchmark::kMicrosecond);

// A composite whose lines alternate between matched and unmatched, so that
// the overview strip has one rectangle per line (about 49000 blocks and
// runs over 65532 lines): a full paint of the strip alone.
static void BM_OverviewOfAlternatingLines(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    static bool made = false;
    if (!made) {
        made = true;
        std::ofstream a(fileNameA), b(fileNameB);
        for (int i = 0; i < 16383; ++i) {
            a << "common " << i << "\n"
              << "only in A " << i << "\n";
            b << "common " << i << "\n"
              << "only in B " << i << "\n";
        }
        a.close();
        b.close();
        ULONG posts = 0;
        DosResetEventSem(compareEvent, &posts);
        releaseTables(STAGE_LOAD);
        if (runComparison(STAGE_LOAD) != RUN_COMPLETED) {
            state.SkipWithError(messageText);
            return;
        }
        WinSendMsg(client, WMU_COMPARE_DONE, MPFROMLONG(compareRequest.load()), 0);
        pmtestProcessEvents();
    }
    RECTL strip = {layout.textWidth + scrollBarWidth, 0, layout.clientWidth, layout.clientHeight};
    for (auto _ : state) {
        WinInvalidateRect(client, &strip, FALSE);
        WinUpdateWindow(client);
    }
    state.counters["lines"] = totalLines;
}
BENCHMARK(BM_OverviewOfAlternatingLines)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchWindowBenchmarks(argc, argv);
}
