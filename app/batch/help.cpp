// The texts of --help, --version and the short usage message.
#include "app/batch/help.h"

#ifndef VELK_VERSION
// Used only when the build defines no VELK_VERSION of its own. Whatever replaces it must be a
// quoted string, because versionText joins it to the literals around it at compile time; a bare
// number there would not compile. With this fallback the first line of --version reads "velk 0".
#define VELK_VERSION "0"
#endif

// One string made of adjacent literals, so each line carries its own \n; leave one out and two
// lines of the help run together. Nothing ties this text to the tables in options.cpp: an option
// added to or removed from optionNames, shortOptions or colourWords must be changed here by hand.
// The promise about abbreviations depends on those tables too: --col is accepted because color and
// colour share one code, while --l is refused as ambiguous between listing and label. The exit
// statuses described near the end are BATCH_EQUAL, BATCH_DIFFERENT and BATCH_TROUBLE in batch.cpp.
// In the git example, \\\n prints a backslash and a line end, which the shell reads as a continued
// line.
static const char helpText[] = "Usage: velk [OPTION]... FILE_A FILE_B\n"
                               "Compare FILE_A and FILE_B line by line. Without --composite or --listing\n"
                               "the window opens.\n"
                               "\n"
                               "A file may be a regular file, a named pipe, a process substitution such\n"
                               "as <(git show HEAD:main.c), or - for standard input (when that is not a\n"
                               "terminal); /dev/null and an empty file are files without lines. Other\n"
                               "devices are refused.\n"
                               "\n"
                               "  -L, --label=TEXT         show TEXT instead of the file's name, in the\n"
                               "                             window's titles and in messages; the first\n"
                               "                             names FILE_A, a second one FILE_B\n"
                               "\n"
                               "Batch mode (no window, the result on standard output):\n"
                               "      --composite          write the composite: every line in composite\n"
                               "                             order, byte for byte as Save composite writes\n"
                               "                             it, with nothing added after the last line\n"
                               "      --listing            write one line per composite entry telling\n"
                               "                             where it comes from (see below)\n"
                               "  -q, --brief              write nothing but \"Files FILE_A and FILE_B\n"
                               "                             differ\" when they do\n"
                               "      --color[=WHEN]       colour the listing with the slot colours of the\n"
                               "                             profile; WHEN is 'auto' (the default, and what\n"
                               "                             --color alone means: only when standard output\n"
                               "                             is a terminal), 'always' or 'never'; --colour\n"
                               "                             is the same\n"
                               "  -a, --text               list files with NUL bytes line by line too\n"
                               "  A file with a NUL byte is taken for a binary file: --listing then only\n"
                               "  says \"Binary files FILE_A and FILE_B differ\" when their bytes differ\n"
                               "  and nothing when they are the same; --brief compares their bytes too.\n"
                               "      --word-diff          mark in the listing what differs inside changed\n"
                               "                             lines, [-...-] for FILE_A, {+...+} for FILE_B\n"
                               "\n"
                               "Comparison options, for this run in batch mode and for this session in\n"
                               "the window (where the Options menu shows them); without them the\n"
                               "settings of the profile apply. Batch mode never changes the profile; the\n"
                               "window keeps the profile's value of an option given here unless you\n"
                               "change that option in its menu:\n"
                               "      --ignore-leading-blanks      --no-ignore-leading-blanks\n"
                               "  -Z, --ignore-trailing-blanks     --no-ignore-trailing-blanks\n"
                               "  -w, --ignore-all-blanks          --no-ignore-all-blanks\n"
                               "  -i, --ignore-case                --case-sensitive\n"
                               "      --interleave                 --no-interleave\n"
                               "  A blank is any byte from 0x00 to 0x20. --interleave alternates the\n"
                               "  unmatched lines of FILE_A and FILE_B one by one in the composite.\n"
                               "  --ignore-all-space and --ignore-trailing-space are the same as -w and -Z.\n"
                               "  There is no -b (--ignore-space-change): Velk has no option that ignores\n"
                               "  changes in the amount of blanks; -w ignores all of them.\n"
                               "  All blanks are ignored by default (the profile's default is\n"
                               "  --ignore-all-blanks); to compare blanks exactly, give\n"
                               "  --no-ignore-all-blanks, with --no-ignore-leading-blanks and\n"
                               "  --no-ignore-trailing-blanks if the profile has those on.\n"
                               "\n"
                               "      --help               display this help and exit\n"
                               "      --version            output version information and exit\n"
                               "  --                       end the options: every later argument is a\n"
                               "                             file name\n"
                               "\n"
                               "Options may stand before or after the file names, up to a '--' (with\n"
                               "POSIXLY_CORRECT set, the first file name ends them), and long options may\n"
                               "be abbreviated as long as they stay unambiguous. If FILE_B is a\n"
                               "directory, the file of FILE_A's name in it is compared.\n"
                               "\n"
                               "Each line of the listing is\n"
                               "  KIND A-LINE B-LINE SEPARATOR TEXT\n"
                               "with the line numbers right-aligned in five columns (more when a number\n"
                               "has more digits), '-' where a line has none, and the separator '|'\n"
                               "(U+2502 in a UTF-8 locale). KIND is\n"
                               "  =  a kept line: in both files, in place (both line numbers)\n"
                               "  -  a FILE_A line that matched nothing\n"
                               "  +  a FILE_B line that matched nothing\n"
                               "  <  FILE_A's copy of a block that moved\n"
                               "  >  FILE_B's copy of a block that moved\n"
                               "The text runs up to the line's first carriage return or line feed; each\n"
                               "tab becomes as many blanks as the profile's tab width.\n"
                               "\n"
                               "Colours: each listing line is drawn in its foreground and background\n"
                               "slot colours. The sixteen colours are written as the sixteen standard\n"
                               "terminal colours (SGR 30-37 and 90-97, backgrounds 40-47 and 100-107),\n"
                               "or as 24-bit RGB colours when COLORTERM is 'truecolor' or '24bit'.\n"
                               "With --color=auto a set NO_COLOR or TERM=dumb turns colours off.\n"
                               "--composite output is never coloured.\n"
                               "\n"
                               "Exit status is 0 if the files compare equal under the options (every\n"
                               "line of each is in one in-order block), 1 if they differ, 2 if trouble.\n"
                               "\n"
                               "With git: 'git difftool -t velk' after\n"
                               "  git config difftool.velk.cmd \\\n"
                               "    'velk -L \"a/$MERGED\" -L \"b/$MERGED\" \"$LOCAL\" \"$REMOTE\"'\n"
                               "and, without a window, 'git difftool -y -x \"velk --listing\"'.\n";

