// Batch mode: one comparison run on the calling thread, its result written
// to standard output.
//
// The run is the worker's ordinary run at STAGE_LOAD, called directly: no
// window exists to post to and nothing can post a newer request, so the run
// either completes or fails. The Settings come from the profile, as for the
// window; the command line's comparison options change only the copy in
// memory, and batch mode never writes the profile.
#include "app/batch/batch.h"

#include "app/batch/folders.h"
#include "app/batch/help.h"
#include "app/batch/names.h"
#include "app/batch/options.h"
#include "app/batch/output.h"
#include "app/batch/session.h"
#include "app/batch/unified.h"
#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/loadstring.h"
#include "resources/ids.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#define BATCH_EQUAL     0
#define BATCH_DIFFERENT 1
#define BATCH_TROUBLE   2

#define PROBLEM_SIZE         8400                   // room for a message and two full names
#define PIPE_MOST            ((std::size_t)1 << 20) // the system's default for a user
#define LISTING_PREFIX_BYTES 16

static int reportTrouble(const char *text)
{
    std::fflush(stdout);
    std::fprintf(stderr, "velk: %s\n", text);
    return BATCH_TROUBLE;
}

int reportBatchUsage(const char *problem)
{
    std::fprintf(stderr, "velk: %s\n%s", problem, batchUsageText());
    return BATCH_TROUBLE;
}

static char usageProblem[600];

const char *batchUsageProblem(void)
{
    return usageProblem;
}

// A bad command line: batch mode says why on standard error. One meant for
// the window, from a desktop whose standard error nobody reads, is handed
// to the window program to show in its problem box too.
static int reportUsage(const BatchOptions *options, const char *problem)
{
    if (options->output == BATCH_OUTPUT_NONE && !isatty(STDERR_FILENO)) {
        std::snprintf(usageProblem, sizeof usageProblem, "%s", problem);
        return BATCH_USAGE_FOR_WINDOW;
    }
    return reportBatchUsage(problem);
}

// Writes a fixed text to standard output (help, version).
static int printText(const char *text)
{
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        char problem[200];
        std::snprintf(problem, sizeof problem, "standard output: %s", std::strerror(errno));
        return reportTrouble(problem);
    }
    return BATCH_EQUAL;
}

static void applyFlag(USHORT *flag, SHORT option)
{
    if (option != BATCH_FLAG_KEEP) *flag = (USHORT)option;
}

static void applyOptions(const BatchOptions *options)
{
    applyFlag(&settings.ignoreLeadingBlanks, options->ignoreLeadingBlanks);
    applyFlag(&settings.ignoreTrailingBlanks, options->ignoreTrailingBlanks);
    applyFlag(&settings.ignoreAllBlanks, options->ignoreAllBlanks);
    applyFlag(&settings.caseSensitive, options->caseSensitive);
    applyFlag(&settings.interleaveUnmatched, options->interleaveUnmatched);
    applyFlag(&matchRepeatedLines, options->matchRepeated);
}

// The name a "Files ... differ" line gives a file, as the GNU tools give it:
// its label, else the name as given; a File B directory with File A's last
// name component after it.
static void nameAsGiven(int side, char **names, bool directoryB, char *buffer, std::size_t size)
{
    const char *label = fileLabel(side);
    const char *given = names[side];
    if (label) {
        std::snprintf(buffer, size, "%s", label);
        return;
    }
    if (side == 1 && directoryB) {
        const char *lastA = std::strrchr(names[0], '/');
        std::size_t givenLength = std::strlen(given);
        bool slash = givenLength > 0 && given[givenLength - 1] == '/';
        std::snprintf(buffer, size, "%s%s%s", given, slash ? "" : "/", lastA ? lastA + 1 : names[0]);
        return;
    }
    std::snprintf(buffer, size, "%s", given);
}

// Writes "<kind> A and B differ" when the files differ.
static bool writeDiffers(const char *kind, char **names, bool directoryB, char *problem)
{
    std::size_t half = PROBLEM_SIZE / 2;
    nameAsGiven(0, names, false, problem, half);
    nameAsGiven(1, names, directoryB, problem + half, half);
    return std::fprintf(stdout, "%s %s and %s differ\n", kind, problem, problem + half) >= 0;
}

