// End to end: `velk --composite` decides equality by the lines' texts, so
// files whose lines merely hash alike are reported different (status 1),
// and every line goes out byte for byte, each on a line of its own.
#include "tests/app/temptree.h"
#include "tests/batch/run_velk.h"
#include "tests/engine/linepairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ExactEquality : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(tree.root.empty()); }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        tree.file(name, bytes);
        return tree.path(name);
    }
    VelkResult composite(std::vector<std::string> options, const std::string &a, const std::string &b) const
    {
        VelkRun run;
        run.args = {"--composite"};
        run.args.insert(run.args.end(), options.begin(), options.end());
        run.args.push_back(write("a.txt", a));
        run.args.push_back(write("b.txt", b));
        return runVelk(run, tree.root);
    }
    TempTree tree;
};

TEST_F(ExactEquality, LinePairsGiveTheirStatusAndBytes)
{
    for (const LinePair &pair : linePairs()) {
        std::string a = pair.a + "\n", b = pair.b + "\n";
        VelkResult result = composite(batchOptions(pair.options), a, b);
        EXPECT_EQ(result.status, pair.equal ? 0 : 1) << pair.name;
        EXPECT_EQ(result.err, "") << pair.name;
        EXPECT_TRUE(result.out == (pair.equal ? a : a + b)) << pair.name;
        // Among other lines too: the colliding lines stay apart.
        result = composite(batchOptions(pair.options), "top\n" + a + "end\n", "top\n" + b + "end\n");
        EXPECT_EQ(result.status, pair.equal ? 0 : 1) << pair.name;
        EXPECT_TRUE(result.out == (pair.equal ? "top\n" + a + "end\n" : "top\n" + a + b + "end\n"))
            << pair.name;
    }
}

TEST_F(ExactEquality, NumberedRowsThatHashAlikeAreAllDifferent)
{
    // Rows whose twelve digits differ by one change that keeps the hash
    // (found once, at the digits' positions): File A's rows of the digits
    // 4 and 5 and File B's rows with the digits changed hash alike pairwise
    // and share no line at all.
    std::string base = "row444444444444", same = collide(base, 3, 1);
    std::string a, b;
    for (int row = 0; row < 100; row++) {
        std::string digits, changed;
        for (int i = 0; i < 12; i++) {
            char digit = (char)('4' + ((row * 37 + 11) >> i & 1));
            digits += digit;
            changed += (char)(digit + same[3 + i] - base[3 + i]);
        }
        if (a.find("row " + changed + "\n") != std::string::npos) continue;
        a += "row " + digits + "\n";
        b += "row " + changed + "\n";
    }
    ASSERT_FALSE(a.empty());
    VelkResult result = composite({}, a, b);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.out == a + b) << result.out;
}

TEST_F(ExactEquality, LineWithoutLineFeedIsNeverJoinedToTheNext)
{
    struct Case {
        const char *name;
        std::string a, b, composite;
    } cases[] = {
        {"last line of File A before File B's lines", "x\ntail", "y\n", "x\ntail\ny\n"},
        {"last line of both files", "p\nq", "r", "p\nq\nr"},
        {"last line of File B before a moved block", "b\nx\n", "x\nb\ny", "x\nb\ny\nx\n"},
        {"last line kept last", "y\nx\n", "y\nx", "y\nx\nx"},
        {"inner 0x1A kept, end byte dropped",
         "a\x1A"
         "b\n",
         "a\x1A"
         "b\x1A",
         "a\x1A"
         "b\na\x1A"
         "b"},
    };
    for (const Case &c : cases) {
        VelkResult result = composite({"--no-ignore-all-blanks"}, c.a, c.b);
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.out, c.composite) << c.name;
    }
}

} // namespace
