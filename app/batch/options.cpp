// Batch mode's option parser.
//
// Options are long options, and -L for --label, and are recognised only
// before the first file name; "--" ends them, so that a file whose name
// begins with "-" can be compared. As with getopt_long, an option may be
// abbreviated to any prefix that names it alone, --color takes its argument
// after "=", and --label its text after "=" or as the next argument (-L as
// the next argument or joined: -LTEXT). "-" alone is a file name, standard
// input.
#include "app/batch/options.h"

#include <cstdio>
#include <cstring>

enum OptionCode {
    OPT_COMPOSITE,
    OPT_LISTING,
    OPT_COLOUR,
    OPT_IGNORE_LEADING,
    OPT_NO_IGNORE_LEADING,
    OPT_IGNORE_TRAILING,
    OPT_NO_IGNORE_TRAILING,
    OPT_IGNORE_ALL,
    OPT_NO_IGNORE_ALL,
    OPT_IGNORE_CASE,
    OPT_CASE_SENSITIVE,
    OPT_INTERLEAVE,
    OPT_NO_INTERLEAVE,
    OPT_HELP,
    OPT_VERSION,
    OPT_LABEL,
    OPT_WORD_DIFF
};

struct OptionName {
    const char *name;   // without the leading "--"
    int code;           // OptionCode
    bool takesArgument; // an optional "=ARGUMENT" (--label: a required one)
};

static const OptionName optionNames[] = {
    {"composite", OPT_COMPOSITE, false},
    {"listing", OPT_LISTING, false},
    {"color", OPT_COLOUR, true},
    {"colour", OPT_COLOUR, true},
    {"ignore-leading-blanks", OPT_IGNORE_LEADING, false},
    {"no-ignore-leading-blanks", OPT_NO_IGNORE_LEADING, false},
    {"ignore-trailing-blanks", OPT_IGNORE_TRAILING, false},
    {"no-ignore-trailing-blanks", OPT_NO_IGNORE_TRAILING, false},
    {"ignore-all-blanks", OPT_IGNORE_ALL, false},
    {"no-ignore-all-blanks", OPT_NO_IGNORE_ALL, false},
    {"ignore-case", OPT_IGNORE_CASE, false},
    {"case-sensitive", OPT_CASE_SENSITIVE, false},
    {"interleave", OPT_INTERLEAVE, false},
    {"no-interleave", OPT_NO_INTERLEAVE, false},
    {"help", OPT_HELP, false},
    {"version", OPT_VERSION, false},
    {"label", OPT_LABEL, true},
    {"word-diff", OPT_WORD_DIFF, false},
};

// The arguments --color accepts, with the GNU synonyms.
struct ColourWord {
    const char *word;
    USHORT when;
};

static const ColourWord colourWords[] = {
    {"auto", BATCH_COLOUR_AUTO},     {"tty", BATCH_COLOUR_AUTO},   {"if-tty", BATCH_COLOUR_AUTO},
    {"always", BATCH_COLOUR_ALWAYS}, {"yes", BATCH_COLOUR_ALWAYS}, {"force", BATCH_COLOUR_ALWAYS},
    {"never", BATCH_COLOUR_NEVER},   {"no", BATCH_COLOUR_NEVER},   {"none", BATCH_COLOUR_NEVER},
};

// Finds the option named by the first nameLength bytes of name: an exact
// name, else the one option of which it is a prefix. Returns its entry, or
// nullptr with *ambiguous telling why not.
static const OptionName *findOption(const char *name, std::size_t nameLength, bool *ambiguous)
{
    const OptionName *found = nullptr;
    *ambiguous = false;
    for (const OptionName &option : optionNames) {
        if (std::strncmp(option.name, name, nameLength) != 0) continue;
        if (option.name[nameLength] == '\0') return &option;
        if (found && found->code != option.code)
            *ambiguous = true;
        else if (!found)
            found = &option;
    }
    return *ambiguous ? nullptr : found;
}

static bool findColourWord(const char *word, USHORT *when)
{
    for (const ColourWord &entry : colourWords) {
        if (std::strcmp(entry.word, word) == 0) {
            *when = entry.when;
            return true;
        }
    }
    return false;
}

// Takes one label: the first names File A, the second File B.
static bool takeLabel(BatchOptions *options, const char *text, char *problem, std::size_t problemSize)
{
    if (options->labelCount >= 2) {
        std::snprintf(problem, problemSize, "option '--label' given more than twice");
        return false;
    }
    options->label[options->labelCount++] = text;
    return true;
}

static void setFlag(BatchOptions *options, int code)
{
    switch (code) {
    case OPT_IGNORE_LEADING: options->ignoreLeadingBlanks = 1; break;
    case OPT_NO_IGNORE_LEADING: options->ignoreLeadingBlanks = 0; break;
    case OPT_IGNORE_TRAILING: options->ignoreTrailingBlanks = 1; break;
    case OPT_NO_IGNORE_TRAILING: options->ignoreTrailingBlanks = 0; break;
    case OPT_IGNORE_ALL: options->ignoreAllBlanks = 1; break;
    case OPT_NO_IGNORE_ALL: options->ignoreAllBlanks = 0; break;
    case OPT_IGNORE_CASE: options->caseSensitive = 0; break;
    case OPT_CASE_SENSITIVE: options->caseSensitive = 1; break;
    case OPT_INTERLEAVE: options->interleaveUnmatched = 1; break;
    case OPT_NO_INTERLEAVE: options->interleaveUnmatched = 0; break;
    default: break;
    }
}

