// Velk's option parser.
//
// Long options may be abbreviated to any prefix that names them alone (or
// names several spellings of one option), --color takes its argument after
// "=", --unified its count of context lines after "=", and --label its text
// after "=" or as the next argument. The short options -a, -i, -N, -q, -r,
// -u, -w and -Z may be bundled (-iw); -L and -U take the rest of their word or
// the next argument (-LTEXT, -L TEXT, -U5). "-" alone is a file name,
// standard input, and "--" ends the options, so that a file whose name
// begins with "-" can be compared.
//
// As getopt_long does, options are taken wherever they stand among the
// names (`velk a b --listing`), unless the environment holds
// POSIXLY_CORRECT, where the first name ends the options. Once the command
// line is known to be valid, argv is put in order: the options as they
// came, a "--" when one was given, then the names as they came. The names
// before a "--" never begin with "-" (else they would be options), so a
// second parse of the ordered argv finds the same options and names.
#include "app/batch/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

enum OptionCode {
    OPT_COMPOSITE,
    OPT_LISTING,
    OPT_UNIFIED,
    OPT_BRIEF,
    OPT_COLOUR,
    OPT_TEXT,
    OPT_WORD_DIFF,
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
    OPT_MATCH_REPEATED,
    OPT_NO_MATCH_REPEATED,
    OPT_HELP,
    OPT_VERSION,
    OPT_LABEL,
    OPT_NEW_FILE,
    OPT_RECURSIVE
};

struct OptionName {
    const char *name;   // without the leading "--"
    int code;           // OptionCode
    bool takesArgument; // an optional "=ARGUMENT" (--label: a required one)
};

// The GNU diff spellings of options whose meaning is Velk's own are
// synonyms: --ignore-all-space, --ignore-trailing-space, --ignore-case.
static const OptionName optionNames[] = {
    {"composite", OPT_COMPOSITE, false},
    {"listing", OPT_LISTING, false},
    {"unified", OPT_UNIFIED, true},
    {"brief", OPT_BRIEF, false},
    {"color", OPT_COLOUR, true},
    {"colour", OPT_COLOUR, true},
    {"text", OPT_TEXT, false},
    {"word-diff", OPT_WORD_DIFF, false},
    {"ignore-leading-blanks", OPT_IGNORE_LEADING, false},
    {"no-ignore-leading-blanks", OPT_NO_IGNORE_LEADING, false},
    {"ignore-trailing-blanks", OPT_IGNORE_TRAILING, false},
    {"ignore-trailing-space", OPT_IGNORE_TRAILING, false},
    {"no-ignore-trailing-blanks", OPT_NO_IGNORE_TRAILING, false},
    {"ignore-all-blanks", OPT_IGNORE_ALL, false},
    {"ignore-all-space", OPT_IGNORE_ALL, false},
    {"no-ignore-all-blanks", OPT_NO_IGNORE_ALL, false},
    {"ignore-case", OPT_IGNORE_CASE, false},
    {"case-sensitive", OPT_CASE_SENSITIVE, false},
    {"interleave", OPT_INTERLEAVE, false},
    {"no-interleave", OPT_NO_INTERLEAVE, false},
    {"match-repeated", OPT_MATCH_REPEATED, false},
    {"no-match-repeated", OPT_NO_MATCH_REPEATED, false},
    {"help", OPT_HELP, false},
    {"version", OPT_VERSION, false},
    {"label", OPT_LABEL, true},
    {"new-file", OPT_NEW_FILE, false},
    {"recursive", OPT_RECURSIVE, false},
};

// The short options without an argument; -L is handled apart.
struct ShortOption {
    char letter;
    int code;
};

