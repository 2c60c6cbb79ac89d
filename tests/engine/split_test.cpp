// Splitting text into lines and hashing them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"
#include "engine/pastedtext.h"
#include "engine/settings.h"
#include "testkit.h"

namespace {

struct Options {
    USHORT leading, trailing, all, caseSensitive;
};
const Options none = {0, 0, 0, 1};
const Options leadingOnly = {1, 0, 0, 1};
const Options trailingOnly = {0, 1, 0, 1};
const Options allBlanks = {0, 0, 1, 1};
const Options caseless = {0, 0, 0, 0};

class SplitTest : public SplitArraysTest {
  protected:
    std::string text;

    void use(const Options &o)
    {
        settings.ignoreLeadingBlanks = o.leading;
        settings.ignoreTrailingBlanks = o.trailing;
        settings.ignoreAllBlanks = o.all;
        settings.caseSensitive = o.caseSensitive;
    }
    // Splits `bytes` (followed by the end byte 0x1A, as loading stores it)
    // from line `first`; returns the last index.
    LONG split(const std::string &bytes, LONG first = 1)
    {
        text = bytes + '\x1A';
        longestLine = 7;
        fileText = (PCHAR)text.c_str();
        return splitAndHash(text.c_str(), text.c_str() + bytes.size(), first);
    }
    ULONG hashOf(const std::string &line, const Options &o)
    {
        use(o);
        EXPECT_EQ(split(line), 1) << "one line expected in " << line;
        return hashes[1];
    }
};

TEST(HashMultipliers, AreOddAndFixed)
{
    EXPECT_EQ(hashMultiplier[0], 0x952F14F1u);
    EXPECT_EQ(hashMultiplier[1], 0xC0E16B17u);
    EXPECT_EQ(hashMultiplier[2], 0x890ACD8Du);
    EXPECT_EQ(hashMultiplier[3], 0xB3889D8Bu);
    EXPECT_EQ(hashMultiplier[511], 0x1CEB9963u);
    for (int k = 0; k < HASH_CHARS; k++) EXPECT_EQ(hashMultiplier[k] & 1u, 1u) << k;
}

TEST_F(SplitTest, CheckValues)
{
    EXPECT_EQ(hashOf("abc\n", none), 0x5FA59314u);
    EXPECT_EQ(hashOf("abc", none), 0x5C4F6BA6u);
    EXPECT_EQ(hashOf("abc\n", trailingOnly), 0x5C4F6BA6u);
    EXPECT_EQ(hashOf("abc\n", allBlanks), 0x5C4F6BA6u);
    EXPECT_EQ(hashOf("ABC\n", caseless), 0x5FA59314u);
    EXPECT_EQ(hashOf("ABC", caseless), 0x5C4F6BA6u);
}

// Lines that differ only in their numbers, as in program text and tables,
// must spread like random values: 65,000 distinct ones would share about
// half a hash by chance. Multipliers with a linear relation between
// neighbours gave thousands of such lines a hash another line had.
TEST_F(SplitTest, NumberedLinesSpread)
{
    use(allBlanks);
    std::string bytes;
    const LONG lines = 52000;
    for (LONG i = 0; i < lines; i++) {
        char line[64];
        switch (i % 4) {
        case 0: std::snprintf(line, sizeof line, "\tif (count%ld > limit) {\n", (long)i); break;
        case 1:
            std::snprintf(line, sizeof line, "    value%ld = compute(%ld);\n", (long)i, (long)(i % 997));
            break;
        case 2:
            std::snprintf(line, sizeof line, "%ld,2026-01-%02ld,%ld\n", (long)i, (long)(i % 28),
                          (long)(i * 7 % 1000));
            break;
        default: std::snprintf(line, sizeof line, "a line %ld\nb line %ld\n", (long)i, (long)i); break;
        }
        bytes += line;
    }
    LONG last = split(bytes);
    ASSERT_EQ(last, lines + lines / 4);
    std::vector<ULONG> sorted(hashes.begin() + 1, hashes.begin() + last + 1);
    std::sort(sorted.begin(), sorted.end());
    long shared = 0;
    for (size_t k = 1; k < sorted.size(); k++) shared += sorted[k] == sorted[k - 1];
    EXPECT_LT(shared, 10) << "lines whose hash another line has";
}

TEST_F(SplitTest, EqualityUnderTheOptions)
{
    struct Case {
        const char *name;
        std::string a, b;
        Options options;
        bool equal;
    } cases[] = {
        {"blanks inside ignored by default", "a b\n", "ab\n", {0, 0, 1, 1}, true},
        {"case counts by default", "Ab\n", "ab\n", {0, 0, 1, 1}, false},
        {"case folded", "Ab\n", "ab\n", caseless, true},
        {"only A-Z fold", "\xC4\n", "\xE4\n", caseless, false},
        {"blank line vs spaces, no option", "\n", "   \n", none, false},
        {"blank line vs spaces, trailing", "\n", "   \n", trailingOnly, true},
        {"blank line vs spaces, all", "\n", "   \n", allBlanks, true},
        {"blank line vs spaces, leading", "\n", "   \n", leadingOnly, true},
        {"indent ignored with leading", "\t  x y\n", "x y\n", leadingOnly, true},
        {"indent counts without", "  x\n", "x\n", none, false},
        {"inner blanks count with trailing", "a b\n", "ab\n", trailingOnly, false},
        {"trailing blanks ignored", "ab \t\n", "ab\n", trailingOnly, true},
        {"CR never counts", "ab\r\n", "ab\n", none, true},
        {"CR inside never counts", "a\rb\n", "ab\n", none, true},
        {"missing last LF differs", "ab", "ab\n", none, false},
        {"missing last LF, trailing", "ab", "ab\n", trailingOnly, true},
        {"missing last LF, all", "ab", "ab\n", allBlanks, true},
        {"NUL is a blank", std::string("a\0b\n", 4), "ab\n", allBlanks, true},
        {"NUL counts without options", std::string("a\0b\n", 4), "ab\n", none, false},
        {"after 512 characters nothing enters the hash", std::string(550, 'x') + "a\n",
         std::string(550, 'x') + "b\n", none, true},
        {"character 512 counts", std::string(511, 'x') + "a\n", std::string(511, 'x') + "b\n", none, false},
        {"skipped blanks do not use positions", std::string(600, ' ') + "a\n", "a\n", allBlanks, true},
    };
    for (const Case &c : cases) {
        ULONG a = hashOf(c.a, c.options), b = hashOf(c.b, c.options);
        EXPECT_EQ(a == b, c.equal) << c.name;
    }
}

TEST_F(SplitTest, BlankOnlyLineHashesToZeroWithTrailing)
{
    EXPECT_EQ(hashOf("  \t \n", trailingOnly), 0u);
}

TEST_F(SplitTest, LinesAndStarts)
{
    use(none);
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\nb\n", {"a\n", "b\n"}},
        {"a\nb", {"a\n", "b"}},
        {"\n\n", {"\n", "\n"}},
        {"a\rb\rc\r", {"a\rb\rc\r"}}, // CR alone does not end a line
        {"a\nb\x1A"
         "c\nd\n",
         {"a\n",
          "b\x1A"
          "c\n",
          "d\n"}}, // a 0x1A inside the text is an ordinary byte
        {"\x1A"
         "a\n",
         {"\x1A"
          "a\n"}},
        {"\x1A", {"\x1A"}},
        {std::string("x\0y\n", 4), {std::string("x\0y\n", 4)}},
    };
    for (const Case &c : cases) {
        LONG last = split(c.text);
        ASSERT_EQ(last, (LONG)c.lines.size()) << "in " << c.text;
        EXPECT_EQ(starts[1], 0u);
        for (LONG i = 1; i <= last; i++) {
            // Each line ends where the next begins, the last at the text's end.
            size_t end = i < last ? starts[i + 1] : c.text.size();
            ASSERT_TRUE(end > starts[i] && end <= c.text.size()) << "in " << c.text;
            EXPECT_EQ(text.substr(starts[i], end - starts[i]), c.lines[(size_t)i - 1]);
        }
    }
}

