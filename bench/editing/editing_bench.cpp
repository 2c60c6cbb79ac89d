// Mark all, Copy, Cut, Paste and Save composite on a composite of every line
// of File A and File B (none alike), headless through the client window
// procedure: each is one walk over the composite list; Copy and Save
// assemble the text in one block. Copy includes handing the text to the
// desktop clipboard (Velk's bytes and the UTF-8 text for other programs);
// Save includes the atomic replace with its flush to disk, and is also
// measured without it (the assembly alone). Cut is followed by an Undo
// outside the timing, so every Cut takes the whole composite; Paste puts the
// copied text after the first line, and its Undo is outside the timing too.
//
// Built twice: with 32767 + 32768 lines (about 3 MB, velk_editing_bench)
// and with a million lines from each file (about 90 MB,
// velk_large_editing_bench), EDITING_LINES_A and EDITING_LINES_B.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/lib/benchwindow.h"
#include "editing/compose.h"
#include "engine/linetable.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"

#ifndef EDITING_LINES_A
#define EDITING_LINES_A 32767
#define EDITING_LINES_B 32768
#endif

static HWND client;
static std::string savePath;

static LONG answerSave(PFILEDLG dialog)
{
    std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", savePath.c_str());
    return DID_OK;
}

// File A and File B that share no line, so the composite holds all their
// lines; about 45 bytes a line.
static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    for (int i = 0; i < EDITING_LINES_A; ++i)
        a << "\tline " << i << " of file A, with some text" << std::string(i % 40, '.') << "\n";
    for (int i = 0; i < EDITING_LINES_B; ++i)
        b << "\tline " << i << " of file B, other text " << std::string(i % 23, '#') << "\r\n";
}

static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    if (!openBenchWindow("velk-editing-bench", writeFiles)) return false;
    client = hwndClient;
    savePath = benchFolder + "/saved.txt";
    pmtestSetFileDialogHook(answerSave);
    ok = lineCount[2] == EDITING_LINES_A + EDITING_LINES_B;
    if (!ok) std::fprintf(stderr, "composite of %d lines\n", (int)lineCount[2]);
    return ok;
}

static void command(USHORT id)
{
    WinSendMsg(client, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, 0));
}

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
BENCHMARK(BM_MarkAll)->Unit(benchmark::kMicrosecond);

static void BM_CopyAllLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    command(CMD_MARK_ALL);
    for (auto _ : state) command(CMD_COPY);
    addCounters(state, (double)textSize);
}
BENCHMARK(BM_CopyAllLines)->Unit(benchmark::kMillisecond);

// The text assembly of Copy and Save alone: one walk, one block.
static void BM_ComposeAllLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    static std::string block(composeBound(), '\0');
    for (auto _ : state) benchmark::DoNotOptimize(composeLines(block.data(), block.size(), FALSE));
    addCounters(state, (double)textSize);
}
BENCHMARK(BM_ComposeAllLines)->Unit(benchmark::kMicrosecond);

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
        command(CMD_UNDO);
        command(CMD_UNMARK_ALL);
        pmtestProcessEvents();
        state.ResumeTiming();
    }
    addCounters(state, (double)textSize);
    if (lineCount[2] != lines) state.SkipWithError("the undo did not bring the lines back");
}
BENCHMARK(BM_CutAllLines)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_PasteAllLines(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    command(CMD_MARK_ALL);
    command(CMD_COPY);
    command(CMD_UNMARK_ALL);
    LONG lines = lineCount[2];
    for (auto _ : state) {
        command(CMD_PASTE);
        state.PauseTiming();
        if (lineCount[2] != 2 * lines) state.SkipWithError("the paste added the wrong count");
        command(CMD_UNDO);
        pmtestProcessEvents();
        state.ResumeTiming();
    }
    addCounters(state, (double)(textSize / 2));
}
BENCHMARK(BM_PasteAllLines)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_SaveComposite(benchmark::State &state)
{
    if (!setUp()) return state.SkipWithError("set-up failed");
    for (auto _ : state) command(CMD_SAVE_COMPOSITE);
    addCounters(state, (double)textSize);
    if (exitStatus != 1) state.SkipWithError("not saved");
}
BENCHMARK(BM_SaveComposite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchWindowBenchmarks(argc, argv);
}
