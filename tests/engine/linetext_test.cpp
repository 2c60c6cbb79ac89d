// Exact line equality: lines are equal exactly when their normalised texts
// are, whatever their hashes say.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "linepairs.h"
#include "testkit.h"

namespace {

class LineTextTest : public EngineTest {
  protected:
    // The hash of one line (with its LF) under the current Settings.
    ULONG hashOf(const std::string &line)
    {
        std::vector<ULONG> starts(4);
        std::vector<ULONG> hashes(4);
        lineStart = starts.data();
        lineHash = hashes.data();
        std::string text = line + "\n\x1A";
        fileText = (PCHAR)text.c_str();
        EXPECT_EQ(splitAndHash(text.c_str(), text.c_str() + text.size() - 1, 1), 1);
        lineStart = nullptr;
        lineHash = nullptr;
        fileText = nullptr;
        return hashes[1];
    }
};

TEST_F(LineTextTest, PairsAreEqualExactlyWhenTheirNormalisedTextsAre)
{
    for (const LinePair &pair : linePairs()) {
        useLineOptions(pair.options);
        LineOptions options = readLineOptions();
        std::string a = pair.a + "\n", b = pair.b + "\n";
        const UCHAR *pa = (const UCHAR *)a.data(), *pb = (const UCHAR *)b.data();
        EXPECT_EQ(sameText(pa, pa + a.size(), pb, pb + b.size(), options), pair.equal) << pair.name;
        EXPECT_EQ(sameText(pb, pb + b.size(), pa, pa + a.size(), options), pair.equal) << pair.name;
        if (pair.collides || pair.equal) {
            EXPECT_EQ(hashOf(pair.a), hashOf(pair.b)) << pair.name << ": the hashes should be alike";
        }
    }
}

TEST_F(LineTextTest, CollidingLinesAreNeverMatched)
{
    for (const LinePair &pair : linePairs()) {
        useLineOptions(pair.options);
        // Unique in both files: paired by pairUniqueLines when equal.
        std::vector<LONG> expected = {4, pair.equal ? 5 : 0, 6, 1, pair.equal ? 2 : 0, 3};
        EXPECT_EQ(partnersAfter("first\n" + pair.a + "\nlast\n", "first\n" + pair.b + "\nlast\n"), expected)
            << pair.name << " (unique)";
        // Twice in each file: paired only by extension from the first lines.
        LONG e = pair.equal ? 1 : 0;
        expected = {5, 6 * e, 7 * e, 8, 1, 2 * e, 3 * e, 4};
        EXPECT_EQ(partnersAfter("first\n" + pair.a + "\n" + pair.a + "\nlast\n",
                                "first\n" + pair.b + "\n" + pair.b + "\nlast\n"),
                  expected)
            << pair.name << " (repeated)";
        resetEngine();
    }
}

TEST_F(LineTextTest, CollidingLinesStayApartInTheHashTable)
{
    // Three unequal lines with one hash, each once in both files in a
    // different order: every one still pairs with its own counterpart.
    std::string x = "mnopqrstuvwxyzmno", y = collide(x, 2, 1), z = collide(x, 5, 1);
    settings.ignoreAllBlanks = 0;
    EXPECT_EQ(partnersAfter(x + "\n" + y + "\n" + z + "\n", z + "\n" + x + "\n" + y + "\n"),
              (std::vector<LONG>{5, 6, 4, 3, 1, 2}));
}

TEST_F(LineTextTest, FileThatDiffersOnlyAfterAnInnerEndByteDiffers)
{
    settings.ignoreAllBlanks = 0;
    EXPECT_EQ(partnersAfter("x\n\x1Ay\n", "x\n\x1Az\n"), (std::vector<LONG>{3, 0, 1, 0}));
    EXPECT_EQ(lineText(2), "\x1Ay\n");
    // The end byte of a file that ends in one is still no part of its text.
    EXPECT_EQ(partnersAfter("x\n\x1A", "x\n"), (std::vector<LONG>{2, 1}));
    EXPECT_EQ(lineText(1), "x\n");
}

} // namespace
