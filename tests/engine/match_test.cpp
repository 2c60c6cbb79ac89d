// Line matching: unique pairs and their extension.
#include <gtest/gtest.h>
#include <vector>

#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "testkit.h"

namespace {

// Gives pairs of small texts to partnersAfter and compares the partner list it returns with one
// worked out by hand. Tests that depend on an option set it in the shared settings first, because
// the call that follows has to run under it.
class MatchTest : public EngineTest {};

TEST_F(MatchTest, TableOfCases)
{
    struct Case {
        const char *name;
        std::string a, b; // one character per line
        // Entry i is the partner of line i + 1, with B's lines numbered on from A's; 0 means none.
        // For "xay" and "xby", {4, 0, 6, 1, 0, 3} pairs 1 with 4 and 3 with 6, each seen from both
        // sides.
        std::vector<LONG> partners;
    } cases[] = {
        {"identical, all different", "abc", "abc", {4, 5, 6, 1, 2, 3}},
        {"identical, one repeated line", "xxx", "xxx", {4, 5, 6, 1, 2, 3}},
        {"unique anchors around a change", "xay", "xby", {4, 0, 6, 1, 0, 3}},
        {"once in A, twice in B, next to a pair", "pqr", "pqqr", {4, 5, 7, 1, 2, 0, 3}},
        {"once in A, twice in B, no free neighbour", "qp", "pqq", {0, 3, 2, 0, 0}},
        {"twice in one file only", "sst", "t", {0, 0, 4, 3}},
        {"common start and end of repeated lines", "zzazz", "zzbzz", {6, 7, 0, 9, 10, 1, 2, 0, 4, 5}},
        {"end pair takes only what is left", "zaz", "zz", {4, 0, 5, 1, 3}},
        {"no lines in A", "", "ab", {0, 0}},
        {"moved lines", "abcd", "cdab", {7, 8, 5, 6, 3, 4, 1, 2}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(partnersAfter(linesOf(c.a), linesOf(c.b)), c.partners) << c.name;
    }
}

TEST_F(MatchTest, BlankLineAfterAUniquePairIsPairedByExtension)
{
    // The blank line occurs twice in each text, so only its neighbours u and w can settle which
    // belongs to which: 2 with 7, 4 with 9.
    EXPECT_EQ(partnersAfter("u\n\nv\n\nw\n", "u\n\nq\n\nw\n"),
              (std::vector<LONG>{6, 7, 0, 9, 10, 1, 2, 0, 4, 5}));
}

TEST_F(MatchTest, LinesThatDifferOnlyPastTheHashedCharactersDiffer)
{
    // The long lines first differ at character 521, so an equal beginning must not pair them.
    std::string head(520, 'h');
    EXPECT_EQ(partnersAfter("a\n" + head + "1\n", "a\n" + head + "2\n"), (std::vector<LONG>{3, 0, 1, 0}));
    EXPECT_EQ(partnersAfter("a\n" + head + "1\n", "a\n" + head + "1\n"), (std::vector<LONG>{3, 4, 1, 2}));
}

TEST_F(MatchTest, OptionsDecideWhatMatches)
{
    settings.caseSensitive = 0;
    EXPECT_EQ(partnersAfter("Alpha\nbeta\n", "alpha\nBETA\n"), (std::vector<LONG>{3, 4, 1, 2}));
    settings.caseSensitive = 1;
    settings.ignoreAllBlanks = 0;
    EXPECT_EQ(partnersAfter("a b\nc\n", "ab\nc\n"), (std::vector<LONG>{0, 4, 0, 2}));
    settings.ignoreAllBlanks = 1;
    EXPECT_EQ(partnersAfter("a b\nc\n", "ab\nc\n"), (std::vector<LONG>{3, 4, 1, 2}));
}

TEST_F(MatchTest, CrLfAndLfFilesMatchLineForLine)
{
    // Blanks count here, so a carriage return cannot match merely by being skipped as one.
    settings.ignoreAllBlanks = 0;
    EXPECT_EQ(partnersAfter("a\r\nb\r\nc\r\n", "a\nb\nc\n"), (std::vector<LONG>{4, 5, 6, 1, 2, 3}));
}

} // namespace
