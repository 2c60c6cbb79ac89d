// The main window on a composite of about a million lines from each file,
// headless: the first paint of a result (the strip's list made, the page
// drawn), a page down, Next difference and a thumb drag at places spread
// over the whole composite, each of which must stay well inside a frame,
// and a repaint of the overview strip alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "bench/lib/benchwindow.h"
#include "engine/linetable.h"
#include "engine/worker.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"
#include "window/window.h"

#define FILE_LINES 1000000

static HWND client;

// File A of a million lines; File B the same with one line in fifty changed
// and a block of 20,000 lines moved from the first quarter to the end.
static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    std::string moved;
    for (int i = 0; i < FILE_LINES; ++i) {
        std::string line =
            "    value" + std::to_string(i) + " = compute(count, " + std::to_string(i % 97) + ");\n";
        a << line;
        if (i % 50 == 7) line = "    changed" + std::to_string(i) + " = other(limit);\n";
        if (i >= 200000 && i < 220000)
            moved += line;
        else
            b << line;
    }
    b << moved;
}

static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (!openBenchWindow("velk-window-large-bench", writeFiles)) return false;
    client = hwndClient;
    ok = lineCount[0] == FILE_LINES && lineCount[1] == FILE_LINES;
    if (!ok) std::fprintf(stderr, "files of %d and %d lines\n", (int)lineCount[0], (int)lineCount[1]);
    return ok;
}

static void addCounters(benchmark::State &state)
{
    state.counters["composite lines"] = lineCount[2];
    state.counters["rows per page"] = layout.linesPerPage;
}

// The result handed to the window again, then painted whole: what the first
// paint after a comparison costs the window thread.
static void BM_FirstPaintOfAResult(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    for (auto _ : state) {
        WinSendMsg(client, WMU_COMPARE_DONE, MPFROMLONG(compareRequest.load()), 0);
        WinUpdateWindow(client);
    }
    addCounters(state);
}
BENCHMARK(BM_FirstPaintOfAResult)->Unit(benchmark::kMillisecond);

// Rows spread over the whole composite, the same on every run.
static LONG spreadRow(std::mt19937 &random)
{
    return 1 + (LONG)(random() % (unsigned)lineCount[2]);
}

static void BM_PageDownAnywhere(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::mt19937 random(21);
    for (auto _ : state) {
        state.PauseTiming();
        moveCursor(client, spreadRow(random) - position.cursorRow);
        pmtestProcessEvents();
        state.ResumeTiming();
        WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY), MPFROM2SHORT(0, VK_PAGEDOWN));
    }
    addCounters(state);
}
BENCHMARK(BM_PageDownAnywhere)->Unit(benchmark::kMicrosecond);

static void BM_NextDifferenceAnywhere(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::mt19937 random(22);
    for (auto _ : state) {
        state.PauseTiming();
        moveCursor(client, spreadRow(random) - position.cursorRow);
        pmtestProcessEvents();
        state.ResumeTiming();
        WinSendMsg(client, WM_COMMAND, MPFROMSHORT(CMD_NEXT_DIFFERENCE), MPFROM2SHORT(CMDSRC_MENU, 0));
    }
    addCounters(state);
}
BENCHMARK(BM_NextDifferenceAnywhere)->Unit(benchmark::kMicrosecond);

// The slider dragged to a position anywhere on the bar, the page drawn.
static void BM_ThumbDragAnywhere(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    std::mt19937 random(23);
    for (auto _ : state) {
        USHORT bar = (USHORT)(1 + random() % 65535);
        WinSendMsg(client, WM_VSCROLL, MPFROMSHORT(ID_VSCROLL), MPFROM2SHORT(bar, SB_SLIDERTRACK));
        WinUpdateWindow(client);
    }
    addCounters(state);
}
BENCHMARK(BM_ThumbDragAnywhere)->Unit(benchmark::kMicrosecond);

// Ctrl+End and Ctrl+Home by turns: the longest jumps there are.
static void BM_FirstAndLastLineByTurns(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    bool end = true;
    for (auto _ : state) {
        WinSendMsg(client, WM_CHAR, MPFROMSHORT(KC_VIRTUALKEY | KC_CTRL),
                   MPFROM2SHORT(0, end ? VK_END : VK_HOME));
        end = !end;
    }
    addCounters(state);
}
BENCHMARK(BM_FirstAndLastLineByTurns)->Unit(benchmark::kMicrosecond);

// The overview strip alone repainted (its list already made): about 20,000
// blocks and as many runs over a million lines, many to each pixel row.
static void BM_StripOfAMillionLines(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("set-up failed");
        return;
    }
    WinUpdateWindow(client);
    RECTL strip = {layout.textWidth + scrollBarWidth, 0, layout.clientWidth, layout.clientHeight};
    for (auto _ : state) {
        WinInvalidateRect(client, &strip, FALSE);
        WinUpdateWindow(client);
    }
    addCounters(state);
}
BENCHMARK(BM_StripOfAMillionLines)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return runBenchWindowBenchmarks(argc, argv);
}
