// Changed characters inside lines: the rule of a changed pair, the runs of
// a pair (words first, then characters) under the blank and case options,
// and the pairing of the line table's gaps.
#include <gtest/gtest.h>

#include <string>

#include "engine/inline.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "tests/engine/testkit.h"

static InlineWork work; // large: static storage, zeroed

static const LineOptions BLANKS_COUNT = {false, false, false, true};
static const LineOptions ALL_IGNORED = {false, false, true, true};
static const LineOptions LEADING_IGNORED = {true, false, false, true};
static const LineOptions TRAILING_IGNORED = {false, true, false, true};
static const LineOptions NO_CASE = {false, false, true, false};

static const UCHAR *bytesOf(const std::string &s)
{
    return (const UCHAR *)s.data();
}

// The text with each run in brackets.
static std::string shown(const std::string &text, const InlineSide &side)
{
    std::string out;
    size_t at = 0;
    for (LONG k = 0; k < side.count; k++) {
        EXPECT_LE(at, side.run[k].start);
        EXPECT_LT(side.run[k].start, side.run[k].end);
        EXPECT_LE(side.run[k].end, text.size());
        out += text.substr(at, side.run[k].start - at) + "[" +
               text.substr(side.run[k].start, side.run[k].end - side.run[k].start) + "]";
        at = side.run[k].end;
    }
    return out + text.substr(at);
}

static void runsOf(const std::string &a, const std::string &b, const LineOptions &options,
                   std::string *shownA, std::string *shownB)
{
    static InlineSide sideA, sideB;
    changedRuns(bytesOf(a), bytesOf(a) + a.size(), bytesOf(b), bytesOf(b) + b.size(), options, &sideA, &sideB,
                &work);
    *shownA = shown(a, sideA);
    *shownB = shown(b, sideB);
}

TEST(ChangedRuns, WordsFirstThenTheCharactersAtAStretchsEnds)
{
    struct {
        const char *a, *b;
        LineOptions options;
        const char *shownA, *shownB;
    } cases[] = {
        // A changed identifier is one run, not scattered letters.
        {"x = readFile(path);", "x = writeBuffer(path);", BLANKS_COUNT, "x = [readFile](path);",
         "x = [writeBuffer](path);"},
        // Characters common at a changed word's ends are not marked.
        {"int count = 0;", "int counts = 0;", BLANKS_COUNT, "int count = 0;", "int count[s] = 0;"},
        {"getValue();", "setValue();", BLANKS_COUNT, "[g]etValue();", "[s]etValue();"},
        // Equal lengths, two words changed.
        {"red fox, blue sky", "red cat, grey sky", BLANKS_COUNT, "red [fox], [blue] sky",
         "red [cat], [grey] sky"},
        // An inserted word; the other side has nothing of its own.
        {"call(a, c)", "call(a, b, c)", BLANKS_COUNT, "call(a, c)", "call(a, [b, ]c)"},
        // A moved word shows as taken out in one place and put in another.
        {"alpha beta gamma", "beta alpha gamma", BLANKS_COUNT, "[alpha ]beta gamma", "beta[ alpha] gamma"},
        // Nothing in common.
        {"abc", "xyz", BLANKS_COUNT, "[abc]", "[xyz]"},
        // Equal texts under the options have no runs at all.
        {"a = b", "a=b", ALL_IGNORED, "a = b", "a=b"},
        {"same\n", "same", BLANKS_COUNT, "same\n", "same"},
        // An ignored blank never shows as changed, even inside a changed word.
        {"foo bar = 1", "foobar = 2", ALL_IGNORED, "foo bar = [1]", "foobar = [2]"},
        {"a = b + c;", "a=b+dd;", ALL_IGNORED, "a = b + [c];", "a=b+[dd];"},
        {"f(alpha beta)", "f(alpha gamma)", ALL_IGNORED, "f(alpha [beta])", "f(alpha [gamma])"},
        {"ab cd", "abXcd", ALL_IGNORED, "ab cd", "ab[X]cd"},
        // Counted blanks are compared like any character.
        {"a  b", "a b", BLANKS_COUNT, "a [ ]b", "a b"},
        {"    x = 1", "x = 2", LEADING_IGNORED, "    x = [1]", "x = [2]"},
        {"    x = 1", "x = 2", BLANKS_COUNT, "[    ]x = [1]", "x = [2]"},
        {"x = 1   ", "x = 2", TRAILING_IGNORED, "x = [1]   ", "x = [2]"},
        // Case.
        {"Foo = 1", "foo = 2", NO_CASE, "Foo = [1]", "foo = [2]"},
        {"Foo = 1", "foo = 2", BLANKS_COUNT, "[F]oo = [1]", "[f]oo = [2]"},
        // A carriage return never counts; a UTF-8 character is marked whole.
        {"abc\r\n", "abd\r\n", BLANKS_COUNT, "ab[c]\r\n", "ab[d]\r\n"},
        {"caf\xC3\xA9 au lait", "caf\xC3\xA8 au lait", BLANKS_COUNT, "caf[\xC3\xA9] au lait",
         "caf[\xC3\xA8] au lait"},
    };
    for (const auto &c : cases) {
        std::string shownA, shownB;
        runsOf(c.a, c.b, c.options, &shownA, &shownB);
        EXPECT_EQ(shownA, c.shownA) << c.a << " | " << c.b;
        EXPECT_EQ(shownB, c.shownB) << c.a << " | " << c.b;
    }
}

