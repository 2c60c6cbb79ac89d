/*
 * Builds pairs of lines, each with the options it is to be compared under and the expected answer.
 * linePairs starts from plain texts, has collide alter twelve characters where a pair must hash
 * alike, and only then adds blanks or capitals that the pair's options ignore. collide gets its
 * candidates from two halfChoices lists and joins them by sum. One LineOptionFlags value can then
 * be turned into command line arguments by batchOptions or written to the shared settings by
 * useLineOptions.
 */
#include "linepairs.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "engine/load.h"
#include "engine/settings.h"

// The line's hash is the sum of its counted characters times the
// multipliers of their positions, modulo 2^32, so changes d(i) at positions
// k.. keep it exactly when the sum of d(i) times the multipliers is 0. Such
// changes are found by meeting in the middle: every choice of changes for
// the first half of the positions and for the second, sorted by their sums,
// and a first half whose sum is minus a second half's. Each character
// changes by at most 4 within its kind (digit, lower or upper case letter),
// so the line keeps its shape; twelve positions give some 65 ways.
namespace {
// One way to change half of the positions: `change` has one entry per position, in order, and
// `sum` is what these changes add to the hash, modulo 2^32.
struct HalfChoice {
    ULONG sum;
    std::vector<int> change;
};

// Extends each choice so far by each allowed change of the next character, so the list grows up to
// ninefold per position: at most 9^6 = 531,441 choices for six. The index into `line` also picks
// the multiplier, so no uncounted character may stand before the changed ones.
std::vector<HalfChoice> halfChoices(const std::string &line, size_t from, size_t count)
{
    // The one empty choice is the seed; with an empty list nothing could be extended.
    std::vector<HalfChoice> choices = {{0, {}}};
    for (size_t i = from; i < from + count; i++) {
        unsigned char c = (unsigned char)line[i];
        // A character that is neither digit nor letter gets low = high = c, so only d = 0 passes
        // the range test and it stays as it is.
        int low = c >= '0' && c <= '9' ? '0' : c >= 'a' && c <= 'z' ? 'a' : c >= 'A' && c <= 'Z' ? 'A' : c;
        int high = low == '0' ? '9' : low == 'a' ? 'z' : low == 'A' ? 'Z' : c;
        std::vector<HalfChoice> longer;
        for (const HalfChoice &choice : choices)
            for (int d = -4; d <= 4; d++) {
                if (c + d < low || c + d > high) continue;
                HalfChoice next = choice;
                // A negative d wraps as unsigned: d = -1 adds 2^32 minus the multiplier, which is
                // a subtraction modulo 2^32.
                next.sum += (ULONG)d * hashMultiplier[i];
                next.change.push_back(d);
                longer.push_back(next);
            }
        choices.swap(longer);
    }
    return choices;
}
} // namespace

std::string collide(std::string line, size_t k, int t)
{
    // The search is costly and tests ask for the same lines again, so results are kept until the
    // process ends.
    static std::map<std::tuple<std::string, size_t, int>, std::string> made;
    auto key = std::make_tuple(line, k, t);
    auto known = made.find(key);
    if (known != made.end()) return known->second;
    const size_t positions = 12;
    // Both the line and the multipliers are indexed up to k + 11. For a line of 40 characters, k =
    // 28 is the last that passes.
    if (k + positions > line.size() || k + positions > HASH_CHARS) std::abort();
    std::vector<HalfChoice> first = halfChoices(line, k, positions / 2);
    std::vector<HalfChoice> second = halfChoices(line, k + positions / 2, positions / 2);
    // Only the second half is sorted, for the binary search; equal sums become neighbours, which
    // the inner loop relies on.
    std::sort(second.begin(), second.end(),
              [](const HalfChoice &x, const HalfChoice &y) { return x.sum < y.sum; });
    int found = 0;
    for (const HalfChoice &choice : first) {
        ULONG wanted = 0u - choice.sum;
        auto match = std::lower_bound(second.begin(), second.end(), wanted,
                                      [](const HalfChoice &x, ULONG sum) { return x.sum < sum; });
        for (; match != second.end() && match->sum == wanted; ++match) {
            bool changes = false;
            for (int d : choice.change) changes |= d != 0;
            for (int d : match->change) changes |= d != 0;
            // Changing nothing also has sum 0 and would return the line itself. It is skipped
            // before `found` is raised, so it does not count towards t.
            if (!changes || ++found < t) continue;
            std::string changed = line;
            for (size_t i = 0; i < positions / 2; i++) {
                changed[k + i] = (char)(changed[k + i] + choice.change[i]);
                changed[k + positions / 2 + i] = (char)(changed[k + positions / 2 + i] + match->change[i]);
            }
            made[key] = changed;
            return changed;
        }
    }
    std::abort(); // no such change: the caller needs other characters
}

