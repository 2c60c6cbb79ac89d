// Velk's command line, in the manner of the GNU tools: long options with
// unambiguous abbreviations, a few short ones (which may be bundled), options
// anywhere before "--" (which ends them), and the file names.
#pragma once

#include "platform/base.h"

#include <cstddef>

// What batch mode writes to standard output.
#define BATCH_OUTPUT_NONE      0 // no batch option: the window starts
#define BATCH_OUTPUT_COMPOSITE 1
#define BATCH_OUTPUT_LISTING   2
#define BATCH_OUTPUT_BRIEF     3 // only whether the files differ
#define BATCH_OUTPUT_UNIFIED   4 // a unified diff (-u), for patch and git apply

// Context lines of a unified diff unless -U or --unified=N says otherwise.
#define BATCH_DEFAULT_CONTEXT 3

// When the listing is coloured.
#define BATCH_COLOUR_AUTO   0 // when standard output is a terminal
#define BATCH_COLOUR_ALWAYS 1
#define BATCH_COLOUR_NEVER  2

// A comparison flag the command line leaves as the profile has it.
#define BATCH_FLAG_KEEP (-1)

struct BatchOptions {
    USHORT output;             // BATCH_OUTPUT_*
    USHORT colourWhen;         // BATCH_COLOUR_*
    SHORT ignoreLeadingBlanks; // BATCH_FLAG_KEEP, 0 or 1 for each flag
    SHORT ignoreTrailingBlanks;
    SHORT ignoreAllBlanks;
    SHORT caseSensitive;
    SHORT interleaveUnmatched;
    SHORT matchRepeated; // "Match repeated lines", kept beside the record
    bool wordDiff;        // --word-diff: the listing marks changed characters
    bool text;            // --text: files with NUL bytes are listed as text too
    bool newFile;         // -N, --new-file: in folders, an absent file is an empty one
    LONG context;         // -U N, --unified=N: lines of context around each hunk
    const char *label[2]; // --label / -L texts for File A and File B, or nullptr
    int labelCount;
    int firstName; // argv index of the first file name
    int nameCount; // arguments from firstName on
};

// Outcome of parsing.
#define BATCH_PARSE_RUN     0 // options are valid; see options->output
#define BATCH_PARSE_HELP    1 // --help was given
#define BATCH_PARSE_VERSION 2 // --version was given
#define BATCH_PARSE_USAGE   3 // bad command line; problem holds why

// Reads the options of argv[1..argc-1] into *options. Options may come
// before, between and after the names; unless POSIXLY_CORRECT is set, then
// the first name ends them. argv is put in order as getopt_long does: the
// options first, then a "--" if one was given, then the names, so that
// argv[firstName..argc-1] are the names and a second parse of argv gives
// the same result. On BATCH_PARSE_USAGE the reason (one line, without the
// program name or a newline) is written into problem, and options->output
// holds the output asked for before the fault. The names are not
// looked at beyond counting them: batch mode needs exactly two, the window
// at most two.
int parseBatchOptions(int argc, char **argv, BatchOptions *options, char *problem, std::size_t problemSize);
