// Batch mode over two folders: the folder scan's rows in order, each pair of
// files compared as batch mode compares two files, and written as the GNU
// tools write a recursive comparison (--brief as `diff -rq`, -u as
// `diff -ru`, --listing with a header line before each file's listing).
#pragma once

#include "app/batch/options.h"

// Compares the folders names[0] and names[1] (as given); optionWords are
// the options of the command line (argv[1] up to the names), for the line
// that heads each file's output. Writes to standard output, trouble to
// standard error; returns the exit status: 0 when nothing differs, 1 when
// something does, 2 when something could not be compared.
int runFolderBatch(const BatchOptions *options, char **optionWords, int optionCount, char **names);
