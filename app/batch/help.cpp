// The texts of --help, --version and the short usage message.
#include "app/batch/help.h"

#ifndef VELK_VERSION
#define VELK_VERSION "0"
#endif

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
                               "      --color[=WHEN]       colour the listing with the slot colours of the\n"
                               "                             profile; WHEN is 'auto' (the default: only\n"
                               "                             when standard output is a terminal), 'always'\n"
                               "                             or 'never'; --colour is the same\n"
                               "      --word-diff          mark in the listing what differs inside changed\n"
                               "                             lines, [-...-] for FILE_A, {+...+} for FILE_B\n"
                               "\n"
                               "Comparison options for this run; without them the settings of the\n"
                               "profile apply, and the profile is never changed:\n"
                               "      --ignore-leading-blanks      --no-ignore-leading-blanks\n"
                               "      --ignore-trailing-blanks     --no-ignore-trailing-blanks\n"
                               "      --ignore-all-blanks          --no-ignore-all-blanks\n"
                               "      --ignore-case                --case-sensitive\n"
                               "      --interleave                 --no-interleave\n"
                               "  A blank is any byte from 0x00 to 0x20. --interleave alternates the\n"
                               "  unmatched lines of FILE_A and FILE_B one by one in the composite.\n"
                               "\n"
                               "      --help               display this help and exit\n"
                               "      --version            output version information and exit\n"
                               "  --                       end the options: every later argument is a\n"
                               "                             file name\n"
                               "\n"
                               "Options are recognised only before the file names and may be abbreviated\n"
                               "as long as they stay unambiguous. If FILE_B is a directory, the file of\n"
                               "FILE_A's name in it is compared.\n"
                               "\n"
                               "Each line of the listing is\n"
                               "  KIND A-LINE B-LINE SEPARATOR TEXT\n"
                               "with the line numbers right-aligned in five columns, '-' where a line has\n"
                               "none, and the separator '|' (U+2502 in a UTF-8 locale). KIND is\n"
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

static const char versionText[] = "velk " VELK_VERSION "\n";

static const char usageText[] = "Usage: velk [OPTION]... FILE_A FILE_B\n"
                                "Try 'velk --help' for more information.\n";

const char *batchHelpText()
{
    return helpText;
}

const char *batchVersionText()
{
    return versionText;
}

const char *batchUsageText()
{
    return usageText;
}