TEST(ChangedRuns, LongLinesMarkWhatLiesBetweenTheirCommonEnds)
{
    std::string a = std::string(1500, 'x') + "AAA" + std::string(40, 'y');
    std::string b = std::string(1500, 'x') + "B" + std::string(40, 'y');
    static InlineSide sideA, sideB;
    changedRuns(bytesOf(a), bytesOf(a) + a.size(), bytesOf(b), bytesOf(b) + b.size(), BLANKS_COUNT, &sideA,
                &sideB, &work);
    // Only the first and last characters are kept exactly, so the run may
    // start early, but it covers the difference and stops at the common end.
    ASSERT_EQ(sideA.count, 1);
    EXPECT_LE(sideA.run[0].start, 1500u);
    EXPECT_EQ(sideA.run[0].end, 1503u);
    ASSERT_EQ(sideB.count, 1);
    EXPECT_LE(sideB.run[0].start, 1500u);
    EXPECT_EQ(sideB.run[0].end, 1501u);
}

TEST(ChangedRuns, ManyDifferencesStayWithinTheRunsKept)
{
    std::string a, b;
    for (int k = 0; k < 60; k++) {
        a += "a" + std::to_string(k) + " ";
        b += "b" + std::to_string(k) + " ";
    }
    static InlineSide sideA, sideB;
    changedRuns(bytesOf(a), bytesOf(a) + a.size(), bytesOf(b), bytesOf(b) + b.size(), BLANKS_COUNT, &sideA,
                &sideB, &work);
    EXPECT_EQ(sideA.count, INLINE_RUNS);
    // The last run reaches to the end of the last difference.
    EXPECT_EQ(sideA.run[INLINE_RUNS - 1].end, a.size() - 3);
}

TEST(ChangedPairRule, AtLeastHalfOfTheCharactersOfBothLinesAreCommon)
{
    struct {
        const char *a, *b;
        LineOptions options;
        bool alike;
    } cases[] = {
        {"ab cdefgh", "ab cdefgX", BLANKS_COUNT, true},  // equal lengths
        {"ab cd", "ab xy", BLANKS_COUNT, true},          // exactly half: 4 * 2 >= 8
        {"ab cdefgh", "ab wxyzuv", BLANKS_COUNT, false}, // a quarter
        {"foo(a)", "foo(a, with, more)", ALL_IGNORED, true},
        {"foo(a)", "foo(a, with, many, more, arguments)", ALL_IGNORED, false}, // a long insertion
        {"alpha beta", "beta alpha", ALL_IGNORED, true},                       // a moved word
        {"abc", "xyz", BLANKS_COUNT, false},                                   // nothing in common
        // Blanks never count in the likeness, in any mode: deep indentation
        // alone makes nothing alike, and spacing alone nothing unlike.
        {"x      y", "x y", BLANKS_COUNT, true},
        {"                pass", "                # from object.", BLANKS_COUNT, false},
        {"        u = self.type2test([0, 1])", "        super().test_index()", BLANKS_COUNT, false},
        {"ABCD", "abcd", BLANKS_COUNT, false}, // case counts
        {"ABCD", "abcd", NO_CASE, true},       // case ignored
        // Lines that share no word never pair, however alike their
        // characters: "x y" against "xy", "abcdefgh" against "abcdefgX".
        {"x y", "xy", ALL_IGNORED, false},
        {"abcdefgh", "abcdefgX", BLANKS_COUNT, false},
        {"", "", BLANKS_COUNT, false},
        {"})", "})", BLANKS_COUNT, false},
        {"", "x", BLANKS_COUNT, false},
    };
    for (const auto &c : cases) {
        std::string a = c.a, b = c.b;
        EXPECT_EQ(alikeLines(bytesOf(a), bytesOf(a) + a.size(), bytesOf(b), bytesOf(b) + b.size(), c.options,
                             &work),
                  c.alike)
            << c.a << " | " << c.b;
    }
}