int parseBatchOptions(int argc, char **argv, BatchOptions *options, char *problem, std::size_t problemSize)
{
    options->output = BATCH_OUTPUT_NONE;
    options->colourWhen = BATCH_COLOUR_AUTO;
    options->ignoreLeadingBlanks = BATCH_FLAG_KEEP;
    options->ignoreTrailingBlanks = BATCH_FLAG_KEEP;
    options->ignoreAllBlanks = BATCH_FLAG_KEEP;
    options->caseSensitive = BATCH_FLAG_KEEP;
    options->interleaveUnmatched = BATCH_FLAG_KEEP;
    options->wordDiff = false;
    options->label[0] = options->label[1] = nullptr;
    options->labelCount = 0;
    problem[0] = '\0';

    // The first option that needs a batch option, for the message when none
    // is given.
    const char *needsBatch = nullptr;
    int index = 1;
    for (; index < argc; index++) {
        const char *argument = argv[index];
        if (std::strcmp(argument, "--") == 0) {
            index++;
            break;
        }
        if (argument[0] != '-' || argument[1] == '\0') break; // the first name
        if (argument[1] == 'L') {                             // -L TEXT or -LTEXT
            const char *text = argument[2] != '\0' ? argument + 2 : nullptr;
            if (!text && index + 1 < argc) text = argv[++index];
            if (!text) {
                std::snprintf(problem, problemSize, "option requires an argument -- 'L'");
                return BATCH_PARSE_USAGE;
            }
            if (!takeLabel(options, text, problem, problemSize)) return BATCH_PARSE_USAGE;
            continue;
        }
        if (argument[1] != '-') {
            std::snprintf(problem, problemSize, "invalid option -- '%c'", argument[1]);
            return BATCH_PARSE_USAGE;
        }
        const char *name = argument + 2;
        const char *equals = std::strchr(name, '=');
        std::size_t nameLength = equals ? (std::size_t)(equals - name) : std::strlen(name);
        bool ambiguous = false;
        const OptionName *option = findOption(name, nameLength, &ambiguous);
        if (!option) {
            std::snprintf(problem, problemSize,
                          ambiguous ? "option '%.*s' is ambiguous" : "unrecognized option '%.*s'",
                          (int)(nameLength + 2), argument);
            return BATCH_PARSE_USAGE;
        }
        if (equals && !option->takesArgument) {
            std::snprintf(problem, problemSize, "option '--%s' doesn't allow an argument", option->name);
            return BATCH_PARSE_USAGE;
        }
        switch (option->code) {
        case OPT_LABEL: {
            const char *text = equals ? equals + 1 : nullptr;
            if (!text && index + 1 < argc) text = argv[++index];
            if (!text) {
                std::snprintf(problem, problemSize, "option '--%s' requires an argument", option->name);
                return BATCH_PARSE_USAGE;
            }
            if (!takeLabel(options, text, problem, problemSize)) return BATCH_PARSE_USAGE;
            break;
        }
        case OPT_HELP: return BATCH_PARSE_HELP;
        case OPT_VERSION: return BATCH_PARSE_VERSION;
        case OPT_COMPOSITE:
        case OPT_LISTING: {
            USHORT output = option->code == OPT_COMPOSITE ? BATCH_OUTPUT_COMPOSITE : BATCH_OUTPUT_LISTING;
            if (options->output != BATCH_OUTPUT_NONE && options->output != output) {
                std::snprintf(problem, problemSize,
                              "options '--composite' and '--listing' cannot be used together");
                return BATCH_PARSE_USAGE;
            }
            options->output = output;
            break;
        }
        case OPT_COLOUR:
            if (equals && !findColourWord(equals + 1, &options->colourWhen)) {
                std::snprintf(problem, problemSize,
                              "invalid argument '%s' for '--%s' (use always, never or auto)", equals + 1,
                              option->name);
                return BATCH_PARSE_USAGE;
            }
            if (!equals) options->colourWhen = BATCH_COLOUR_ALWAYS;
            if (!needsBatch) needsBatch = argument;
            break;
        case OPT_WORD_DIFF:
            options->wordDiff = true;
            if (!needsBatch) needsBatch = argument;
            break;
        default:
            setFlag(options, option->code);
            if (!needsBatch) needsBatch = argument;
            break;
        }
    }
    options->firstName = index;
    options->nameCount = argc - index;

    if (options->output == BATCH_OUTPUT_NONE) {
        if (needsBatch) {
            std::snprintf(problem, problemSize, "option '%s' needs '--composite' or '--listing'", needsBatch);
            return BATCH_PARSE_USAGE;
        }
        return BATCH_PARSE_RUN;
    }
    if (options->wordDiff && options->output == BATCH_OUTPUT_COMPOSITE) {
        std::snprintf(problem, problemSize, "option '--word-diff' needs '--listing', not '--composite'");
        return BATCH_PARSE_USAGE;
    }
    if (options->nameCount < 2) {
        if (options->nameCount == 0)
            std::snprintf(problem, problemSize, "missing operand");
        else
            std::snprintf(problem, problemSize, "missing operand after '%s'", argv[index]);
        return BATCH_PARSE_USAGE;
    }
    if (options->nameCount > 2) {
        std::snprintf(problem, problemSize, "extra operand '%s'", argv[index + 2]);
        return BATCH_PARSE_USAGE;
    }
    return BATCH_PARSE_RUN;
}