TEST_F(SplitTest, NumbersFromFirstPastTheOldLimit)
{
    use(none);
    EXPECT_EQ(split("a\nb\n", 10), 11);
    EXPECT_EQ(starts[10], 0u);
    EXPECT_EQ(starts[11], 2u);
    EXPECT_EQ(split("", 10), 9); // no lines: first - 1
    EXPECT_EQ(split("a\nb\n", 65535), 65536);
    EXPECT_EQ(starts[65536], 2u);
    EXPECT_EQ(split("", 65536), 65535);
}

TEST_F(SplitTest, CountsTheLinesASplitStores)
{
    const char *cases[] = {"", "a", "a\n", "a\nb", "\n\n\n", "x\ry\n\x1Az"};
    for (const char *c : cases) {
        std::string bytes = c;
        EXPECT_EQ(countTextLines(bytes.data(), bytes.data() + bytes.size()), (size_t)split(bytes))
            << "in " << bytes;
    }
    // Past the 64-byte blocks of the vector count, at every alignment.
    std::string many;
    for (int i = 0; i < 1000; i++) many += std::string((size_t)(i % 70), 'x') + "\n";
    for (size_t from = 0; from < 64; from++) {
        std::string part = many.substr(from) + "tail";
        EXPECT_EQ(countTextLines(part.data(), part.data() + part.size()), (size_t)split(part));
    }
}