TEST(ChangedPairRule, BitParallelCountAgreesWithTheTableOverManyWords)
{
    // 150-character lines take three 64-bit words; compare with a plain
    // dynamic programme.
    unsigned seed = 7;
    for (int round = 0; round < 50; round++) {
        std::string a, b;
        for (int k = 0; k < 150; k++) {
            seed = seed * 1103515245u + 12345u;
            a += (char)('a' + (seed >> 16) % 4);
            seed = seed * 1103515245u + 12345u;
            b += (char)('a' + (seed >> 16) % 4);
        }
        std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (size_t i = 1; i <= a.size(); i++)
            for (size_t j = 1; j <= b.size(); j++)
                t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
        normaliseLine(bytesOf(a), bytesOf(a) + a.size(), BLANKS_COUNT, &work.line[0]);
        normaliseLine(bytesOf(b), bytesOf(b) + b.size(), BLANKS_COUNT, &work.line[1]);
        prepareLikeness(&work);
        ASSERT_EQ(commonCharacters(&work, work.line[1]), (size_t)t[a.size()][b.size()]) << round;
    }
}

class ChangedPairTest : public EngineTest {
  protected:
    void compare(const std::string &a, const std::string &b)
    {
        ASSERT_EQ(compareTexts(a, b), RUN_COMPLETED);
        forgetChangedPairs();
    }
    LONG lineB(LONG n) { return lineCount[0] + n; }
};

TEST_F(ChangedPairTest, AlikeLinesOfOneGapPairAndShowTheirRuns)
{
    compare("same1\nint count = 0;\nsame2\n", "same1\nint counts = 0;\nsame2\n");
    EXPECT_EQ(changedPartner(2), lineB(2));
    EXPECT_EQ(changedPartner(lineB(2)), 2);
    EXPECT_EQ(changedPartner(1), 0); // matched
    const InlineSide *side = changedRunsOf(lineB(2));
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(shown(lineText(lineB(2)), *side), "int count[s] = 0;\n");
    ASSERT_NE(changedRunsOf(2), nullptr);
    EXPECT_EQ(changedRunsOf(2)->count, 0);
    EXPECT_EQ(changedRunsOf(1), nullptr);
}

TEST_F(ChangedPairTest, PairsKeepTheFilesOrderAndTakeTheMostAlike)
{
    // The first File A line is weighed against both File B lines and takes
    // the one more alike; the second then has no File B line after it.
    compare("s\nalpha one\nbeta two\ne\n", "s\nbeta twos\nalpha ones\ne\n");
    EXPECT_EQ(changedPartner(lineB(3)), 2);
    EXPECT_EQ(changedPartner(2), lineB(3));
    EXPECT_EQ(changedPartner(3), 0);
    EXPECT_EQ(changedPartner(lineB(2)), 0);

    // Asked from File B first, the answer is the same.
    compare("s\nfirst line here\nsecond line here\ne\n", "s\nfirst line there\nsecond line there\ne\n");
    EXPECT_EQ(changedPartner(lineB(3)), 3);
    EXPECT_EQ(changedPartner(lineB(2)), 2);
    EXPECT_EQ(changedPartner(2), lineB(2));
}

TEST_F(ChangedPairTest, OnlyLinesBetweenTheSameMatchedNeighboursPair)
{
    // Alike lines in different gaps.
    compare("s1\nvalue = 1\ns2\ns3\n", "s1\ns2\nvalue = 2\ns3\n");
    EXPECT_EQ(changedPartner(2), 0);
    EXPECT_EQ(changedPartner(lineB(3)), 0);
    // Gaps at the files' ends.
    compare("value = 1\ns\n", "value = 2\ns\n");
    EXPECT_EQ(changedPartner(1), lineB(1));
    compare("s\nvalue = 1\n", "s\nvalue = 2\n");
    EXPECT_EQ(changedPartner(2), lineB(2));
    // Moved blocks: the line after "b" in File A and the one after "d" in
    // File B have different neighbours.
    compare("a\nb\nchanged one\nc\nd\n", "c\nd\nchanged two\na\nb\n");
    EXPECT_EQ(changedPartner(3), 0);
    EXPECT_EQ(changedPartner(lineB(3)), 0);
    // A line with nothing in common in the same gap.
    compare("s\nabcdef\ne\n", "s\nuvwxyz\ne\n");
    EXPECT_EQ(changedPartner(2), 0);
    EXPECT_EQ(changedRunsOf(2), nullptr);
}

