// Start-up for the window benchmarks: the steps of Velk's own start-up that
// a headless main window needs (the path buffers, the comparison's event
// semaphore, default settings, the client class in a standard frame), then
// one comparison run on the calling thread and its result handed to the
// client window as the worker would hand it.
#include "bench/lib/benchwindow.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/pm/pm.h"
#include "platform/pm/pmtest.h"
#include "platform/system/dos.h"
#include "resources/ids.h"
#include "services/pool.h"
#include "services/services.h"
#include "window/client.h"

std::string benchFolder;

static ULONG ignoreBox(PCSZ, PCSZ, ULONG, ULONG)
{
    return MBID_OK;
}

bool openBenchWindow(const char *name, void (*writeFiles)(const std::string &folder))
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    benchFolder = pattern;
    setenv("XDG_CONFIG_HOME", (benchFolder + "/config").c_str(), 1);
    writeFiles(benchFolder);

    hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    pmtestSetMessageBoxHook(ignoreBox);
    maxPathLength = 4096;
    createSubHeap(SUBHEAP_PATH_BUFFERS * maxPathLength);
    fileNameA = getPathBuffer(maxPathLength);
    fileNameB = getPathBuffer(maxPathLength);
    std::snprintf(fileNameA, maxPathLength, "%s/a.txt", benchFolder.c_str());
    std::snprintf(fileNameB, maxPathLength, "%s/b.txt", benchFolder.c_str());
    DosCreateEventSem(nullptr, &compareEvent, 0, FALSE);
    defaultSettings(&settings);
    WinRegisterClass(hab, CLIENT_CLASS_NAME, CLIENTWNDPROC, CS_SIZEREDRAW, 0);
    ULONG flags = FCF_STANDARD;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, CLIENT_CLASS_NAME, nullptr, 0,
                                   NULLHANDLE, ID_VELK, &hwndClient);
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 1000, 800, SWP_SIZE);
    pmtestProcessEvents();

    if (runComparison(STAGE_LOAD) != RUN_COMPLETED) {
        std::fprintf(stderr, "comparison failed: %s\n", messageText);
        return false;
    }
    WinSendMsg(hwndClient, WMU_COMPARE_DONE, MPFROMLONG(compareRequest.load()), 0);
    pmtestProcessEvents();
    if (!resultsReady) std::fprintf(stderr, "the window shows no comparison results\n");
    return resultsReady;
}

void removeBenchFolder()
{
    if (benchFolder.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(benchFolder, ignored);
}

int runBenchWindowBenchmarks(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeBenchFolder();
    return 0;
}
