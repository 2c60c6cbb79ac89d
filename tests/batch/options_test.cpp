// The batch command line and the terminal colours, tested in process.
#include "app/batch/batch.h"
#include "app/batch/colours.h"
#include "app/batch/options.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <list>
#include <string>
#include <vector>

namespace {

// Feeds word lists to the command line parser and compares its result code, the options it fills
// in and its error text with tables of expected values. Words mostly go through parse(), which
// builds an argv from them and returns everything in a Parsed; parseAndOrder() also shows the
// order in which the parser leaves argv. Labels in the options are pointers into the words, so the
// words must live as long as the labels are read. The remaining tests check runBatchIfAsked() when
// no batch output is asked for, the exact escape sequences of formatAnsiColours(), and the colour
// depth picked by chooseAnsiDepth().
struct Parsed {
    int result;
    BatchOptions options;
    std::string problem;
};

// Runs the parser on the given words as if they followed the program name. Only the characters of
// the words outlive the call, not the pointer array: firstName in the result can be compared as a
// number, but there is no argv left to index with it.
Parsed parse(std::vector<std::string> given)
{
    // The options point into the words (labels): they are kept for the
    // whole test program.
    static std::list<std::vector<std::string>> kept;
    // A list leaves its elements in place as it grows, so the reference taken next and the label
    // pointers in earlier results stay valid over later calls.
    kept.push_back(std::move(given));
    std::vector<std::string> &words = kept.back();
    std::vector<char *> argv;
    static char program[] = "velk";
    argv.push_back(program);
    for (std::string &word : words) argv.push_back(word.data());
    // argv ends with a null pointer as in main(); the count passed to the parser covers the
    // program name and the words but not this entry.
    argv.push_back(nullptr);
    Parsed parsed;
    char problem[600];
    parsed.result =
        parseBatchOptions((int)words.size() + 1, argv.data(), &parsed.options, problem, sizeof problem);
    // Copied because the buffer ends with this call. The copy reads up to the terminating null
    // whatever the result was, so the parser has to leave a terminated string there on success
    // too.
    parsed.problem = problem;
    return parsed;
}

// One command line and the complete message it must give. The text is compared as a whole, without
// a program name in front.
struct UsageCase {
    std::vector<std::string> words;
    const char *problem;
};

TEST(BatchOptions, BadCommandLinesAreUsageErrors)
{
    // Where two outputs clash, the message names them in a fixed order and by their long spelling,
    // however they were typed: "-u --listing" still reports '--listing' and '--unified'. With too
    // many names only the first surplus one is reported, so "a b c d" complains about 'c' alone.
    const UsageCase cases[] = {
        {{"--frobnicate", "a", "b"}, "unrecognized option '--frobnicate'"},
        {{"-x", "a", "b"}, "invalid option -- 'x'"},
        {{"--composite"}, "missing operand"},
        {{"--composite", "a"}, "missing operand after 'a'"},
        {{"--listing", "a", "b", "c"}, "extra operand 'c'"},
        {{"--ignore", "--composite", "a", "b"}, "option '--ignore' is ambiguous"},
        {{"--no", "--composite", "a", "b"}, "option '--no' is ambiguous"},
        {{"--composite", "--listing", "a", "b"},
         "options '--composite' and '--listing' cannot be used together"},
        {{"--composite=yes", "a", "b"}, "option '--composite' doesn't allow an argument"},
        {{"--listing", "--color=sometimes", "a", "b"},
         "invalid argument 'sometimes' for '--color' (use always, never or auto)"},
        {{"--color", "a", "b"}, "option '--color' needs '--composite' or '--listing'"},
        {{"--composite", "--", "a"}, "missing operand after 'a'"},
        {{"--word-diff", "a", "b"}, "option '--word-diff' needs '--composite' or '--listing'"},
        {{"--composite", "--word-diff", "a", "b"},
         "option '--word-diff' needs '--listing', not '--composite'"},
        // The window compares two files too.
        {{"a", "b", "c"}, "extra operand 'c'"},
        {{"--ignore-case", "a", "b", "c", "d"}, "extra operand 'c'"},
        {{"-iX", "a", "b"}, "invalid option -- 'X'"},
        {{"-b", "a", "b"}, "invalid option -- 'b'"},
        {{"-qL"}, "option requires an argument -- 'L'"},
        {{"a", "b", "--listing", "--composite"},
         "options '--composite' and '--listing' cannot be used together"},
        {{"-u", "--listing", "a", "b"}, "options '--listing' and '--unified' cannot be used together"},
        {{"--composite", "-U2", "a", "b"}, "options '--composite' and '--unified' cannot be used together"},
        {{"-u", "--word-diff", "a", "b"}, "option '--word-diff' needs '--listing', not '--unified'"},
        {{"a", "b", "-U"}, "option requires an argument -- 'U'"},
        {{"-U", "x", "a", "b"}, "invalid context length 'x' for '-U'"},
        {{"--unified=-1", "a", "b"}, "invalid context length '-1' for '--unified'"},
        {{"--unified=", "a", "b"}, "invalid context length '' for '--unified'"},
        {{"--unified=99999999999", "a", "b"}, "invalid context length '99999999999' for '--unified'"},
        {{"-u", "a"}, "missing operand after 'a'"},
    };
    for (const UsageCase &c : cases) {
        Parsed parsed = parse(c.words);
        EXPECT_EQ(parsed.result, BATCH_PARSE_USAGE) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(BatchOptions, ComparisonOptionsOverrideOnlyWhatIsGiven)
{
    Parsed parsed = parse({"--composite", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_COMPOSITE);
    // BATCH_FLAG_KEEP marks a setting that no word touched. It must stay distinct from 0 and 1, or
    // an option that was not given could not be told from one that was switched off.
    EXPECT_EQ(parsed.options.ignoreLeadingBlanks, BATCH_FLAG_KEEP);
    EXPECT_EQ(parsed.options.ignoreTrailingBlanks, BATCH_FLAG_KEEP);
    EXPECT_EQ(parsed.options.ignoreAllBlanks, BATCH_FLAG_KEEP);
    EXPECT_EQ(parsed.options.caseSensitive, BATCH_FLAG_KEEP);
    EXPECT_EQ(parsed.options.interleaveUnmatched, BATCH_FLAG_KEEP);
    EXPECT_EQ(parsed.options.matchRepeated, BATCH_FLAG_KEEP);
    // firstName is an index into argv, where the program name is 0: --composite is at 1, so the
    // name a is at 2.
    EXPECT_EQ(parsed.options.firstName, 2);
    EXPECT_EQ(parsed.options.nameCount, 2);

    parsed = parse({"--ignore-leading-blanks", "--ignore-trailing-blanks", "--no-ignore-all-blanks",
                    "--ignore-case", "--interleave", "--no-match-repeated", "--listing", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_LISTING);
    EXPECT_EQ(parsed.options.ignoreLeadingBlanks, 1);
    EXPECT_EQ(parsed.options.ignoreTrailingBlanks, 1);
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 0);
    // --ignore-case is stored the other way round, as caseSensitive 0; there is no separate flag
    // for ignoring case.
    EXPECT_EQ(parsed.options.caseSensitive, 0);
    EXPECT_EQ(parsed.options.interleaveUnmatched, 1);
    EXPECT_EQ(parsed.options.matchRepeated, 0);

    // The last of two opposite options wins.
    parsed = parse({"--composite", "--ignore-case", "--case-sensitive", "--interleave", "--no-interleave",
                    "--no-ignore-leading-blanks", "--ignore-all-blanks", "--no-ignore-trailing-blanks",
                    "--no-match-repeated", "--match-repeated", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_EQ(parsed.options.caseSensitive, 1);
    EXPECT_EQ(parsed.options.interleaveUnmatched, 0);
    // An explicit --no- option gives 0 and not BATCH_FLAG_KEEP, even when no opposite option came
    // before it.
    EXPECT_EQ(parsed.options.ignoreLeadingBlanks, 0);
    EXPECT_EQ(parsed.options.ignoreTrailingBlanks, 0);
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 1);
    EXPECT_EQ(parsed.options.matchRepeated, 1);
}

TEST(BatchOptions, UnambiguousAbbreviationsAreAccepted)
{
    // A shortened option counts when it fits one option only: --ignore-c can be nothing but
    // --ignore-case here, while a bare --ignore is refused as ambiguous in the usage errors above.
    Parsed parsed = parse({"--comp", "--ignore-c", "--inter", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_COMPOSITE);
    EXPECT_EQ(parsed.options.caseSensitive, 0);
    EXPECT_EQ(parsed.options.interleaveUnmatched, 1);
    // --colo names both spellings of the same option.
    parsed = parse({"--list", "--colo=never", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.colourWhen, BATCH_COLOUR_NEVER);
}

TEST(BatchOptions, ColourArguments)
{
    // Several arguments share a meaning: yes stands for always, none for never and tty for auto.
    // The option without an argument means auto as well.
    struct {
        const char *word;
        USHORT when;
    } cases[] = {
        {"--color", BATCH_COLOUR_AUTO},       {"--color=always", BATCH_COLOUR_ALWAYS},
        {"--colour", BATCH_COLOUR_AUTO},      {"--color=never", BATCH_COLOUR_NEVER},
        {"--color=auto", BATCH_COLOUR_AUTO},  {"--colour=yes", BATCH_COLOUR_ALWAYS},
        {"--color=none", BATCH_COLOUR_NEVER}, {"--color=tty", BATCH_COLOUR_AUTO},
    };
    for (const auto &c : cases) {
        // --listing is added to each row because a colour option without --composite or --listing
        // is a usage error.
        Parsed parsed = parse({"--listing", c.word, "a", "b"});
        ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << c.word;
        EXPECT_EQ(parsed.options.colourWhen, c.when) << c.word;
    }
    EXPECT_EQ(parse({"--listing", "a", "b"}).options.colourWhen, BATCH_COLOUR_AUTO);
}

TEST(BatchOptions, NamesStartAfterTheOptionsOrAfterDoubleDash)
{
    Parsed parsed = parse({"--composite", "--", "--listing", "-x"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_COMPOSITE);
    // "--" itself sits at index 2, so the names begin at 3. The --listing behind it is a name and
    // neither changes the output nor clashes with --composite.
    EXPECT_EQ(parsed.options.firstName, 3);

    // Options after the names count as well.
    parsed = parse({"a", "b", "--listing"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_LISTING);

    // "-" alone is a name.
    parsed = parse({"--composite", "-", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_EQ(parsed.options.firstName, 2);
}

// The words of argv after parsing, from argument 1 on.
std::vector<std::string> parseAndOrder(std::vector<std::string> words, BatchOptions *options, int *result)
{
    std::vector<char *> argv = {(char *)"velk"};
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    char problem[600];
    *result = parseBatchOptions((int)argv.size() - 1, argv.data(), options, problem, sizeof problem);
    // The parser reorders the pointers in argv itself, so reading them back shows the new order;
    // the range leaves out the program name and the closing null. The strings returned are copies,
    // but the labels in *options still point into the words parameter, which ends with this call:
    // callers may use labelCount but must not read the labels.
    return std::vector<std::string>(argv.begin() + 1, argv.end() - 1);
}

TEST(BatchOptions, OptionsAmongTheNamesArePutBeforeThem)
{
    // Options move ahead of the names, and both groups keep their own order. An option's argument
    // travels with it, as the x after -L does. "--" moves ahead of the names too, and whatever
    // follows it stays a name even if it starts with a dash.
    struct {
        std::vector<std::string> words, ordered;
        int nameCount;
        bool strict; // POSIXLY_CORRECT set
    } cases[] = {
        {{"a", "--listing", "b", "-i"}, {"--listing", "-i", "a", "b"}, 2, false},
        {{"a", "-L", "x", "b", "-Ly"}, {"-L", "x", "-Ly", "a", "b"}, 2, false},
        {{"a", "-w", "--", "-i", "--listing"}, {"-w", "--", "a", "-i", "--listing"}, 3, false},
        {{"-", "--ignore-case", "b"}, {"--ignore-case", "-", "b"}, 2, false},
        // The first name ends the options.
        {{"--listing", "a", "-i", "b"}, {"--listing", "a", "-i", "b"}, 3, true},
        {{"a", "--", "b"}, {"a", "--", "b"}, 3, true},
    };
    for (auto &c : cases) {
        // The rows set and clear the variable within one process, so the parser has to look it up
        // at each call and not remember an earlier answer.
        if (c.strict) setenv("POSIXLY_CORRECT", "1", 1);
        BatchOptions options;
        int result;
        std::vector<std::string> ordered = parseAndOrder(c.words, &options, &result);
        // Cleared straight after the parse so that the following rows and tests run without it.
        unsetenv("POSIXLY_CORRECT");
        EXPECT_EQ(ordered, c.ordered) << c.words[0];
        EXPECT_EQ(options.nameCount, c.nameCount) << c.words[0];
        // The names fill the end of argv. In the first row four words with two names give 4 - 2 +
        // 1 = 3: --listing is at 1, -i at 2 and a at 3. In the last row all three words are names,
        // which gives 1.
        EXPECT_EQ(options.firstName, (int)c.ordered.size() - c.nameCount + 1) << c.words[0];
        // The rows with another count have three names, one too many, so they end as usage errors.
        // The order and the counts checked above must be right even then.
        if (c.nameCount == 2) {
            EXPECT_EQ(result, BATCH_PARSE_RUN);
            // A second parse of the ordered words finds the same.
            BatchOptions again;
            int secondResult;
            // Parsing must be repeatable: words already in order come back unchanged and give the
            // same options, so argv may be parsed again after an earlier parse has rearranged it.
            EXPECT_EQ(parseAndOrder(ordered, &again, &secondResult), ordered);
            EXPECT_EQ(secondResult, result);
            EXPECT_EQ(again.output, options.output);
            EXPECT_EQ(again.caseSensitive, options.caseSensitive);
            EXPECT_EQ(again.labelCount, options.labelCount);
        } else {
            EXPECT_EQ(result, BATCH_PARSE_USAGE);
        }
    }
}

TEST(BatchOptions, ShortOptionsAndTheGnuSpellings)
{
    // A bundle sets one flag per letter: i makes caseSensitive 0, w sets ignoreAllBlanks and Z
    // sets ignoreTrailingBlanks. No letter here touches the leading blanks, which therefore stay
    // at BATCH_FLAG_KEEP.
    Parsed parsed = parse({"-iwZ", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_NONE) << "comparison options keep the window";
    EXPECT_EQ(parsed.options.caseSensitive, 0);
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 1);
    EXPECT_EQ(parsed.options.ignoreTrailingBlanks, 1);
    EXPECT_EQ(parsed.options.ignoreLeadingBlanks, BATCH_FLAG_KEEP);

    // --ignore-all-space sets the same flag as --ignore-all-blanks, so the later
    // --no-ignore-all-blanks takes it back. The trailing flag is separate and stays on.
    parsed = parse({"--ignore-all-space", "--ignore-trailing-space", "--no-ignore-all-blanks", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 0);
    EXPECT_EQ(parsed.options.ignoreTrailingBlanks, 1);
    // Two spellings of one option are no ambiguity.
    parsed = parse({"--ignore-a", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 1);

    // -q and --brief are batch mode; they outrank --listing and --composite.
    for (auto words : {std::vector<std::string>{"-q", "a", "b"},
                       {"--brief", "a", "b"},
                       {"a", "b", "-qi"},
                       {"--listing", "--bri", "a", "b"}}) {
        parsed = parse(words);
        ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
        EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_BRIEF) << words[0];
    }
    // Brief output needs two names like the other batch outputs, whereas the window also starts
    // with one or none.
    parsed = parse({"-q", "a"});
    EXPECT_EQ(parsed.result, BATCH_PARSE_USAGE);
    EXPECT_EQ(parsed.problem, "missing operand after 'a'");

    parsed = parse({"-a", "--listing", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_TRUE(parsed.options.text);
    EXPECT_FALSE(parse({"--listing", "a", "b"}).options.text);
    EXPECT_TRUE(parse({"--text", "a", "b"}).options.text);

    // -L in a bundle takes the rest of it, or the next word.
    parsed = parse({"-iLold", "-wL", "new", "a", "b"});
    ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    // In "-iLold" the i is taken first and what remains after L is the label. "-wL" has nothing
    // left after L, so new becomes its label and is not counted as a file name.
    EXPECT_STREQ(parsed.options.label[0], "old");
    EXPECT_STREQ(parsed.options.label[1], "new");
    EXPECT_EQ(parsed.options.caseSensitive, 0);
    EXPECT_EQ(parsed.options.ignoreAllBlanks, 1);
}

TEST(BatchOptions, LabelsNameFileAThenFileB)
{
    // The first label given belongs to File A and the second to File B; nullptr in labelB means
    // that only one is given. An empty label is still a label, not a missing one. The word after
    // -L is taken whatever it looks like: in the last row --listing is the label of File B, so no
    // output is chosen.
    struct {
        std::vector<std::string> words;
        const char *labelA, *labelB;
        int firstName;
        USHORT output;
    } cases[] = {
        {{"--label=old", "a", "b"}, "old", nullptr, 2, BATCH_OUTPUT_NONE},
        {{"--label", "old", "--label", "new", "a", "b"}, "old", "new", 5, BATCH_OUTPUT_NONE},
        {{"-L", "old", "-Lnew", "--listing", "a", "b"}, "old", "new", 5, BATCH_OUTPUT_LISTING},
        {{"--lab=a b", "-L", "-", "a", "b"}, "a b", "-", 4, BATCH_OUTPUT_NONE},
        {{"--label=", "-L", "--listing", "a", "b"}, "", "--listing", 4, BATCH_OUTPUT_NONE},
    };
    for (auto &c : cases) {
        // The labels point into the arguments, which must outlive them.
        std::vector<char *> argv = {(char *)"velk"};
        for (std::string &word : c.words) argv.push_back(word.data());
        argv.push_back(nullptr);
        Parsed parsed;
        char problem[600];
        parsed.result =
            parseBatchOptions((int)argv.size() - 1, argv.data(), &parsed.options, problem, sizeof problem);
        parsed.problem = problem;
        ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
        EXPECT_STREQ(parsed.options.label[0], c.labelA);
        if (c.labelB) {
            EXPECT_STREQ(parsed.options.label[1], c.labelB);
        } else {
            // A label that was not given must be null, which keeps it apart from the empty label
            // that "--label=" gives.
            EXPECT_EQ(parsed.options.label[1], nullptr);
        }
        EXPECT_EQ(parsed.options.labelCount, c.labelB ? 2 : 1);
        EXPECT_EQ(parsed.options.firstName, c.firstName);
        EXPECT_EQ(parsed.options.output, c.output);
    }
    // A missing argument is reported in the spelling that was typed, but a third label is reported
    // as '--label' even when all three were given as -L.
    const UsageCase bad[] = {
        {{"-L"}, "option requires an argument -- 'L'"},
        {{"--label"}, "option '--label' requires an argument"},
        {{"-La", "-Lb", "-Lc", "x", "y"}, "option '--label' given more than twice"},
    };
    for (const UsageCase &c : bad) {
        Parsed parsed = parse(c.words);
        EXPECT_EQ(parsed.result, BATCH_PARSE_USAGE) << c.problem;
        EXPECT_EQ(parsed.problem, c.problem);
    }
}

TEST(BatchOptions, HelpAndVersionWin)
{
    EXPECT_EQ(parse({"--help"}).result, BATCH_PARSE_HELP);
    // The number of names is not held against these two options: --composite with one name would
    // be a usage error, yet --help still gives the help result. The same goes for --version with
    // three names.
    EXPECT_EQ(parse({"--composite", "--help", "a"}).result, BATCH_PARSE_HELP);
    EXPECT_EQ(parse({"--version", "a", "b", "c"}).result, BATCH_PARSE_VERSION);
    EXPECT_EQ(parse({"--vers"}).result, BATCH_PARSE_VERSION);
    // After "--", --help is a file name.
    Parsed parsed = parse({"--", "--help"});
    // One name is enough here because no batch output is asked for.
    EXPECT_EQ(parsed.result, BATCH_PARSE_RUN);
    EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_NONE);
}

TEST(BatchOptions, WithoutBatchOptionTheWindowGetsTheNames)
{
    struct {
        std::vector<std::string> words;
        int firstName;
    } cases[] = {
        {{}, 1}, {{"a", "b"}, 1}, {{"--", "-x", "b"}, 2}, {{"a", "--ignore-case"}, 2}, {{"--"}, 2},
    };
    for (auto &c : cases) {
        std::vector<char *> argv;
        static char program[] = "velk";
        argv.push_back(program);
        for (std::string &word : c.words) argv.push_back(word.data());
        argv.push_back(nullptr);
        // A value that no row expects, so the check below passes only if the call really stored an
        // index.
        int firstName = -7;
        // -1 says that no batch output was asked for and the window should open with the names
        // from firstName on.
        EXPECT_EQ(runBatchIfAsked((int)c.words.size() + 1, argv.data(), &firstName), -1);
        EXPECT_EQ(firstName, c.firstName);
    }
}

TEST(BatchColours, SixteenColourCodesFollowTheStandardPalette)
{
    struct {
        LONG index;
        // For index 1 the foreground is 94 and the background 104, so the whole sequence is
        // ESC[94;104m.
        int fore; // SGR foreground code; background is fore + 10
    } cases[] = {
        {-2, 97}, {-1, 30}, {1, 94},  {2, 91},  {3, 95},  {4, 92},  {5, 96},  {6, 93},
        {8, 90},  {9, 34},  {10, 31}, {11, 35}, {12, 32}, {13, 36}, {14, 33}, {15, 37},
    };
    for (const auto &c : cases) {
        char buffer[48];
        std::size_t length = formatAnsiColours(c.index, c.index, ANSI_16_COLOURS, buffer);
        std::string expected = "\033[" + std::to_string(c.fore) + ";" + std::to_string(c.fore + 10) + "m";
        EXPECT_EQ(std::string(buffer), expected) << "index " << c.index;
        // The length returned counts the characters without the terminating null.
        EXPECT_EQ(length, expected.size());
    }
}

TEST(BatchColours, DirectColoursUseTheRgbTable)
{
    // No size is passed along, so the buffer must hold the longest sequence. With three digits for
    // every part, a 24-bit pair takes 36 characters and the terminating null.
    char buffer[48];
    // The foreground index comes first and the background second: 15 gives the 204;204;204 after
    // 38;2 and -2 gives the 255;255;255 after 48;2.
    formatAnsiColours(15, -2, ANSI_24_BIT, buffer);
    EXPECT_STREQ(buffer, "\033[38;2;204;204;204;48;2;255;255;255m");
    formatAnsiColours(14, 9, ANSI_24_BIT, buffer);
    EXPECT_STREQ(buffer, "\033[38;2;128;128;0;48;2;0;0;128m");
}

TEST(BatchColours, IndicesThatAreNoStoredColourUseTheTerminalDefault)
{
    char buffer[48];
    // These lie just outside the stored colours on both sides (-3 and 16), in the gaps between
    // them (0 and 7), and far away. 39 and 49 select the terminal's default foreground and
    // background, at either depth.
    for (LONG index : {0, 7, 16, -3, 1000}) {
        formatAnsiColours(index, index, ANSI_16_COLOURS, buffer);
        EXPECT_STREQ(buffer, "\033[39;49m") << index;
        formatAnsiColours(index, index, ANSI_24_BIT, buffer);
        EXPECT_STREQ(buffer, "\033[39;49m") << index;
    }
}

TEST(BatchColours, DepthFollowsColorterm)
{
    // Null is what getenv() returns for a variable that is not set; it counts the same as an empty
    // value. Only the two known words choose 24 bits, and any other text tested here falls back to
    // 16 colours.
    EXPECT_EQ(chooseAnsiDepth(nullptr), ANSI_16_COLOURS);
    EXPECT_EQ(chooseAnsiDepth(""), ANSI_16_COLOURS);
    EXPECT_EQ(chooseAnsiDepth("truecolor"), ANSI_24_BIT);
    EXPECT_EQ(chooseAnsiDepth("24bit"), ANSI_24_BIT);
    EXPECT_EQ(chooseAnsiDepth("yes"), ANSI_16_COLOURS);
}

} // namespace

TEST(BatchOptions, WordDiffGoesWithTheListing)
{
    // --word is short for --word-diff. The option only adds to the listing and chooses no output
    // itself, which is why --listing has to be there.
    Parsed parsed = parse({"--listing", "--word", "a", "b"});
    EXPECT_EQ(parsed.result, BATCH_PARSE_RUN) << parsed.problem;
    EXPECT_TRUE(parsed.options.wordDiff);
    EXPECT_FALSE(parse({"--listing", "a", "b"}).options.wordDiff);
}

// A command line for unified output with the number of context lines and the new-file flag it must
// give.
struct ContextCase {
    std::vector<std::string> words;
    LONG context;
    bool newFile;
};

// -u, -U N and --unified[=N] ask for the same output; the count is the last
// one given, 3 without one; -N and --new-file bundle and abbreviate as the
// other options do.
TEST(BatchOptions, UnifiedContextAndNewFile)
{
    // In "-NU1" the N is a flag of its own and U takes the remaining 1 as its count. In the row
    // with -U 5 and --unif=2 the later 2 wins. -u carries no count, so after "-U 5" it leaves the
    // 5 alone and does not bring back the 3.
    const ContextCase cases[] = {
        {{"-u", "a", "b"}, 3, false},
        {{"--unified", "a", "b"}, 3, false},
        {{"--unified=0", "a", "b"}, 0, false},
        {{"-U", "7", "a", "b"}, 7, false},
        {{"-U12", "a", "b"}, 12, false},
        {{"-NU1", "a", "b"}, 1, true},
        {{"-uN", "a", "b"}, 3, true},
        {{"a", "-U", "5", "b", "--unif=2", "--new"}, 2, true},
        {{"-U", "5", "-u", "a", "b"}, 5, false},
    };
    for (const ContextCase &c : cases) {
        Parsed parsed = parse(c.words);
        ASSERT_EQ(parsed.result, BATCH_PARSE_RUN) << c.words[0] << ": " << parsed.problem;
        EXPECT_EQ(parsed.options.output, BATCH_OUTPUT_UNIFIED) << c.words[0];
        EXPECT_EQ(parsed.options.context, c.context) << c.words[0];
        EXPECT_EQ(parsed.options.newFile, c.newFile) << c.words[0];
        // The count after a separate -U belongs to the option: in "a -U 5 b" the names are a and
        // b, and 5 is not a third.
        EXPECT_EQ(parsed.options.nameCount, 2) << c.words[0];
    }
    // --brief wins over -u, as -q does over -u in the GNU tools.
    EXPECT_EQ(parse({"-u", "-q", "a", "b"}).options.output, BATCH_OUTPUT_BRIEF);
}
