// The window program's entry point. `velk` starts it, with its own command
// line unchanged, when no batch option is given; it reads that command line
// exactly as `velk` does (a batch option given here runs batch mode too) and
// runs the window on the file names.
#include "app/startup.h"

#include <csignal>

int main(int argc, char **argv)
{
    // A save past the file-size limit fails with EFBIG and is reported,
    // instead of ending the window with the edits unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    return runWindowProgram(argc, argv);
}
