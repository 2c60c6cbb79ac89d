// Batch mode over two folders.
//
// The scan gives the rows in diff -r order; each is written as it comes:
// "Only in", the kinds of a pair that cannot be compared, a link pair whose
// texts differ, and for two files whatever the output option writes for a
// pair that differs. Two files differ when their bytes do, as diff -rq says
// it: a plain comparison decides, and only a pair that differs is run
// through the comparison, for its listing or its patch (where the
// comparison options decide which lines match). With -N a file that one
// tree lacks is compared with an empty file, and a folder one tree lacks is
// walked as if the other tree had it empty.
//
// Trouble with one pair (a dangling link, a loop, a file that cannot be
// read) is reported on standard error and the walk goes on; the exit status
// is then 2.
#include "app/batch/folders.h"

#include "engine/folderscan.h"
#include "app/batch/output.h"
#include "app/batch/unified.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/worker.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#define FOLDERS_EQUAL     0
#define FOLDERS_DIFFERENT 1
#define FOLDERS_TROUBLE   2

static int worse(int status, int other)
{
    return other > status ? other : status;
}

static int reportTrouble(const std::string &name, const char *reason)
{
    std::fflush(stdout);
    std::fprintf(stderr, "velk: %s: %s\n", name.c_str(), reason);
    return FOLDERS_TROUBLE;
}

// The line that heads a file's listing or patch: "diff", the options as
// given, the two names.
static bool writeLeadLine(const std::string &words, const std::string &nameA, const std::string &nameB)
{
    return std::fprintf(stdout, "%s ", words.c_str()) >= 0 && writeQuotedName(stdout, nameA.c_str()) &&
           std::fputc(' ', stdout) != EOF && writeQuotedName(stdout, nameB.c_str()) &&
           std::fputc('\n', stdout) != EOF;
}

static timespec fileTime(const char *name)
{
    struct stat status;
    if (stat(name, &status) == 0) return status.st_mtim;
    return timespec{0, 0};
}

struct FolderRun {
    const BatchOptions *options;
    const FolderList *list;
    std::string leadWords;
    bool writeFailed;
};

// Compares the files of a row (absent: the side that lacks it, compared as
// empty, or -1) and writes what the output option asks for a pair that
// differs; returns the row's status.
static int comparePair(FolderRun *run, const FolderRow *row, int absent)
{
    const BatchOptions *options = run->options;
    std::string names[2] = {rowName(run->list, row, 0), rowName(run->list, row, 1)};
    if (absent >= 0) {
        if (row->empty[1 - absent]) return FOLDERS_EQUAL;
    } else {
        const char *reason;
        int troubleSide;
        USHORT state = compareFileBytes(names[0].c_str(), names[1].c_str(), &reason, &troubleSide);
        if (state == ROW_SAME) return FOLDERS_EQUAL;
        if (state == ROW_INCOMPARABLE) return reportTrouble(names[troubleSide], reason);
    }
    if (options->output == BATCH_OUTPUT_BRIEF) {
        if (std::fprintf(stdout, "Files %s and %s differ\n", names[0].c_str(), names[1].c_str()) < 0)
            run->writeFailed = true;
        return FOLDERS_DIFFERENT;
    }
    for (int side = 0; side < 2; side++) {
        const char *read = side == absent ? "/dev/null" : names[side].c_str();
        char *buffer = side == 0 ? fileNameA : fileNameB;
        if (std::strlen(read) >= maxPathLength) return reportTrouble(names[side], "File name too long");
        std::strcpy(buffer, read);
    }
    // The bytes differ, so the texts do, unless one file ends with its own
    // 0x1A and the other does not: a patch then needs the table all the
    // same, a listing shows the texts equal.
    tableWhenIdentical = options->output == BATCH_OUTPUT_UNIFIED;
    int outcome = runComparison(STAGE_LOAD);
    if (outcome != RUN_COMPLETED) {
        std::fflush(stdout);
        std::fprintf(stderr, "velk: %s\n", messageText);
        return FOLDERS_TROUBLE;
    }
    bool written = true;
    if (!tableSkipped && !options->text && (fileHasNulByte(0) || fileHasNulByte(1))) {
        written =
            std::fprintf(stdout, "Binary files %s and %s differ\n", names[0].c_str(), names[1].c_str()) >= 0;
    } else if (options->output == BATCH_OUTPUT_UNIFIED) {
        UnifiedHeader headers[2];
        for (int side = 0; side < 2; side++) {
            headers[side].label = options->label[side];
            headers[side].name = names[side].c_str();
            headers[side].time = side == absent ? timespec{0, 0} : fileTime(names[side].c_str());
        }
        bool hunks;
        written = writeUnifiedDiff(stdout, run->leadWords.c_str(), headers, options->context, &hunks);
    } else {
        written = writeLeadLine(run->leadWords, names[0], names[1]) &&
                  (tableSkipped || writeListingAsAsked(stdout, options->colourWhen, options->wordDiff));
    }
    if (!written) run->writeFailed = true;
    return FOLDERS_DIFFERENT;
}