TEST_F(SplitTest, LongestLineCountsEveryByteOfTheLinePlusSeven)
{
    use(allBlanks);
    split("\n");
    EXPECT_EQ(longestLine, 8);
    split("  ab\r\n" + std::string(600, 'z') + "\nq");
    EXPECT_EQ(longestLine, 608); // capped at 512 later, by the run
    split("abc");
    EXPECT_EQ(longestLine, 10);
}

} // namespace

namespace {

// Texts of 4 GB or more: offsets keep their low 32 bits, and the entries
// that begin past each 4 GB boundary are recorded. The text is not 4 GB
// long here: fileText is placed 4 GB - 6 bytes before it, which is where a
// split or a reader takes the bytes of a line from.
class FourGigabyteTest : public SplitArraysTest {};

TEST_F(FourGigabyteTest, ASplitRecordsTheEntriesPastEachBoundary)
{
    std::string text = "abc\nde\nfgh\nij";
    const std::size_t before = ((std::size_t)1 << 32) - 6;
    fileText = (PCHAR)((std::uintptr_t)text.data() - before); // never read below text.data()
    textWraps = 0;
    LONG last = splitAndHash(text.data(), text.data() + text.size(), 5);
    ASSERT_EQ(last, 8);
    ASSERT_EQ(textWraps, 1);
    EXPECT_EQ(textWrapEntry[0], 7); // "fgh\n" starts 4 GB + 1 bytes in
    EXPECT_EQ(lineOffset(5), before);
    EXPECT_EQ(lineOffset(7), ((std::size_t)1 << 32) + 1);
    EXPECT_EQ(starts[7], 1u); // its low 32 bits
    lineCount[0] = 8;
    totalLines = 8;
    fileTextEndA = (PCHAR)text.data() + text.size();
    std::vector<std::string> lines;
    for (LONG x = 5; x <= 8; x++)
        lines.emplace_back((const char *)lineBytes(x), (const char *)lineBytesEnd(x));
    EXPECT_EQ(lines, (std::vector<std::string>{"abc\n", "de\n", "fgh\n", "ij"}));
    fileText = nullptr;
    fileTextEndA = nullptr;
}

// File A's and File B's texts split as a run splits them (each into a
// result of its own, joined File A's first) and the table closed with the
// offset after File B's end byte; the texts lie at the offsets of a text of
// 4 GB or more, their bytes in `block`.
struct PlacedTexts {
    std::string block; // File A, 0x1A, File B, 0x1A
    std::size_t at;    // where File A's first byte lies in the whole text
    std::size_t sizeA; // File A's bytes without its end byte
};

const std::size_t GB4 = (std::size_t)1 << 32;

LONG splitPlaced(const PlacedTexts &t, LONG *nA)
{
    const CHAR *a = t.block.data(), *endA = a + t.sizeA, *b = endA + 1;
    const CHAR *endB = a + t.block.size() - 1;
    fileText = (PCHAR)((std::uintptr_t)a - t.at); // never read below the block
    fileTextEndA = (PCHAR)endA;
    fileTextB = (PCHAR)b;
    fileTextEndB = (PCHAR)endB;
    textUsed = t.at + t.block.size();
    textWraps = 0;
    LineOptions options = readLineOptions();
    SplitResult resultA = {7, 0, {}}, resultB = {7, 0, {}};
    // File B's split first: a split must not depend on the other's result.
    LONG last = splitTextInto(b, endB, countTextLines(a, endA) + 1, options, &resultB);
    *nA = splitTextInto(a, endA, 1, options, &resultA);
    joinSplitResult(resultA);
    joinSplitResult(resultB);
    lineCount[0] = *nA;
    lineCount[1] = last - *nA;
    totalLines = last;
    entryCount = totalLines + 1;
    setLineOffset(totalLines + 1, textUsed);
    return last;
}

// Each entry's bytes and offset, read back through the table, as the
// block holds them.
void expectLinesOfBlock(const PlacedTexts &t, const char *what)
{
    std::size_t offset = t.at;
    for (LONG x = 1; x <= totalLines; x++) {
        if (x == lineCount[0] + 1) offset = t.at + t.sizeA + 1; // past File A's end byte
        // A wrong offset is reported before it is read from.
        ASSERT_EQ(lineOffset(x), offset) << what << ": entry " << x;
        std::string bytes((const char *)lineBytes(x), (const char *)lineBytesEnd(x));
        std::size_t feed = t.block.find('\n', offset - t.at);
        std::size_t fileEnd = x <= lineCount[0] ? t.sizeA : t.block.size() - 1;
        std::size_t end = feed < fileEnd ? feed + 1 : fileEnd;
        EXPECT_EQ(bytes, t.block.substr(offset - t.at, end - (offset - t.at))) << what << ": entry " << x;
        offset = t.at + end;
    }
    EXPECT_EQ(lineOffset(totalLines + 1), textUsed) << what;
}

TEST_F(FourGigabyteTest, FileBPastAFileAThatEndsAtOrAcrossABoundary)
{
    struct Case {
        const char *what;
        std::size_t at;
        std::string a, b;
        std::vector<LONG> firstEntries; // of each boundary passed
    } cases[] = {
        // File A's bytes end 2 bytes before the boundary, its end byte just
        // before it: File B's first line starts on it.
        {"File A ends just before the boundary", GB4 - 7, "ab\ncd\n", "ef\ngh\n", {3}},
        {"File A's end byte on the boundary", GB4 - 6, "ab\ncd\n", "ef\ngh\n", {3}},
        {"File A's last line across the boundary", GB4 - 4, "ab\ncd\n", "ef\ngh\n", {3}},
        {"File A's last line without LF across it", GB4 - 4, "ab\ncde", "ef\n", {3}},
        {"File A's last line starts on the boundary", GB4 - 3, "ab\ncd\n", "ef\ngh\n", {2}},
        {"File B's first line across the boundary", GB4 - 10, "ab\ncd\n", "efgh\nij\n", {4}},
        {"File B's second line starts on the boundary", GB4 - 12, "ab\ncd\n", "efgh\nij\n", {4}},
        {"the closing offset on the boundary", GB4 - 16, "ab\ncd\n", "efgh\nij\n", {5}},
        {"nothing reaches the boundary", GB4 - 17, "ab\ncd\n", "efgh\nij\n", {}},
        {"no lines in File B after File A across it", GB4 - 4, "ab\ncd\n", "", {3}},
        {"no lines in File A, File B's first on the boundary", GB4 - 1, "", "ab\ncd\n", {1}},
        {"both files past the boundary", GB4 + 5, "ab\n", "cd\n", {1}},
        {"both files past two boundaries", 2 * GB4 + 5, "ab\n", "cd\n", {1, 1}},
    };
    for (const Case &c : cases) {
        PlacedTexts t = {c.a + '\x1A' + c.b + '\x1A', c.at, c.a.size()};
        LONG nA = 0;
        splitPlaced(t, &nA);
        EXPECT_EQ(std::vector<LONG>(textWrapEntry, textWrapEntry + textWraps), c.firstEntries) << c.what;
        EXPECT_NO_FATAL_FAILURE(expectLinesOfBlock(t, c.what));
    }
}

// File A's last line of more than 4 GB: File B's first line is past two
// boundaries at once. File B's bytes lie in a block of their own, placed
// where its text starts.
TEST_F(FourGigabyteTest, FileBPastTwoBoundariesThatFileAsLastLineCrosses)
{
    std::string a = "ab\ncd", b = "ef\ngh\n";
    const std::size_t atA = GB4 - 5, atB = 2 * GB4 + 9;
    LineOptions options = readLineOptions();
    SplitResult resultA = {7, 0, {}}, resultB = {7, 0, {}};
    fileText = (PCHAR)((std::uintptr_t)b.data() - atB);
    ASSERT_EQ(splitTextInto(b.data(), b.data() + b.size(), 3, options, &resultB), 4);
    fileText = (PCHAR)((std::uintptr_t)a.data() - atA);
    ASSERT_EQ(splitTextInto(a.data(), a.data() + a.size(), 1, options, &resultA), 2);
    textWraps = 0;
    joinSplitResult(resultA);
    joinSplitResult(resultB);
    EXPECT_EQ(std::vector<LONG>(textWrapEntry, textWrapEntry + textWraps), (std::vector<LONG>{3, 3}));
    EXPECT_EQ(lineOffset(2), atA + 3);
    EXPECT_EQ(lineOffset(3), atB);
    EXPECT_EQ(lineOffset(4), atB + 3);
}

// Pasted lines lie after File B's end byte and may cross a boundary too;
// when a run drops them, the boundaries only they passed go with them, so
// that the next paste's entries (the same numbers) find their own offsets.
TEST_F(FourGigabyteTest, PastedTextAcrossTheBoundary)
{
    PlacedTexts t = {"ab\x1A"
                     "cd\n\x1A",
                     GB4 - 12, 2};
    t.block.reserve(64); // pasted bytes follow in place
    LONG nA = 0;
    splitPlaced(t, &nA);
    ASSERT_EQ(textWraps, 0);
    const std::size_t filesEnd = textUsed; // after File B's end byte
    ASSERT_EQ(filesEnd, GB4 - 5);
    // Appends a paste's bytes and enters its lines as pasting does: each at
    // its offset, then the offset after the last.
    auto paste = [&](const std::string &bytes) {
        std::size_t start = textUsed, end = start + bytes.size();
        t.block.resize(start - t.at);
        t.block += bytes;
        LONG entry = entryCount;
        for (std::size_t p = start; p < end; entry++) {
            setLineOffset(entry, p);
            std::size_t feed = bytes.find('\n', p - start);
            p = feed == std::string::npos ? end : start + feed + 1;
        }
        setLineOffset(entry, end);
        textUsed = end;
        entryCount = entry;
    };
    struct Expected {
        LONG entry;
        std::size_t offset;
        std::string bytes;
    };
    auto expectPasted = [&](const std::vector<LONG> &firstEntries, const std::vector<Expected> &lines,
                            const char *what) {
        EXPECT_EQ(std::vector<LONG>(textWrapEntry, textWrapEntry + textWraps), firstEntries) << what;
        for (const Expected &e : lines) {
            ASSERT_EQ(lineOffset(e.entry), e.offset) << what << ": entry " << e.entry;
            std::size_t length = lineOffset(e.entry + 1) - lineOffset(e.entry);
            ASSERT_EQ(length, e.bytes.size()) << what << ": entry " << e.entry;
            EXPECT_EQ(std::string((const char *)lineBytes(e.entry), length), e.bytes) << what;
        }
    };
    paste("pqrstu\nv");
    expectPasted({4}, {{3, GB4 - 5, "pqrstu\n"}, {4, GB4 + 2, "v"}}, "a paste across the boundary");
    paste("w\nx");
    expectPasted({4}, {{5, GB4 + 3, "w\n"}, {6, GB4 + 5, "x"}}, "a second paste after it");

    // A run drops the pasted lines; the same entries are pasted again, with
    // the boundary further on.
    releasePastedText();
    EXPECT_EQ(textUsed, filesEnd);
    entryCount = totalLines + 1;
    paste("p\nq\nr\ns");
    expectPasted({6}, {{3, GB4 - 5, "p\n"}, {4, GB4 - 3, "q\n"}, {5, GB4 - 1, "r\n"}, {6, GB4 + 1, "s"}},
                 "a paste after a run");
}

TEST_F(FourGigabyteTest, OffsetsPastSeveralBoundariesComeBackWhole)
{
    textWraps = 0;
    const std::size_t gigabytes4 = (std::size_t)1 << 32;
    // Entry 3 starts past one boundary, entry 4 past two more at once (a
    // line of over 4 GB before it), entry 5 after them.
    std::size_t offsets[] = {0, 10, gigabytes4 + 3, 3 * gigabytes4 + 7, 3 * gigabytes4 + 20};
    for (LONG x = 1; x <= 5; x++) setLineOffset(x, offsets[x - 1]);
    ASSERT_EQ(textWraps, 3);
    EXPECT_EQ(textWrapEntry[0], 3);
    EXPECT_EQ(textWrapEntry[1], 4);
    EXPECT_EQ(textWrapEntry[2], 4);
    for (LONG x = 1; x <= 5; x++) EXPECT_EQ(lineOffset(x), offsets[x - 1]) << x;
}

} // namespace
