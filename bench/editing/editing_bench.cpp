// Mark all, Copy and Save composite on a composite of 65535 lines (the line
// table full), headless through the client window procedure: each is one
// walk over the composite list; Copy and Save assemble the text in one
// block. Copy includes handing the text to the desktop clipboard (Velk's
// bytes and the UTF-8 text for other programs); Save includes the atomic
// replace with its flush to disk, and is also measured without it (the
// assembly alone).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/startup.h"
#include "bench/lib/benchwindow.h"
#include "editing/compose.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "platform/system/dos.h"
#include "resources/ids.h"
#include "window/client.h"

static HWND client;
static std::string savePath;

static LONG answerSave(PFILEDLG dialog)
{
    std::snprintf(dialog->szFullFile, sizeof dialog->szFullFile, "%s", savePath.c_str());
    return DID_OK;
}

// File A and File B of 32767 and 32768 lines that share no line, so the
// composite holds all 65535 of them; about 3 MB of text.
static void writeFiles(const std::string &dir)
{
    std::ofstream a(dir + "/a.txt"), b(dir + "/b.txt");
    for (int i = 0; i < 32767; ++i)
        a << "\tline " << i << " of file A, with some text" << std::string(i % 40, '.') << "\n";
    for (int i = 0; i < 32768; ++i)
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
    ok = lineCount[2] == 65535 && entryCount == 65536;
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
    if (markedCount != 65535) state.SkipWithError("not every line marked");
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
    for (auto _ : state) benchmark::DoNotOptimize(composeLines(block.data(), (ULONG)block.size(), FALSE));
    addCounters(state, (double)textSize);
}
BENCHMARK(BM_ComposeAllLines)->Unit(benchmark::kMicrosecond);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeBenchFolder();
    return 0;
}
