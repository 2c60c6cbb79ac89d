// Opening the Open Files dialog on a directory of many files: the time the
// user waits before the lists show (the directory search and the sorted
// inserts into the Files list).
#include "engine/worker.h"
#include "resources/ids.h"
#include "services/services.h"
#include "window/dialogs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A directory with `count` empty files whose names come in no sorted order.
std::string makeDirectory(int count)
{
    std::string dir =
        std::filesystem::temp_directory_path().string() + "/velk-bench-open-" + std::to_string(count);
    if (!std::filesystem::exists(dir)) {
        std::filesystem::create_directories(dir);
        for (int i = 0; i < count; i++) {
            char name[64];
            std::snprintf(name, sizeof name, "/file%06d.txt", (int)((i * 7919L) % count));
            std::ofstream(dir + name);
        }
    }
    return dir + "/";
}

void openOnDirectory(benchmark::State &state)
{
    std::string dir = makeDirectory((int)state.range(0));
    std::strcpy(fileNameA, (dir + "x").c_str());
    std::strcpy(fileNameB, "/"); // side B on the root, a short list
    for (auto _ : state) {
        HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, OPENDLGPROC, NULLHANDLE, IDD_OPEN_FILES, nullptr);
        benchmark::DoNotOptimize(dlg);
        WinDestroyWindow(dlg);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(openOnDirectory)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    fileNameA = (PSZ)std::calloc(maxPathLength, 1);
    fileNameB = (PSZ)std::calloc(maxPathLength, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WinTerminate(hab);
    return 0;
}
