// Mark all, Copy, Cut, Paste and Save composite on a composite of two
// million lines (a million from each file, none alike, about 80 MB),
// headless through the client window procedure. Cut is followed by an Undo
// outside the timing, so every Cut takes the whole composite; Paste puts the
// copied text (two million lines) after the first line, and its Undo is
// outside the timing too.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "bench/lib/benchwindow.h"
#include "engine/linetable.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "window/client.h"

// Lines in each of the two files. No line occurs twice, so the composite should hold 2 * 1000000 =
// 2000000 lines, which setUp checks.
#define FILE_LINES 1000000

static HWND client;
static std::string savePath;

// Stands in for the user in the Save dialog: it fills in savePath and answers OK, so a save
// command runs through without input. Each save goes to the same file, so later ones replace an
// existing one.
static LONG answerSave(PFILEDLG dialog)
{
    std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", savePath.c_str());
    return DID_OK;
}

static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    for (int i = 0; i < FILE_LINES; ++i) {
        // The serial number keeps lines apart within a file, and the words "value" and "other"
        // keep the files apart. For i = 100 the arguments are 100 % 97 = 3 here and 100 % 89 = 11
        // in File B.
        a << "    value" << i << " = compute(count, " << i % 97 << "); // a\n";
        b << "    other" << i << " = compute(limit, " << i % 89 << "); // b\n";
    }
}

// Opens the window once for all benchmarks and remembers the outcome. `done` is set before the
// work, so after a failure later calls return false at once instead of trying again. As the window
// is shared, each benchmark must leave the composite whole for the next.
static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (!openBenchWindow("velk-large-editing-bench", writeFiles)) return false;
    client = hwndClient;
    savePath = benchFolder + "/saved.txt";
    pmtestSetFileDialogHook(answerSave);
    ok = lineCount[2] == 2 * FILE_LINES;
    if (!ok) std::fprintf(stderr, "composite of %d lines\n", (int)lineCount[2]);
    return ok;
}

static void command(USHORT id)
{
    // WinSendMsg returns only when the window procedure has handled the command, so the timed
    // loops measure the work itself.
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0));
}

// `bytes` is the text handled in one iteration; 0 leaves the throughput out.
static void addCounters(benchmark::State &state, double bytes)
{
    state.counters["composite lines"] = lineCount[2];
    if (bytes > 0) state.SetBytesProcessed((int64_t)(bytes * (double)state.iterations()));
}

static void BM_MarkAll(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    for (auto _ : state) command(CMD_MARK_ALL);
    pmtestProcessEvents();
    addCounters(state, 0);
    if (markedCount != lineCount[2]) state.SkipWithError("not every line marked");
}
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMillisecond);

static void BM_CopyAllLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    // Marking comes before the loop, so only the copying is timed.
    command(CMD_MARK_ALL);
    for (auto _ : state) command(CMD_COPY);
    addCounters(state, (double)textSize);
}
BENCHMARK(BM_CopyAllLines)->Unit(benchmark::kMillisecond);

static void BM_CutAllLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    LONG lines = lineCount[2];
    for (auto _ : state) {
        state.PauseTiming();
        command(CMD_MARK_ALL);
        state.ResumeTiming();
        command(CMD_CUT);
        state.PauseTiming();
        if (lineCount[2] != 0) state.SkipWithError("lines left after the cut");
        // Brings the lines back for the next iteration, which would otherwise have nothing to cut.
        command(CMD_UNDO);
        command(CMD_UNMARK_ALL);
        pmtestProcessEvents();
        state.ResumeTiming();
    }
    addCounters(state, (double)textSize);
    if (lineCount[2] != lines) state.SkipWithError("the undo did not bring the lines back");
}
// The fixed count also bounds the untimed marking and undoing that go with each cut.
BENCHMARK(BM_CutAllLines)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_PasteTwoMillionLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    command(CMD_MARK_ALL);
    command(CMD_COPY);
    command(CMD_UNMARK_ALL);
    LONG lines = lineCount[2];
    for (auto _ : state) {
        command(CMD_PASTE);
        state.PauseTiming();
        // Pasting 2000000 lines into 2000000 must give 4000000; the undo below returns to that
        // start, so the check holds in each iteration.
        if (lineCount[2] != 2 * lines) state.SkipWithError("the paste added the wrong count");
        command(CMD_UNDO);
        pmtestProcessEvents();
        state.ResumeTiming();
    }
    addCounters(state, (double)(textSize / 2));
}
BENCHMARK(BM_PasteTwoMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaveComposite(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    for (auto _ : state) command(CMD_SAVE_COMPOSITE);
    addCounters(state, (double)textSize);
    // exitStatus turns 1 once a composite has been saved, so a run without any successful save is
    // reported as an error.
    if (exitStatus != 1) state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveComposite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder holds the input files and the saved composite, so it goes only after the last
    // benchmark.
    removeBenchFolder();
    return 0;
}
