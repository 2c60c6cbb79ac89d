/*
 * Builds the table of line pairs that the equality tests loop over, and turns a pair's option
 * flags into either command options or Settings fields. Unequal pairs with like hashes come from
 * shifting three neighbouring characters of a generated line, or from putting the difference
 * beyond the hashed length.
 */
#include "linepairs.h"

#include "engine/settings.h"

// The caller must keep k + 2 inside the line, as nothing is checked here. With t = 1 the digits
// 160 become 601: '1' + 5 is '6', '6' - 6 is '0' and '0' + 1 is '1'.
std::string collide(std::string line, size_t k, int t)
{
    line[k] = (char)(line[k] + 5 * t);
    line[k + 1] = (char)(line[k + 1] - 6 * t);
    line[k + 2] = (char)(line[k + 2] + t);
    return line;
}

// Cycles through 'm' to 's', which leaves room on both sides: with t = 1, collide yields at least
// 'g' and at most 'x', so no blank or capital slips in.
static std::string letters(size_t count)
{
    std::string line;
    for (size_t i = 0; i < count; i++) line += (char)('m' + i % 7);
    return line;
}

std::vector<LinePair> linePairs()
{
    // The fourth flag is caseSensitive, so 1 there means that case counts, while 1 in the others
    // means that blanks are ignored.
    const LineOptionFlags none = {0, 0, 0, 1}, leading = {1, 0, 0, 1}, trailing = {0, 1, 0, 1},
                          all = {0, 0, 1, 1}, caseless = {0, 0, 0, 0}, defaults = {0, 0, 1, 1},
                          everything = {1, 1, 1, 0};
    std::string line = letters(40), longLine = letters(600);
    // The last two fields are equal and collides; both false means unequal with no promise about
    // the hashes. Positions given to collide count from the first letter, so 509 changes
    // characters 510 to 512, the last ones hashed.
    std::vector<LinePair> pairs = {
        {"digits swapped by the rule", "width = 160;", "width = 601;", defaults, false, true},
        {"rule at the start", line, collide(line, 0, 1), none, false, true},
        {"rule in the middle, t = 2", line, collide(line, 17, 2), none, false, true},
        {"rule at the last hashed characters", longLine, collide(longLine, 509, 1), none, false, true},
        {"rule behind indentation", "    " + line, "\t" + collide(line, 3, 1), leading, false, true},
        {"rule before trailing blanks", line + "  \t", collide(line, 30, 1), trailing, false, true},
        {"rule across ignored blanks", "mno pqr", "msi qqr", all, false, true},
        {"rule on folded letters", "MNOPQR", collide("mnopqr", 1, 1), caseless, false, true},
        {"all options on", "  MNOP Q  ", collide("mnopq", 2, 1), everything, false, true},
        {"differs after 512 characters", longLine + "a", longLine + "b", none, false, true},
        {"differs after 512 counted characters", longLine + " x y", longLine + "xz", defaults, false, true},
        {"differs after a 0x1A",
         "head\x1A"
         "a",
         "head\x1A"
         "b",
         none, false, false},
        {"0x1A against nothing", "head\x1A", "head", defaults, false, false},
        {"equal with a 0x1A inside", "x\x1Ay", "x\x1Ay", none, true, false},
        {"equal long lines", longLine + "q", longLine + "q", none, true, false},
        {"equal without blanks", "a b\tc", "abc", all, true, false},
        {"equal without indentation", " \t x y", "x y", leading, true, false},
        {"equal without trailing blanks", "x y \t", "x y", trailing, true, false},
        {"equal without case", "Hello World", "hELLO wORLD", caseless, true, false},
        {"equal with CR", "a\rb\r", "ab", none, true, false},
        {"equal under all options", "  A b C  ", "abc", everything, true, false},
        {"equal long lines without blanks", " " + longLine + " z", longLine + "z", defaults, true, false},
    };
    return pairs;
}

// Each flag yields an explicit option in either state, so the result always has four entries and
// leaves no flag to a default.
std::vector<std::string> batchOptions(const LineOptionFlags &options)
{
    return {options.leading ? "--ignore-leading-blanks" : "--no-ignore-leading-blanks",
            options.trailing ? "--ignore-trailing-blanks" : "--no-ignore-trailing-blanks",
            options.all ? "--ignore-all-blanks" : "--no-ignore-all-blanks",
            options.caseSensitive ? "--case-sensitive" : "--ignore-case"};
}

// The values stay in the global settings until changed, so tests call this for each pair before
// they read the options or start a run.
void useLineOptions(const LineOptionFlags &options)
{
    settings.ignoreLeadingBlanks = options.leading;
    settings.ignoreTrailingBlanks = options.trailing;
    settings.ignoreAllBlanks = options.all;
    settings.caseSensitive = options.caseSensitive;
}