TEST_F(ChangedPairTest, TheOptionsOfTheResultDecide)
{
    settings.ignoreAllBlanks = 0;
    compare("s\nx        y\ne\n", "s\nxy\ne\n");
    EXPECT_EQ(changedPartner(2), 0);
    settings.caseSensitive = 0;
    compare("s\nHELLO WORLD 1\ne\n", "s\nhello world 2\ne\n");
    EXPECT_EQ(changedPartner(2), lineB(2));
    ASSERT_NE(changedRunsOf(2), nullptr);
    EXPECT_EQ(shown(lineText(2), *changedRunsOf(2)), "HELLO WORLD [1]\n");
}

TEST_F(ChangedPairTest, AGapTooLargePairsNothing)
{
    auto gapOf = [](int lines, const char *word) {
        std::string text = "start\n";
        for (int k = 0; k < lines; k++) text += "row " + std::to_string(k) + " " + word + "\n";
        return text + "end\n";
    };
    compare(gapOf(20, "alpha"), gapOf(20, "omega"));
    EXPECT_EQ(changedPartner(11), lineB(11));
    compare(gapOf(PAIR_GAP_LINES + 1, "alpha"), gapOf(PAIR_GAP_LINES + 1, "omega"));
    EXPECT_EQ(changedPartner(11), 0);
    EXPECT_EQ(changedPartner(lineB(11)), 0);
}

// The faults found on real pairs, each as a small gap.
TEST_F(ChangedPairTest, BlanksNeverDecideTheLikeness)
{
    // Deep indentation made "pass" alike to both File B lines, and its pair
    // took the place of the right one.
    settings.ignoreAllBlanks = 0;
    compare("s\n                pass\n                x = compute(1)\ne\n",
            "s\n                x = compute(2)\n                # from object.\ne\n");
    EXPECT_EQ(changedPartner(2), 0);
    EXPECT_EQ(changedPartner(3), lineB(2));
    EXPECT_EQ(changedPartner(lineB(3)), 0);
}

TEST_F(ChangedPairTest, TheGapsPairingHasTheMostTotalLikeness)
{
    // Taken in File A's order, the class line would take the assignment
    // and leave the docstring, equal but for its quotes, without partner.
    compare("s\nclass PackException(Exception):\n    \"\"\"Base class for errors in this module.\"\"\"\ne\n",
            "s\n    # Base class for errors in this module.\nPackException = Exception\ne\n");
    EXPECT_EQ(changedPartner(3), lineB(2));
    EXPECT_EQ(changedPartner(2), 0);
    EXPECT_EQ(changedPartner(lineB(3)), 0);
    // Two pairs that fit together beat the one more alike pair that would
    // leave the second File A line nothing after it.
    compare("s\nalpha value one\nbeta value two\ne\n", "s\nalpha value uno\nalpha value ones\ne\n");
    EXPECT_EQ(changedPartner(2), lineB(2));
    EXPECT_EQ(changedPartner(3), lineB(3));
}

TEST_F(ChangedPairTest, UnrelatedLinesDoNotPair)
{
    // "help=None," repeats in both files and now matches inside the gap, so
    // "type=None," is left with a line it is not alike to.
    compare("s\n    type=None,\n    help=None,\n    x1\ne\n    help=None,\n",
            "s\n    type=_deprecated_default,\n    help=None,\n    y1\ne\n    help=None,\n");
    EXPECT_EQ(partner[3], lineB(3));
    EXPECT_EQ(changedPartner(2), 0);
    EXPECT_EQ(changedPartner(lineB(2)), 0);
    // Lines that share no word never pair, however many characters they
    // have in common.
    compare("s\nif (counter)\ne\n", "s\nif (encounter)\ne\n");
    EXPECT_EQ(changedPartner(2), lineB(2)) << "they share \"if\"";
    compare("s\ncounter;\ne\n", "s\nencounter;\ne\n");
    EXPECT_EQ(changedPartner(2), 0);
}

TEST_F(ChangedPairTest, AMovedLineInsideAGapDoesNotEndIt)
{
    // M crosses the in-order block tail1, tail2 and is shown twice; the
    // changed line beside it still pairs, and only "not " is marked.
    compare("head\nM\n    if self.fset is None:\ntail1\ntail2\n",
            "head\n    if self.fset is not None:\ntail1\ntail2\nM\n");
    ASSERT_EQ(partner[2], lineB(5));
    EXPECT_NE(backSlot[2], SLOT_MATCHED_BACK);
    EXPECT_EQ(changedPartner(3), lineB(2));
    EXPECT_EQ(changedPartner(lineB(2)), 3);
    ASSERT_NE(changedRunsOf(lineB(2)), nullptr);
    EXPECT_EQ(shown(lineText(lineB(2)), *changedRunsOf(lineB(2))), "    if self.fset is [not] None:\n");
}
