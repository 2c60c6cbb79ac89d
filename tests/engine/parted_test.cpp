// Matching on several cores gives what matching on one gives: the hash
// table built in parts leaves the same links, marks and slots, pairing in
// parts the same pairs, and a whole run that splits its files in pieces,
// builds in parts and pairs in parts the same line table, composite and
// widths.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"
#include "engine/match.h"
#include "engine/partedtable.h"
#include "engine/settings.h"
#include "engine/together.h"
#include "engine/worker.h"
#include "testkit.h"

namespace {

// How the test sets every line's hash: as the split computes it, or
// forced so that unequal lines collide and only their texts tell them
// apart (all lines one hash, or one of three).
enum HashKind { SPLIT_HASHES, THREE_HASHES, ONE_HASH };

struct Files {
    const char *name;
    std::vector<std::string> a, b; // lines, each with its LF
};

// Lines drawn from `kinds` different texts, with a lone "}" for about one
// line in four: few long classes and many short ones.
std::vector<std::string> drawnLines(std::mt19937 &random, size_t count, unsigned kinds)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < count; i++) {
        unsigned pick = random() % (kinds + kinds / 3 + 1);
        lines.push_back(pick >= kinds ? "}\n" : "  line " + std::to_string(pick) + " of the text\n");
    }
    return lines;
}

std::vector<Files> cases()
{
    std::mt19937 random(29);
    std::vector<Files> made;
    made.push_back({"no lines", {}, {}});
    made.push_back({"fewer lines than parts", {"a\n"}, {"a\n", "b\n"}});
    made.push_back({"File A empty", {}, drawnLines(random, 300, 40)});
    std::vector<std::string> a = drawnLines(random, 3000, 900);
    std::vector<std::string> b = a;
    for (size_t i = 0; i < b.size(); i += 97) b[i] = "changed " + std::to_string(i) + "\n";
    made.push_back({"File B edited from File A", a, b});
    made.push_back({"unrelated files", drawnLines(random, 2000, 1500), drawnLines(random, 2500, 1500)});
    made.push_back({"few texts, long classes", drawnLines(random, 2000, 5), drawnLines(random, 2000, 5)});
    std::vector<std::string> blanks = {"x y\n", "xy\n", " x y \n", "X Y\n", "x\ty\r\n", "z\n"};
    std::vector<std::string> ba, bb;
    for (int i = 0; i < 600; i++) ba.push_back(blanks[random() % blanks.size()]);
    for (int i = 0; i < 600; i++) bb.push_back(blanks[random() % blanks.size()]);
    made.push_back({"lines equal only with blanks left out", ba, bb});
    return made;
}