static const ShortOption shortOptions[] = {
    {'a', OPT_TEXT},       {'i', OPT_IGNORE_CASE},     {'q', OPT_BRIEF},    {'u', OPT_UNIFIED},
    {'w', OPT_IGNORE_ALL}, {'Z', OPT_IGNORE_TRAILING}, {'N', OPT_NEW_FILE}, {'r', OPT_RECURSIVE},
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

// What the parse has found so far, besides *options.
struct ParseState {
    int argc;
    char **argv;
    BatchOptions *options;
    char *problem;
    std::size_t problemSize;
    USHORT format;          // BATCH_OUTPUT_COMPOSITE, _LISTING or _UNIFIED once given
    bool brief;             // -q, --brief
    const char *needsBatch; // the first option that needs a batch option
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
static bool takeLabel(ParseState *state, const char *text)
{
    BatchOptions *options = state->options;
    if (options->labelCount >= 2) {
        std::snprintf(state->problem, state->problemSize, "option '--label' given more than twice");
        return false;
    }
    options->label[options->labelCount++] = text;
    return true;
}

// The option that asks for an output format, for messages.
static const char *formatOption(USHORT format)
{
    return format == BATCH_OUTPUT_COMPOSITE ? "--composite"
           : format == BATCH_OUTPUT_LISTING ? "--listing"
                                            : "--unified";
}

// The N of -U N or --unified=N: a count of lines, 0 or more.
static bool takeContext(ParseState *state, const char *text, const char *option)
{
    char *end = nullptr;
    long lines = text[0] >= '0' && text[0] <= '9' ? std::strtol(text, &end, 10) : -1;
    if (lines < 0 || *end != '\0' || lines > 0x7FFFFFFF) {
        std::snprintf(state->problem, state->problemSize, "invalid context length '%s' for '%s'", text,
                      option);
        return false;
    }
    state->options->context = (LONG)lines;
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
    case OPT_MATCH_REPEATED: options->matchRepeated = 1; break;
    case OPT_NO_MATCH_REPEATED: options->matchRepeated = 0; break;
    default: break;
    }
}

// An option without argument, long or short. Returns BATCH_PARSE_RUN to go
// on, else the outcome of the whole parse.
static int takePlainOption(ParseState *state, int code)
{
    switch (code) {
    case OPT_HELP: return BATCH_PARSE_HELP;
    case OPT_VERSION: return BATCH_PARSE_VERSION;
    case OPT_BRIEF: state->brief = true; break;
    case OPT_TEXT: state->options->text = true; break;
    case OPT_WORD_DIFF:
        state->options->wordDiff = true;
        if (!state->needsBatch) state->needsBatch = "--word-diff";
        break;
    case OPT_NEW_FILE: state->options->newFile = true; break;
    case OPT_RECURSIVE: break; // folders are always compared with all they hold
    case OPT_COMPOSITE:
    case OPT_LISTING:
    case OPT_UNIFIED: {
        USHORT format = code == OPT_COMPOSITE ? BATCH_OUTPUT_COMPOSITE
                        : code == OPT_LISTING ? BATCH_OUTPUT_LISTING
                                              : BATCH_OUTPUT_UNIFIED;
        if (state->format != BATCH_OUTPUT_NONE && state->format != format) {
            USHORT first = format < state->format ? format : state->format;
            USHORT second = format < state->format ? state->format : format;
            std::snprintf(state->problem, state->problemSize, "options '%s' and '%s' cannot be used together",
                          formatOption(first), formatOption(second));
            return BATCH_PARSE_USAGE;
        }
        state->format = format;
        break;
    }
    default: setFlag(state->options, code); break;
    }
    return BATCH_PARSE_RUN;
}

// A bundle of short options, argv[*index] without its "-". -L takes the
// rest of the bundle, or the next argument.
static int takeShortOptions(ParseState *state, int *index)
{
    const char *letters = state->argv[*index] + 1;
    for (; *letters != '\0'; letters++) {
        if (*letters == 'U') {
            const char *text = letters[1] != '\0' ? letters + 1 : nullptr;
            if (!text && *index + 1 < state->argc) text = state->argv[++*index];
            if (!text) {
                std::snprintf(state->problem, state->problemSize, "option requires an argument -- 'U'");
                return BATCH_PARSE_USAGE;
            }
            if (!takeContext(state, text, "-U")) return BATCH_PARSE_USAGE;
            return takePlainOption(state, OPT_UNIFIED);
        }
        if (*letters == 'L') {
            const char *text = letters[1] != '\0' ? letters + 1 : nullptr;
            if (!text && *index + 1 < state->argc) text = state->argv[++*index];
            if (!text) {
                std::snprintf(state->problem, state->problemSize, "option requires an argument -- 'L'");
                return BATCH_PARSE_USAGE;
            }
            return takeLabel(state, text) ? BATCH_PARSE_RUN : BATCH_PARSE_USAGE;
        }
        const ShortOption *found = nullptr;
        for (const ShortOption &option : shortOptions)
            if (option.letter == *letters) found = &option;
        if (!found) {
            std::snprintf(state->problem, state->problemSize, "invalid option -- '%c'", *letters);
            return BATCH_PARSE_USAGE;
        }
        int outcome = takePlainOption(state, found->code);
        if (outcome != BATCH_PARSE_RUN) return outcome;
    }
    return BATCH_PARSE_RUN;
}

// A long option, argv[*index]; --label may take the next argument.
static int takeLongOption(ParseState *state, int *index)
{
    const char *argument = state->argv[*index];
    const char *name = argument + 2;
    const char *equals = std::strchr(name, '=');
    std::size_t nameLength = equals ? (std::size_t)(equals - name) : std::strlen(name);
    bool ambiguous = false;
    const OptionName *option = findOption(name, nameLength, &ambiguous);
    if (!option) {
        std::snprintf(state->problem, state->problemSize,
                      ambiguous ? "option '%.*s' is ambiguous" : "unrecognized option '%.*s'",
                      (int)(nameLength + 2), argument);
        return BATCH_PARSE_USAGE;
    }
    if (equals && !option->takesArgument) {
        std::snprintf(state->problem, state->problemSize, "option '--%s' doesn't allow an argument",
                      option->name);
        return BATCH_PARSE_USAGE;
    }
    switch (option->code) {
    case OPT_LABEL: {
        const char *text = equals ? equals + 1 : nullptr;
        if (!text && *index + 1 < state->argc) text = state->argv[++*index];
        if (!text) {
            std::snprintf(state->problem, state->problemSize, "option '--%s' requires an argument",
                          option->name);
            return BATCH_PARSE_USAGE;
        }
        return takeLabel(state, text) ? BATCH_PARSE_RUN : BATCH_PARSE_USAGE;
    }
    case OPT_COLOUR:
        // A bare --color means auto, as in the GNU tools.
        state->options->colourWhen = BATCH_COLOUR_AUTO;
        if (equals && !findColourWord(equals + 1, &state->options->colourWhen)) {
            std::snprintf(state->problem, state->problemSize,
                          "invalid argument '%s' for '--%s' (use always, never or auto)", equals + 1,
                          option->name);
            return BATCH_PARSE_USAGE;
        }
        if (!state->needsBatch) state->needsBatch = argument;
        return BATCH_PARSE_RUN;
    case OPT_UNIFIED:
        if (equals && !takeContext(state, equals + 1, "--unified")) return BATCH_PARSE_USAGE;
        return takePlainOption(state, OPT_UNIFIED);
    default: return takePlainOption(state, option->code);
    }
}

// Puts argv in order: options, the "--" at doubleDash (0: none), names.
// isName[i] tells whether argv[i] is a name.
static void orderArguments(int argc, char **argv, const std::vector<char> &isName, int doubleDash,
                           BatchOptions *options)
{
    std::vector<char *> ordered;
    ordered.reserve((std::size_t)argc);
    for (int i = 1; i < argc; i++)
        if (!isName[(std::size_t)i] && i != doubleDash) ordered.push_back(argv[i]);
    if (doubleDash) ordered.push_back(argv[doubleDash]);
    int firstName = (int)ordered.size() + 1;
    for (int i = 1; i < argc; i++)
        if (isName[(std::size_t)i]) ordered.push_back(argv[i]);
    for (int i = 1; i < argc; i++) argv[i] = ordered[(std::size_t)(i - 1)];
    options->firstName = firstName;
    options->nameCount = argc - firstName;
}

static int checkNames(ParseState *state)
{
    BatchOptions *options = state->options;
    char **names = state->argv + options->firstName;
    if (options->output == BATCH_OUTPUT_NONE) {
        if (state->needsBatch) {
            std::snprintf(state->problem, state->problemSize,
                          "option '%s' needs '--composite' or '--listing'", state->needsBatch);
            return BATCH_PARSE_USAGE;
        }
    } else if (options->nameCount < 2) {
        if (options->nameCount == 0)
            std::snprintf(state->problem, state->problemSize, "missing operand");
        else
            std::snprintf(state->problem, state->problemSize, "missing operand after '%s'", names[0]);
        return BATCH_PARSE_USAGE;
    }
    if (options->wordDiff &&
        (options->output == BATCH_OUTPUT_COMPOSITE || options->output == BATCH_OUTPUT_UNIFIED)) {
        std::snprintf(state->problem, state->problemSize, "option '--word-diff' needs '--listing', not '%s'",
                      formatOption(options->output));
        return BATCH_PARSE_USAGE;
    }
    // The window, too, compares two files: a third name is refused rather
    // than left unread.
    if (options->nameCount > 2) {
        std::snprintf(state->problem, state->problemSize, "extra operand '%s'", names[2]);
        return BATCH_PARSE_USAGE;
    }
    return BATCH_PARSE_RUN;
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
    options->matchRepeated = BATCH_FLAG_KEEP;
    options->text = false;
    options->wordDiff = false;
    options->newFile = false;
    options->context = BATCH_DEFAULT_CONTEXT;
    options->label[0] = options->label[1] = nullptr;
    options->labelCount = 0;
    options->firstName = argc > 0 ? argc : 1;
    options->nameCount = 0;
    problem[0] = '\0';

    ParseState state = {argc, argv, options, problem, problemSize, BATCH_OUTPUT_NONE, false, nullptr};
    bool strictOrder = std::getenv("POSIXLY_CORRECT") != nullptr;
    std::vector<char> isName((std::size_t)(argc > 1 ? argc : 1), 0);
    int doubleDash = 0;
    for (int index = 1; index < argc; index++) {
        const char *argument = argv[index];
        if (std::strcmp(argument, "--") == 0) {
            doubleDash = index;
            for (int name = index + 1; name < argc; name++) isName[(std::size_t)name] = 1;
            break;
        }
        if (argument[0] != '-' || argument[1] == '\0') { // a name
            if (strictOrder) {
                for (int name = index; name < argc; name++) isName[(std::size_t)name] = 1;
                break;
            }
            isName[(std::size_t)index] = 1;
            continue;
        }
        int outcome = argument[1] == '-' ? takeLongOption(&state, &index) : takeShortOptions(&state, &index);
        if (outcome != BATCH_PARSE_RUN) {
            // The output asked for before the bad option: whether batch
            // mode or the window was meant.
            options->output = state.brief ? BATCH_OUTPUT_BRIEF : state.format;
            return outcome;
        }
    }
    options->output = state.brief ? BATCH_OUTPUT_BRIEF : state.format;
    orderArguments(argc, argv, isName, doubleDash, options);
    return checkNames(&state);
}
