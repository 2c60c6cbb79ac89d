// Velk's entry point: batch mode when the command line asks for it,
// otherwise the window.
//
// This program carries batch mode alone and links no Qt, so that
// `velk --composite A B` and `velk --version` pay for no windowing library
// they never use. The window is a second program, velk-window, installed at
// a fixed place relative to this one (VELK_WINDOW_PROGRAM, the same relative
// path in the build tree and in the installed layout): when no batch option
// is given, this process becomes that program with the command line
// unchanged, so that one name, `velk`, serves both uses.
//
// The window program is found from /proc/self/exe, the file this process
// runs, never through PATH or the environment: nothing outside the
// installation can change which program the window runs.
#include "app/batch/batch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <unistd.h>

#ifdef VELK_WINDOW_PROGRAM

// Fills `path` with the window program's full name: the folder of the file
// this process runs, then VELK_WINDOW_PROGRAM. False when that folder cannot
// be known or the name does not fit.
static bool windowProgramPath(char *path, std::size_t size)
{
    ssize_t length = readlink("/proc/self/exe", path, size);
    if (length <= 0 || (std::size_t)length >= size) return false;
    path[length] = '\0';
    char *slash = std::strrchr(path, '/');
    if (!slash) return false;
    std::size_t folder = (std::size_t)(slash + 1 - path);
    int written = std::snprintf(slash + 1, size - folder, "%s", VELK_WINDOW_PROGRAM);
    return written >= 0 && (std::size_t)written < size - folder;
}

static int startWindow(char **argv)
{
    char path[PATH_MAX];
    errno = 0;
    if (!windowProgramPath(path, sizeof path)) {
        std::fprintf(stderr, "velk: cannot find the window program: %s\n",
                     errno ? std::strerror(errno) : "name too long");
        return 2;
    }
    std::fflush(stdout);
    execv(path, argv);
    std::fprintf(stderr, "velk: cannot start the window program %s: %s\n", path, std::strerror(errno));
    return 2;
}

#else

static int startWindow(char **)
{
    std::fputs("velk: built without the window; use --composite or --listing\n", stderr);
    return 2;
}

#endif

int main(int argc, char **argv)
{
    // A write past the file-size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the process. The window
    // program inherits this through exec. SIGPIPE keeps its default: batch
    // output into a closed pipe ends velk as it ends other filters.
    std::signal(SIGXFSZ, SIG_IGN);
    int firstName = 1;
    int status = runBatchIfAsked(argc, argv, &firstName);
    if (status >= 0) return status;
    // A bad command line meant for the window goes to the window program
    // too, which shows it in its problem box; only when that program cannot
    // start is the reason written here.
    int failed = startWindow(argv);
    if (status == BATCH_USAGE_FOR_WINDOW) reportBatchUsage(batchUsageProblem());
    return failed;
}
