// The folder window on two trees of 50,000 files each (500 folders of 100
// files; one file in ten changed, one in fifty in one tree only), headless:
// how soon the list is there after the window opens, how long until every
// file is compared, how long the window thread is busy at a time while the
// results come in (the longest it took for one message, which is how long
// a key can wait, and for each round of the messages that wait while a Down
// key is pressed), and a key and the differing-only option on the full list.
//
//   build/test/bench/window/velk_folder_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/lib/benchwindow.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/client.h"
#include "window/folders.h"
#include "window/folderwin.h"

#define FOLDERS          500
#define FILES_PER_FOLDER 100

typedef std::chrono::steady_clock Clock;

static void writeTrees(const std::string &dir)
{
    // The bench window's own pair of files.
    std::ofstream(dir + "/a.txt") << "a\n";
    std::ofstream(dir + "/b.txt") << "b\n";
    std::string text;
    for (int line = 0; line < 40; line++) text += "    value" + std::to_string(line) + " = compute(count);\n";
    for (int folder = 0; folder < FOLDERS; folder++) {
        std::string sub = "/d" + std::to_string(folder);
        std::filesystem::create_directories(dir + "/A" + sub);
        std::filesystem::create_directories(dir + "/B" + sub);
        for (int file = 0; file < FILES_PER_FOLDER; file++) {
            int n = folder * FILES_PER_FOLDER + file;
            std::string name = sub + "/f" + std::to_string(file) + ".c";
            if (n % 50 != 1) std::ofstream(dir + "/A" + name) << text;
            if (n % 50 != 2) std::ofstream(dir + "/B" + name) << (n % 10 == 3 ? text + "changed\n" : text);
        }
    }
}

static bool setUp()
{
    static bool done = false, ok = false;
    if (done) return ok;
    done = true;
    ok = openBenchWindow("velk-folder-bench", writeTrees);
    return ok;
}

static double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The folder window's procedure, timed: the longest it took for one
// message (a paint included) is how long a key can wait behind it.
static PFNWP folderProcedure;
static double longestMessage;

static MRESULT timedProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2)
{
    Clock::time_point start = Clock::now();
    MRESULT result = folderProcedure(hwnd, msg, mp1, mp2);
    double took = std::chrono::duration<double>(Clock::now() - start).count();
    if (took > longestMessage) longestMessage = took;
    return result;
}

// A folder window afresh on the two trees; the one before goes.
static void openFolders()
{
    if (hwndFolders) {
        endFolderWork();
        pmShowFrameClient(hwndFrame, hwndClient, ID_VELK);
        WinDestroyWindow(hwndFolders);
    }
    openFolderWindow((benchFolder + "/A/").c_str(), (benchFolder + "/B/").c_str());
    folderProcedure = WinSubclassWindow(hwndFolders, timedProcedure);
    longestMessage = 0;
}

static bool allCompared()
{
    return folders.scanned && folders.compared >= folders.toCompare;
}

// Open to the list shown, then to the last result; the longest round of
// the window thread's messages meanwhile.
static void BM_FolderWindowFillsIn(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no bench window");
        return;
    }
    double shown = 0, filled = 0, longest = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        openFolders();
        while (!folders.scanned) pmtestProcessEvents();
        shown = since(start);
        std::vector<double> rounds;
        while (!allCompared()) {
            Clock::time_point round = Clock::now();
            pmtestPressKey(hwndFolders, VK_DOWN, 0, 0);
            pmtestProcessEvents();
            rounds.push_back(since(round));
        }
        filled = since(start);
        longest = rounds.empty() ? 0 : *std::max_element(rounds.begin(), rounds.end());
    }
    state.counters["rows"] = (double)folders.list.rows.size();
    state.counters["list shown s"] = shown;
    state.counters["all compared s"] = filled;
    state.counters["longest round ms"] = longest * 1000;
    state.counters["longest message ms"] = longestMessage * 1000;
    state.counters["threads"] = folderThreadCount();
}
BENCHMARK(BM_FolderWindowFillsIn)->Unit(benchmark::kMillisecond)->Iterations(1);

static void fullList()
{
    if (!hwndFolders || !allCompared()) {
        openFolders();
        while (!allCompared()) pmtestProcessEvents();
    }
}

// Down and its paint, on the full list.
static void BM_FolderKeyDown(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no bench window");
        return;
    }
    fullList();
    for (auto _ : state) {
        pmtestPressKey(hwndFolders, VK_DOWN, 0, 0);
        pmtestProcessEvents();
    }
}
BENCHMARK(BM_FolderKeyDown)->Unit(benchmark::kMicrosecond);

// The differing-only option on and off again, with the paints.
static void BM_FolderDifferingOnly(benchmark::State &state)
{
    if (!setUp()) {
        state.SkipWithError("no bench window");
        return;
    }
    fullList();
    for (auto _ : state) {
        WinSendMsg(hwndFolders, WM_COMMAND, MPFROMSHORT(CMD_FOLDER_ONLY), MPFROM2SHORT(CMDSRC_MENU, 0));
        pmtestProcessEvents();
    }
    state.counters["rows"] = (double)folders.list.rows.size();
}
BENCHMARK(BM_FolderDifferingOnly)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    int status = runBenchWindowBenchmarks(argc, argv);
    endFolderWork();
    return status;
}