// The preprocessor replaces VELK_VERSION before adjacent literals are joined, so the version is
// fixed when this file is compiled and nothing is formatted at run time. A build that changes the
// version has to recompile this file for --version to show it.
static const char versionText[] = "velk " VELK_VERSION "\n"
                                  "Copyright (c) 2026 the Velk developers\n"
                                  "License: MIT <https://opensource.org/licenses/MIT>\n"
                                  "This is free software: you are free to change and redistribute it.\n"
                                  "There is NO WARRANTY, to the extent permitted by law.\n";

// Follows the line "velk: PROBLEM" that reportUsage writes, so it repeats no program name in front
// and must end with its own line end. For example, "velk --brief a" gives "velk: missing operand
// after 'a'" and then these two lines. The first line is the same as the first line of helpText;
// change both together.
static const char usageText[] = "Usage: velk [OPTION]... FILE_A FILE_B\n"
                                "Try 'velk --help' for more information.\n";

// The parser returns BATCH_PARSE_HELP as soon as it reaches --help, before it looks at later
// arguments or counts the names. So "velk --help --bogus" prints this text with status 0, while
// "velk --bogus --help" stops at the unknown option with status 2. printText writes the text with
// fputs, not as a format, so a percent sign added to it would need no doubling. If standard output
// cannot be written, the status is 2 even though the command line was good.
const char *batchHelpText()
{
    return helpText;
}

// Takes the same path as the help text: BATCH_PARSE_VERSION ends the parse at once, so no file
// names are needed and neither the labels nor the profile's settings have been touched when
// printText runs. The result points to a constant array that lasts as long as the program; the
// caller must neither change nor free it.
const char *batchVersionText()
{
    return versionText;
}

// reportUsage passes this as a %s argument after the parser's message and sends both to standard
// error with status 2, so a script reading standard output gets nothing from a bad command line.
// Failures after a successful parse, such as a file that does not exist, go through reportTrouble
// instead and do not show this text.
const char *batchUsageText()
{
    return usageText;
}