// "Only in FOLDER: NAME".
static int writeOnlyIn(FolderRun *run, const FolderRow *row, int side)
{
    if (std::fprintf(stdout, "Only in %s: %s\n", rowFolderName(run->list, row, side).c_str(),
                     rowLastName(run->list, row)) < 0)
        run->writeFailed = true;
    return FOLDERS_DIFFERENT;
}

static int writeRow(FolderRun *run, const FolderRow *row)
{
    const FolderList *list = run->list;
    bool newFile = run->options->newFile;
    switch (row->state) {
    case ROW_FOLDERS:
    case ROW_SAME: return FOLDERS_EQUAL;
    case ROW_ONLY_A:
    case ROW_ONLY_B: {
        int side = row->state == ROW_ONLY_A ? 0 : 1;
        UCHAR kind = row->kind[side];
        // -N: a file is compared with an empty one, a folder walked.
        if (newFile && kind == ENTRY_FILE) return comparePair(run, row, 1 - side);
        if (newFile && kind == ENTRY_TROUBLE)
            return reportTrouble(rowName(list, row, side), rowReason(list, row));
        if (newFile && kind == ENTRY_FOLDER) return FOLDERS_EQUAL;
        if (row->insideOne && !newFile) return FOLDERS_EQUAL; // its folder's "Only in" says it
        return writeOnlyIn(run, row, side);
    }
    case ROW_DIFFERS: // links outside their trees
        if (std::fprintf(stdout, "Symbolic links %s and %s differ\n", rowName(list, row, 0).c_str(),
                         rowName(list, row, 1).c_str()) < 0)
            run->writeFailed = true;
        return FOLDERS_DIFFERENT;
    case ROW_INCOMPARABLE:
        if (row->troubleSide >= 0)
            return reportTrouble(rowName(list, row, row->troubleSide), rowReason(list, row));
        if (std::fprintf(stdout, "File %s is a %s while file %s is a %s\n", rowName(list, row, 0).c_str(),
                         entryKindName(row->kind[0], row->empty[0]), rowName(list, row, 1).c_str(),
                         entryKindName(row->kind[1], row->empty[1])) < 0)
            run->writeFailed = true;
        return FOLDERS_DIFFERENT;
    default: return comparePair(run, row, -1);
    }
}

int runFolderBatch(const BatchOptions *options, char **optionWords, int optionCount, char **names)
{
    // The names of a folder are sorted as the locale collates them.
    std::setlocale(LC_COLLATE, "");
    FolderList list;
    char problem[8400];
    if (!scanFolders(names[0], names[1], &list, problem, sizeof problem)) {
        std::fprintf(stderr, "velk: %s\n", problem);
        return FOLDERS_TROUBLE;
    }
    FolderRun run = {options, &list, "diff", false};
    for (int k = 0; k < optionCount; k++)
        if (std::strcmp(optionWords[k], "--") != 0) run.leadWords += std::string(" ") + optionWords[k];
    int status = FOLDERS_EQUAL;
    for (const FolderRow &row : list.rows) {
        // Without -N nothing inside a folder that one tree lacks is written.
        if (row.insideOne && !options->newFile) continue;
        status = worse(status, writeRow(&run, &row));
        if (run.writeFailed) break;
    }
    if (run.writeFailed || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "velk: standard output: %s\n", std::strerror(errno));
        return FOLDERS_TROUBLE;
    }
    return status;
}