// A table made straight from the lines, as loading and splitting lay it
// out, with the hashes of `kind` and the comparison options `options`.
class Table {
  public:
    Table(const Files &files, HashKind kind, const LineOptions &options)
    {
        for (const std::string &line : files.a) text += line;
        text += '\x1A';
        size_t startB = text.size();
        for (const std::string &line : files.b) text += line;
        text += '\x1A';
        LONG nA = (LONG)files.a.size(), n = nA + (LONG)files.b.size();
        starts.assign((size_t)n + 2, 0);
        hashes.assign((size_t)n + 1, 0);
        lineStart = starts.data();
        lineHash = hashes.data();
        fileText = text.data();
        fileTextEndA = fileText + startB - 1;
        fileTextB = fileText + startB;
        fileTextEndB = fileText + text.size() - 1;
        lineOptions = options;
        textWraps = 0;
        SplitResult result{7, 0, {}};
        splitTextInto(fileText, fileTextEndA, 1, options, &result);
        splitTextInto(fileTextB, fileTextEndB, nA + 1, options, &result);
        starts[(size_t)n + 1] = (ULONG)(text.size());
        for (LONG i = 1; i <= n && kind != SPLIT_HASHES; i++)
            hashes[(size_t)i] = kind == ONE_HASH ? 0x5EEDu : hashes[(size_t)i] % 3;
        lineCount[0] = nA;
        lineCount[1] = n - nA;
        totalLines = n;
        entryCount = n + 1;
        buckets.resize(hashSlotCount(n));
        partners.resize((size_t)n + 1);
        fore.resize((size_t)n + 1);
        back.resize((size_t)n + 1);
        hashBucket = buckets.data();
        partner = partners.data();
        foreSlot = fore.data();
        backSlot = back.data();
    }
    ~Table()
    {
        lineStart = nullptr;
        lineHash = nullptr;
        hashBucket = nullptr;
        partner = nullptr;
        foreSlot = backSlot = nullptr;
        fileText = fileTextB = fileTextEndA = fileTextEndB = nullptr;
        totalLines = entryCount = 0;
        lineCount[0] = lineCount[1] = 0;
    }
    // Builds the hash table in `parts` (1: on one core) over arrays filled
    // with stale values, which the build must not depend on.
    void build(int parts)
    {
        std::fill(buckets.begin(), buckets.end(), HashSlot{0xDEADu, 77});
        std::fill(partners.begin(), partners.end(), -5);
        std::fill(fore.begin(), fore.end(), (USHORT)0xBEEF);
        std::fill(back.begin(), back.end(), (USHORT)0xBEEF);
        partedTableLines = parts > 1 ? 0 : INT_MAX;
        partsWanted = parts;
        buildHashTable();
    }
    // Each class's newest line, as the slots hold them: the set of lines
    // in the slots, whatever their places.
    std::vector<LONG> newestLines() const
    {
        std::vector<LONG> lines;
        for (const HashSlot &slot : buckets)
            if (slot.line != 0) lines.push_back(slot.line > 0 ? slot.line : -slot.line);
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    std::string text;
    std::vector<ULONG> starts, hashes;
    std::vector<HashSlot> buckets;
    std::vector<LONG> partners;
    std::vector<USHORT> fore, back;
};

class PartedTest : public EngineTest {
  protected:
    void TearDown() override
    {
        partedTableLines = 1 << 17;
        partsWanted = 0;
        splitPieceBytes = 256u << 10;
        drawnWidthsWanted = false;
        EngineTest::TearDown();
    }
};

TEST_F(PartedTest, TableInPartsHasTheLinksMarksAndSlotsOfTheOneCoreTable)
{
    const LineOptions exact = {false, false, false, true}, noBlanks = {false, false, true, false};
    for (const Files &files : cases())
        for (HashKind kind : {SPLIT_HASHES, THREE_HASHES, ONE_HASH})
            for (const LineOptions &options : {exact, noBlanks}) {
                Table table(files, kind, options);
                table.build(1);
                std::vector<LONG> links = table.partners;
                std::vector<USHORT> fore = table.fore, back = table.back;
                std::vector<LONG> newest = table.newestLines();
                table.build(1); // the one-core build itself does not depend on stale values
                ASSERT_EQ(table.partners, links) << files.name;
                for (int parts : {2, 3, 5, 8}) {
                    table.build(parts);
                    std::string what = std::string(files.name) + ", hash kind " + std::to_string(kind) +
                                       ", parts " + std::to_string(parts) +
                                       (options.all ? ", no blanks" : "");
                    EXPECT_EQ(table.partners, links) << what;
                    EXPECT_EQ(std::vector<USHORT>(table.fore.begin() + 1, table.fore.end()),
                              std::vector<USHORT>(fore.begin() + 1, fore.end()))
                        << what;
                    EXPECT_EQ(std::vector<USHORT>(table.back.begin() + 1, table.back.end()),
                              std::vector<USHORT>(back.begin() + 1, back.end()))
                        << what;
                    EXPECT_EQ(table.newestLines(), newest) << what;
                    pairUniqueLines();
                    std::vector<LONG> pairs = table.partners;
                    table.build(1);
                    pairUniqueLines();
                    EXPECT_EQ(pairs, table.partners) << what << ": pairing";
                }
            }
}

// What a whole run leaves that the window and batch mode read.
struct RunResult {
    std::vector<LONG> partners, composite;
    std::vector<ULONG> starts;
    std::vector<USHORT> fore, back;
    LONG longest;
    std::vector<LONG> widest;
};

RunResult runOn(const std::string &textA, const std::string &textB)
{
    RunResult r;
    r.partners = partnersAfter(textA, textB);
    r.composite = compositeEntries();
    r.starts.assign(lineStart, lineStart + totalLines + 2);
    r.fore.assign(foreSlot + 1, foreSlot + totalLines + 1);
    r.back.assign(backSlot + 1, backSlot + totalLines + 1);
    r.longest = longestLine;
    r.widest.assign(widestOther, widestOther + DRAWN_COLUMNS + 2);
    return r;
}

TEST_F(PartedTest, RunInPiecesAndPartsLeavesTheTableOfARunOnOneCore)
{
    std::mt19937 random(27);
    std::vector<std::string> a = drawnLines(random, 5000, 1200);
    for (size_t i = 0; i < a.size(); i += 53) a[i] = std::string(i % 700, 'w') + "\tlong\r\n";
    std::vector<std::string> b = a;
    for (size_t i = 0; i < b.size(); i += 71) b[i] = "edited\n";
    std::rotate(b.begin() + 1000, b.begin() + 1400, b.begin() + 2000); // a moved block
    std::string textA, textB;
    for (const std::string &line : a) textA += line;
    for (const std::string &line : b) textB += line;
    textB += "no final line feed";
    drawnWidthsWanted = true;
    for (USHORT noBlanks : {0, 1}) {
        settings.ignoreAllBlanks = noBlanks;
        partedTableLines = INT_MAX;
        partsWanted = 1;
        RunResult one = runOn(textA, textB);
        for (int parts : {2, 3, 8}) {
            partedTableLines = 0;
            partsWanted = parts;
            splitPieceBytes = 4096; // pieces of a few kilobytes, some ending in long lines
            RunResult many = runOn(textA, textB);
            std::string what = "parts " + std::to_string(parts) + (noBlanks ? ", no blanks" : "");
            EXPECT_EQ(many.partners, one.partners) << what;
            EXPECT_EQ(many.composite, one.composite) << what;
            EXPECT_EQ(many.starts, one.starts) << what;
            EXPECT_EQ(many.fore, one.fore) << what;
            EXPECT_EQ(many.back, one.back) << what;
            EXPECT_EQ(many.longest, one.longest) << what;
            EXPECT_EQ(many.widest, one.widest) << what;
            splitPieceBytes = 256u << 10;
        }
    }
}

TEST_F(PartedTest, EveryLineIsMeasuredWherePiecesEnd)
{
    // One wide line among narrow ones, at every place in turn: wherever
    // the pieces end, its width is the widest.
    drawnWidthsWanted = true;
    partedTableLines = 0;
    partsWanted = 8;
    splitPieceBytes = 256;
    const int lines = 300;
    for (int wide = 0; wide < lines; wide++) {
        std::string text;
        for (int i = 0; i < lines; i++)
            text += i == wide ? std::string(90, 'w') + "\n" : "n" + std::to_string(i) + "\n";
        compareTexts(text, "x\n" + text);
        ASSERT_EQ(widestOther[0], 90) << "the wide line as line " << wide + 1;
    }
}

} // namespace
