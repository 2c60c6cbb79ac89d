// Batch mode's option parser under fuzzing: the input is a command line
// (arguments separated by NUL bytes), parsed into a problem buffer of a
// size the input chooses. The outcome and every option are checked against
// a plain model of the command line: long options, bundles of the short
// options a, i, N, q, r, u, w, Z, L and U, anywhere before "--" (before the first name
// with POSIXLY_CORRECT, which the input's first byte sets); an exact name or
// a prefix of options that all mean the same; "--" ends the options; "-" is
// a name; up to two labels, each after "=", glued to -L or as the next
// argument; a count of context lines after --unified=, glued to -U or as the
// next argument. After a valid parse argv must hold the options, a "--" when one
// was given, then the names, each group in its first order.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch/options.h"
#include "fuzz.h"

namespace {

struct ModelOption {
    const char *name;
    char meaning; // c composite, l listing, u unified, q brief, t text, k colour, b label, h help,
                  // v version, n new file, r recursive (no effect); else the flag letter
    int value;    // the flag's value
};

const ModelOption MODEL_OPTIONS[] = {
    {"composite", 'c', 0},
    {"listing", 'l', 0},
    {"unified", 'u', 0},
    {"new-file", 'n', 0},
    {"recursive", 'r', 0},
    {"brief", 'q', 0},
    {"text", 't', 0},
    {"word-diff", 'W', 0},
    {"ignore-all-space", 'A', 1},
    {"ignore-trailing-space", 'T', 1},
    {"color", 'k', 0},
    {"colour", 'k', 0},
    {"ignore-leading-blanks", 'L', 1},
    {"no-ignore-leading-blanks", 'L', 0},
    {"ignore-trailing-blanks", 'T', 1},
    {"no-ignore-trailing-blanks", 'T', 0},
    {"ignore-all-blanks", 'A', 1},
    {"no-ignore-all-blanks", 'A', 0},
    {"ignore-case", 'C', 0},
    {"case-sensitive", 'C', 1},
    {"interleave", 'I', 1},
    {"no-interleave", 'I', 0},
    {"match-repeated", 'R', 1},
    {"no-match-repeated", 'R', 0},
    {"label", 'b', 0},
    {"help", 'h', 0},
    {"version", 'v', 0},
};

// The option a name (before any '=') stands for, or null.
const ModelOption *modelFind(const std::string &name)
{
    const ModelOption *found = nullptr;
    bool clash = false;
    for (const ModelOption &option : MODEL_OPTIONS) {
        std::string full = option.name;
        if (full == name) return &option;
        if (full.compare(0, name.size(), name) != 0) continue;
        if (found != nullptr && (found->meaning != option.meaning || found->value != option.value))
            clash = true;
        if (found == nullptr) found = &option;
    }
    return clash ? nullptr : found;
}

int colourWord(const std::string &word)
{
    for (const char *w : {"auto", "tty", "if-tty"})
        if (word == w) return BATCH_COLOUR_AUTO;
    for (const char *w : {"always", "yes", "force"})
        if (word == w) return BATCH_COLOUR_ALWAYS;
    for (const char *w : {"never", "no", "none"})
        if (word == w) return BATCH_COLOUR_NEVER;
    return -1;
}

struct Expected {
    int outcome;
    BatchOptions options;
    std::vector<std::string> labels;
    std::vector<std::string> ordered; // argv[1..] after a valid parse
};

Expected model(const std::vector<std::string> &args, bool strict)
{
    Expected e{BATCH_PARSE_RUN, {}, {}, {}};
    e.options.output = BATCH_OUTPUT_NONE;
    e.options.colourWhen = BATCH_COLOUR_AUTO;
    e.options.ignoreLeadingBlanks = e.options.ignoreTrailingBlanks = e.options.ignoreAllBlanks = -1;
    e.options.caseSensitive = e.options.interleaveUnmatched = e.options.matchRepeated = -1;
    e.options.text = false;
    e.options.wordDiff = false;
    e.options.newFile = false;
    e.options.context = BATCH_DEFAULT_CONTEXT;
    const Expected usage{BATCH_PARSE_USAGE, {}, {}, {}};
    bool needsBatch = false, brief = false, doubleDash = false;
    USHORT format = BATCH_OUTPUT_NONE;
    std::vector<std::string> options, names;
    size_t i = 1;
    // A label's text: what follows `glued` when there is any, else the next
    // argument; false when there is none.
    auto takeLabel = [&](const std::string *glued) {
        if (glued == nullptr && i + 1 >= args.size()) return false;
        if (e.labels.size() >= 2) return false;
        if (glued == nullptr) options.push_back(args[i + 1]);
        e.labels.push_back(glued != nullptr ? *glued : args[++i]);
        return true;
    };
    auto setFlag = [&](char meaning, int value) {
        switch (meaning) {
        case 'L': e.options.ignoreLeadingBlanks = (SHORT)value; break;
        case 'T': e.options.ignoreTrailingBlanks = (SHORT)value; break;
        case 'A': e.options.ignoreAllBlanks = (SHORT)value; break;
        case 'C': e.options.caseSensitive = (SHORT)value; break;
        case 'I': e.options.interleaveUnmatched = (SHORT)value; break;
        case 'R': e.options.matchRepeated = (SHORT)value; break;
        }
    };
    // A count of context lines: digits alone (leading zeros too), up to
    // 2^31 - 1.
    auto takeContext = [&](const std::string &count) {
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
        long long lines = 0;
        for (char digit : count) {
            lines = lines * 10 + (digit - '0');
            if (lines > 0x7FFFFFFF) return false;
        }
        e.options.context = (LONG)lines;
        return true;
    };
    // Returns false on a usage error.
    auto takeFormat = [&](USHORT wanted) {
        if (format != BATCH_OUTPUT_NONE && format != wanted) return false;
        format = wanted;
        return true;
    };
    for (; i < args.size(); i++) {
        const std::string &a = args[i];
        if (a == "--") {
            doubleDash = true;
            names.insert(names.end(), args.begin() + (long)i + 1, args.end());
            break;
        }
        if (a.size() < 2 || a[0] != '-') {
            if (strict) {
                names.insert(names.end(), args.begin() + (long)i, args.end());
                break;
            }
            names.push_back(a);
            continue;
        }
        options.push_back(a);
        if (a[1] != '-') {
            for (size_t k = 1; k < a.size(); k++) {
                char letter = a[k];
                if (letter == 'L') {
                    std::string glued = a.substr(k + 1);
                    if (!takeLabel(glued.empty() ? nullptr : &glued)) return usage;
                    break;
                }
                if (letter == 'U') {
                    std::string count = a.substr(k + 1);
                    if (count.empty()) {
                        if (i + 1 >= args.size()) return usage;
                        count = args[++i];
                        options.push_back(count);
                    }
                    if (!takeContext(count) || !takeFormat(BATCH_OUTPUT_UNIFIED)) return usage;
                    break;
                }
                switch (letter) {
                case 'a': e.options.text = true; break;
                case 'q': brief = true; break;
                case 'i': setFlag('C', 0); break;
                case 'w': setFlag('A', 1); break;
                case 'Z': setFlag('T', 1); break;
                case 'N': e.options.newFile = true; break;
                case 'r': break;
                case 'u':
                    if (!takeFormat(BATCH_OUTPUT_UNIFIED)) return usage;
                    break;
                default: return usage;
                }
            }
            continue;
        }
        size_t equals = a.find('=', 2);
        std::string name = a.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const ModelOption *option = modelFind(name);
        if (option == nullptr) return usage;
        if (equals != std::string::npos && option->meaning != 'k' && option->meaning != 'b' &&
            option->meaning != 'u')
            return usage;
        switch (option->meaning) {
        case 'h': return {BATCH_PARSE_HELP, e.options, {}, {}};
        case 'v': return {BATCH_PARSE_VERSION, e.options, {}, {}};
        case 'b': {
            std::string text = equals == std::string::npos ? std::string() : a.substr(equals + 1);
            if (!takeLabel(equals == std::string::npos ? nullptr : &text)) return usage;
            break;
        }
        case 'c':
        case 'l':
            if (!takeFormat(option->meaning == 'c' ? BATCH_OUTPUT_COMPOSITE : BATCH_OUTPUT_LISTING))
                return usage;
            break;
        case 'u':
            if (equals != std::string::npos && !takeContext(a.substr(equals + 1))) return usage;
            if (!takeFormat(BATCH_OUTPUT_UNIFIED)) return usage;
            break;
        case 'n': e.options.newFile = true; break;
        case 'r': break;
        case 'q': brief = true; break;
        case 't': e.options.text = true; break;
        case 'W':
            e.options.wordDiff = true;
            needsBatch = true;
            break;
        case 'k': {
            int when = equals == std::string::npos ? BATCH_COLOUR_AUTO : colourWord(a.substr(equals + 1));
            if (when < 0) return usage;
            e.options.colourWhen = (USHORT)when;
            needsBatch = true;
            break;
        }
        default: setFlag(option->meaning, option->value); break;
        }
    }
    e.options.output = brief ? BATCH_OUTPUT_BRIEF : format;
    e.ordered = options;
    if (doubleDash) e.ordered.push_back("--");
    e.ordered.insert(e.ordered.end(), names.begin(), names.end());
    e.options.firstName = (int)(options.size() + (doubleDash ? 1 : 0) + 1);
    e.options.nameCount = (int)names.size();
    if (e.options.output == BATCH_OUTPUT_NONE && needsBatch)
        e.outcome = BATCH_PARSE_USAGE;
    else if (e.options.wordDiff && (e.options.output == BATCH_OUTPUT_COMPOSITE ||
                                    e.options.output == BATCH_OUTPUT_UNIFIED)) // marks need the listing
        e.outcome = BATCH_PARSE_USAGE;
    else if (e.options.output != BATCH_OUTPUT_NONE && e.options.nameCount < 2)
        e.outcome = BATCH_PARSE_USAGE;
    else if (e.options.nameCount > 2)
        e.outcome = BATCH_PARSE_USAGE;
    return e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input{data, size};
    size_t problemSize = 1 + input.byte() * 3; // 1 to 766 bytes
    bool strict = (input.byte() & 1) != 0;     // POSIXLY_CORRECT
    std::vector<std::string> args{"velk"};
    std::string text((const char *)input.data, input.size);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        if (end > start || end < text.size()) args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (args.size() > 64) return 0;
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<char> problem(problemSize, '\x55');
    BatchOptions options;
    if (strict)
        setenv("POSIXLY_CORRECT", "1", 1);
    else
        unsetenv("POSIXLY_CORRECT");
    int outcome = parseBatchOptions((int)args.size(), argv.data(), &options, problem.data(), problemSize);
    Expected expected = model(args, strict);
    FUZZ_CHECK(std::memchr(problem.data(), '\0', problemSize) != nullptr, "problem text not terminated");
    if (outcome == BATCH_PARSE_USAGE) {
        FUZZ_CHECK(problemSize == 1 || problem[0] != '\0', "a bad command line without a reason");
        FUZZ_CHECK(std::strchr(problem.data(), '\n') == nullptr || text.find('\n') != std::string::npos,
                   "the reason holds a line feed of its own");
    }
    // A batch run whose names include an empty one may be refused with a
    // message of its own; everything else is as the model says.
    bool emptyName = false;
    for (size_t i = (size_t)expected.options.firstName - 1; i < expected.ordered.size(); i++)
        emptyName |= expected.ordered[i].empty();
    if (outcome == BATCH_PARSE_USAGE && expected.outcome == BATCH_PARSE_RUN && emptyName &&
        expected.options.output != BATCH_OUTPUT_NONE)
        return 0;
    FUZZ_CHECK(outcome == expected.outcome, "outcome %d, model %d", outcome, expected.outcome);
    if (outcome != BATCH_PARSE_RUN) return 0;
    const BatchOptions &m = expected.options;
    FUZZ_CHECK(options.output == m.output && options.colourWhen == m.colourWhen, "output %d colour %d",
               options.output, options.colourWhen);
    FUZZ_CHECK(options.ignoreLeadingBlanks == m.ignoreLeadingBlanks &&
                   options.ignoreTrailingBlanks == m.ignoreTrailingBlanks &&
                   options.ignoreAllBlanks == m.ignoreAllBlanks && options.caseSensitive == m.caseSensitive &&
                   options.interleaveUnmatched == m.interleaveUnmatched &&
                   options.matchRepeated == m.matchRepeated,
               "a comparison flag differs from the model");
    FUZZ_CHECK(options.text == expected.options.text, "--text %d", (int)options.text);
    FUZZ_CHECK(options.wordDiff == expected.options.wordDiff, "--word-diff %d", (int)options.wordDiff);
    FUZZ_CHECK(options.newFile == m.newFile && options.context == m.context, "--new-file %d, context %ld",
               (int)options.newFile, (long)options.context);
    for (size_t k = 0; k < expected.ordered.size(); k++)
        FUZZ_CHECK(expected.ordered[k] == argv[k + 1], "argument %zu out of order", k + 1);
    FUZZ_CHECK(options.firstName == m.firstName && options.nameCount == m.nameCount, "names from %d (%d)",
               options.firstName, options.nameCount);
    FUZZ_CHECK(options.labelCount == (int)expected.labels.size(), "%d labels, model %zu", options.labelCount,
               expected.labels.size());
    for (int k = 0; k < options.labelCount; k++)
        FUZZ_CHECK(options.label[k] != nullptr && expected.labels[(size_t)k] == options.label[k],
                   "label %d differs from the model", k);
    return 0;
}