static std::string letters(size_t count)
{
    std::string line;
    // The letters run from m to s, so all nine changes from -4 to 4 stay within a to z at each
    // position.
    for (size_t i = 0; i < count; i++) line += (char)('m' + i % 7);
    return line;
}

std::vector<LinePair> linePairs()
{
    // The order is leading, trailing, all, caseSensitive; the last is 1 when case counts, so
    // `none` ends in 1.
    const LineOptionFlags none = {0, 0, 0, 1}, leading = {1, 0, 0, 1}, trailing = {0, 1, 0, 1},
                          all = {0, 0, 1, 1}, caseless = {0, 0, 0, 0}, defaults = {0, 0, 1, 1},
                          everything = {1, 1, 1, 0};
    std::string line = letters(40), longLine = letters(600);
    // Numbers whose digits hash alike, behind blanks that do not count.
    std::string digits = "width=" + std::string("4545454545454;"), changed = collide(digits, 6, 1);
    std::string across = "mnopqrstuvwxyz", acrossChanged = collide(across, 1, 1);
    // Literals such as "head\x1A" "a" are split because a hex escape would take the following a as
    // another digit.
    std::vector<LinePair> pairs = {
        {"digits changed by the rule", "width = " + digits.substr(6), "width = " + changed.substr(6),
         defaults, false, true},
        {"rule at the start", line, collide(line, 0, 1), none, false, true},
        {"rule in the middle, a second way", line, collide(line, 17, 2), none, false, true},
        {"rule at the last hashed characters", longLine, collide(longLine, HASH_CHARS - 12, 1), none, false,
         true},
        {"rule behind indentation", "    " + line, "\t" + collide(line, 3, 1), leading, false, true},
        {"rule before trailing blanks", line + "  \t", collide(line, 26, 1), trailing, false, true},
        {"rule across ignored blanks", across.substr(0, 3) + " " + across.substr(3),
         acrossChanged.substr(0, 7) + "\t" + acrossChanged.substr(7), all, false, true},
        {"rule on folded letters", "MNOPQRSTUVWXY", collide("mnopqrstuvwxy", 1, 1), caseless, false, true},
        {"all options on", "  MNOP QRSTU VWXY  ", collide("mnopqrstuvwxy", 1, 1), everything, false, true},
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

// Each option is named in its on or off form, so the result does not lean on the defaults.
std::vector<std::string> batchOptions(const LineOptionFlags &options)
{
    return {options.leading ? "--ignore-leading-blanks" : "--no-ignore-leading-blanks",
            options.trailing ? "--ignore-trailing-blanks" : "--no-ignore-trailing-blanks",
            options.all ? "--ignore-all-blanks" : "--no-ignore-all-blanks",
            options.caseSensitive ? "--case-sensitive" : "--ignore-case"};
}

// Other fields of the record keep their values.
void useLineOptions(const LineOptionFlags &options)
{
    settings.ignoreLeadingBlanks = options.leading;
    settings.ignoreTrailingBlanks = options.trailing;
    settings.ignoreAllBlanks = options.all;
    settings.caseSensitive = options.caseSensitive;
}