// A file's modification time for a unified header: that of the file read
// ("-" is standard input), or now when the system gives none.
static timespec modificationTime(const char *fullName)
{
    struct stat status;
    int queried = std::strcmp(fullName, "-") == 0 ? fstat(STDIN_FILENO, &status) : stat(fullName, &status);
    if (queried == 0) return status.st_mtim;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// The unified diff of the run, its headers naming the files as given.
static bool writeUnified(const BatchOptions *options, char **names, bool directoryB, bool *differ,
                         char *problem)
{
    std::size_t half = PROBLEM_SIZE / 2;
    UnifiedHeader headers[2];
    for (int side = 0; side < 2; side++) {
        char *shown = problem + side * half;
        nameAsGiven(side, names, directoryB, shown, half);
        headers[side].label = fileLabel(side);
        headers[side].name = shown;
        headers[side].time = modificationTime(side == 0 ? fileNameA : fileNameB);
    }
    return writeUnifiedDiff(stdout, nullptr, headers, options->context, differ);
}

// The result of a completed run, as the output options ask for it. `names`
// are the names as given, and directoryB tells whether File B named a
// directory.
static bool writeResult(const BatchOptions *options, bool differ, bool binary, char **names, bool directoryB,
                        char *problem)
{
    if (options->output == BATCH_OUTPUT_BRIEF)
        return !differ || writeDiffers("Files", names, directoryB, problem);
    if (options->output == BATCH_OUTPUT_COMPOSITE) return writeComposite(stdout);
    if (binary) return !differ || writeDiffers("Binary files", names, directoryB, problem);
    if (options->output == BATCH_OUTPUT_UNIFIED) return true; // written by the caller
    return writeListingAsAsked(stdout, options->colourWhen, options->wordDiff);
}

// A pipe on standard output made large enough for `bytes` (up to what the
// system lets a user have without asking): the output then goes in without
// waiting for the reader to empty the pipe again and again. Only advice: a
// pipe that stays as it was still takes the output.
static void widenOutputPipe(std::size_t bytes)
{
    struct stat status;
    if (fstat(STDOUT_FILENO, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    std::size_t wanted = bytes < PIPE_MOST ? bytes : PIPE_MOST;
    int now = fcntl(STDOUT_FILENO, F_GETPIPE_SZ);
    if (now < 0 || (std::size_t)now >= wanted) return;
    (void)fcntl(STDOUT_FILENO, F_SETPIPE_SZ, (int)wanted);
}

// Loads, compares and writes; returns the exit status. Two folders are
// compared file by file (argv: the whole command line, for the options it
// gives).
static int compareAndWrite(const BatchOptions *options, char **argv, char **names, char *problem)
{
    if (!resolveBatchName(names[0], fileLabel(0), fileNameA, maxPathLength, problem, PROBLEM_SIZE) ||
        !resolveBatchName(names[1], fileLabel(1), fileNameB, maxPathLength, problem, PROBLEM_SIZE))
        return reportTrouble(problem);
    std::size_t lengthA = std::strlen(fileNameA), lengthB = std::strlen(fileNameB);
    if (lengthA > 0 && fileNameA[lengthA - 1] == '/' && lengthB > 0 && fileNameB[lengthB - 1] == '/') {
        if (options->output == BATCH_OUTPUT_COMPOSITE)
            return reportTrouble(
                "--composite takes two files, not two folders: use --brief, --listing or -u");
        return runFolderBatch(options, argv + 1, options->firstName - 1, names);
    }
    bindFileLabel(0, fileNameA);
    bindFileLabel(1, fileNameB);
    bool directoryB = lengthB > 0 && fileNameB[lengthB - 1] == '/';

    // The composite and the status of two files of the same bytes need no
    // line table: the composite is File A's text, and the listing File A's
    // lines, each kept, unless colours or word marks are asked for.
    bool listing = options->output == BATCH_OUTPUT_LISTING;
    tableWhenIdentical = listing && listingNeedsTable(options->colourWhen, options->wordDiff);
    // One run and nothing pasted: large texts can be the file cache's pages
    // rather than a copy.
    mapTextsFromBytes = MAP_TEXTS_FROM_BYTES;
    mapTextsBelowBytes = MAP_TEXTS_BELOW_BYTES;
    int outcome = runComparison(STAGE_LOAD);
    // Texts that differ only in a file's own closing 0x1A are the same text
    // but not the same bytes: a patch needs their lines.
    if (outcome == RUN_COMPLETED && tableSkipped && options->output == BATCH_OUTPUT_UNIFIED &&
        endByteInFile[0] != endByteInFile[1]) {
        tableWhenIdentical = true;
        outcome = runComparison(STAGE_MATCH);
    }
    // Binary files are listed by what their bytes say (below): the table's
    // way, for the rare pair of the same bytes with a NUL among them.
    if (outcome == RUN_COMPLETED && tableSkipped && listing && !options->text &&
        std::memchr(fileText, 0, (std::size_t)(fileTextEndA - fileText)) != nullptr) {
        tableWhenIdentical = true;
        outcome = runComparison(STAGE_MATCH);
    }
    if (outcome != RUN_COMPLETED) return reportTrouble(messageText);
    static char outputBuffer[1 << 16];
    // The composite is at most the texts; a listing line adds its kind,
    // its numbers and the separator (16 bytes when the numbers have five
    // digits) to its text.
    if (options->output == BATCH_OUTPUT_COMPOSITE || options->output == BATCH_OUTPUT_LISTING)
        widenOutputPipe(textUsed + (tableSkipped ? 0 : (std::size_t)entryCount * LISTING_PREFIX_BYTES));
    if (tableSkipped) {
        bool written = listing ? writeSameFilesListing(stdout)
                               : options->output != BATCH_OUTPUT_COMPOSITE ||
                                     std::fwrite(fileText, 1, (std::size_t)(fileTextEndA - fileText),
                                                 stdout) == (std::size_t)(fileTextEndA - fileText);
        if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::snprintf(problem, PROBLEM_SIZE, "standard output: %s", std::strerror(errno));
            return reportTrouble(problem);
        }
        return loadedTextsIntact() ? BATCH_EQUAL : reportTrouble(messageText);
    }

    // Binary files are equal only when their bytes are; the composite is
    // written as it is, with the status of the comparison.
    bool binary = !options->text && options->output != BATCH_OUTPUT_COMPOSITE &&
                  (fileHasNulByte(0) || fileHasNulByte(1));
    bool differ =
        binary ? !filesHaveSameBytes() || endByteInFile[0] != endByteInFile[1] : !filesCompareEqual();
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
    bool written = writeResult(options, differ, binary, names, directoryB, problem);
    // A patch differs exactly when it has a hunk: lines the options match
    // but whose bytes differ are changes to it.
    if (written && !binary && options->output == BATCH_OUTPUT_UNIFIED)
        written = writeUnified(options, names, directoryB, &differ, problem);
    if (!written || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::snprintf(problem, PROBLEM_SIZE, "standard output: %s", std::strerror(errno));
        return reportTrouble(problem);
    }
    // A mapped file that shrank while the output was written.
    if (!loadedTextsIntact()) return reportTrouble(messageText);
    return differ ? BATCH_DIFFERENT : BATCH_EQUAL;
}

static int runBatch(const BatchOptions *options, char **argv)
{
    // Only what the output needs of the user's locale: the character set
    // (the listing's separator) and the language of the system's reasons in
    // messages. The comparison itself does not depend on the locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPathLength, sizeof maxPathLength);

    loadSettings(&settings);
    loadRepeatedOption();
    applyOptions(options);

    char *problem = (char *)std::malloc(PROBLEM_SIZE);
    fileNameA = (char *)std::calloc(1, maxPathLength);
    fileNameB = (char *)std::calloc(1, maxPathLength);
    int status;
    if (!problem || !fileNameA || !fileNameB ||
        DosCreateEventSem(nullptr, &compareEvent, 0, FALSE) != NO_ERROR) {
        char text[200];
        WinLoadString(NULLHANDLE, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
        status = reportTrouble(text);
    } else {
        status = compareAndWrite(options, argv, argv + options->firstName, problem);
    }

    // The process ends with the run: its tables, texts and mappings go
    // with it. Unmapping them one by one first costs more than the whole
    // exit (the pages are freed once either way).
    if (compareEvent != NULLHANDLE) {
        DosCloseEventSem(compareEvent);
        compareEvent = NULLHANDLE;
    }
    std::free(fileNameA);
    std::free(fileNameB);
    fileNameA = nullptr;
    fileNameB = nullptr;
    std::free(problem);
    return status;
}

int runBatchIfAsked(int argc, char **argv, int *firstName)
{
    BatchOptions options;
    char problem[600];
    switch (parseBatchOptions(argc, argv, &options, problem, sizeof problem)) {
    case BATCH_PARSE_HELP: return printText(batchHelpText());
    case BATCH_PARSE_VERSION: return printText(batchVersionText());
    case BATCH_PARSE_USAGE: return reportUsage(&options, problem);
    default: break;
    }
    // The labels name File A and File B in the window as in batch mode;
    // start-up ties them to the names once they are resolved.
    setFileLabel(0, options.label[0]);
    setFileLabel(1, options.label[1]);
    if (options.output == BATCH_OUTPUT_NONE) {
        // The comparison options hold for the window's session.
        setSessionFlags(&options);
        *firstName = options.firstName;
        return -1;
    }
    return runBatch(&options, argv);
}
