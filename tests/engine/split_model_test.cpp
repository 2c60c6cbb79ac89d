// The splitter's fast loops (vector and table-driven) against a plain model
// written straight from the rules, on random texts under all 16 combinations
// of the blank and case options: the same lines, ends, hashes and widths.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/settings.h"
#include "testkit.h"

namespace {

struct ModelLine {
    size_t start, end;
    ULONG hash;
};

bool blank(unsigned char c)
{
    return c <= 0x20 && c != 0x1A;
}

// One byte at a time, exactly as the rules read.
std::vector<ModelLine> modelSplit(const std::string &text, bool leading, bool trailing, bool all,
                                  bool caseSensitive, LONG *longest)
{
    std::vector<ModelLine> lines;
    size_t p = 0;
    *longest = 7;
    while (p < text.size()) {
        size_t start = p;
        if (leading)
            while (p < text.size() && blank((unsigned char)text[p]) && text[p] != '\n') p++;
        ULONG sum = 0, trail = 0;
        int k = 0;
        while (p < text.size()) {
            unsigned char c = (unsigned char)text[p++];
            if (!(all && blank(c)) && c != '\r' && k < 512) {
                if (!caseSensitive && c >= 'A' && c <= 'Z') c = (unsigned char)(c + 32);
                sum += (ULONG)c * hashMultiplier[k++];
                if (trailing && !blank(c)) trail = sum;
            }
            if (c == '\n') break;
        }
        lines.push_back({start, p, trailing && !all ? trail : sum});
        *longest = std::max<LONG>(*longest, (LONG)std::min<size_t>(p - start, 4096) + 7);
    }
    return lines;
}

// A random text rich in what the options treat specially: blanks of every
// kind, CR, LF, 0x1A, capitals and their neighbours, bytes above 0x7F; line
// lengths around the vector width and around 512 bytes.
std::string randomText(std::mt19937 &random)
{
    static const char specialBytes[] = "  \t\r\x1A\x1F\0@[`{AZaz\x80\xC4\xFF";
    static const std::string special(specialBytes, sizeof specialBytes - 1);
    std::string text;
    int lines = 1 + (int)(random() % 40);
    for (int l = 0; l < lines; l++) {
        size_t length;
        switch (random() % 8) {
        case 0: length = 490 + random() % 40; break; // either side of 512
        case 1: length = 600 + random() % 300; break;
        case 2: length = random() % 3; break;
        default: length = random() % 70;
        }
        for (size_t i = 0; i < length; i++) {
            unsigned r = random() % 10;
            text += r < 4   ? special[random() % special.size()]
                    : r < 6 ? (char)('A' + random() % 26)
                            : (char)('a' + random() % 26);
        }
        if (l + 1 < lines || random() % 2) text += '\n';
    }
    return text;
}

class SplitModelTest : public SplitArraysTest {
  protected:
    void TearDown() override
    {
        splitByteByByte = false;
        splitWithoutWide = false;
        SplitArraysTest::TearDown();
    }
};

TEST_F(SplitModelTest, FastLoopsAgreeWithThePlainModelUnderEveryOptionCombination)
{
    std::mt19937 random(31337);
    for (int round = 0; round < 1200; round++) {
        std::string text = randomText(random);
        // The text alone in a block of its exact size, at any alignment, so
        // that a read past its end is caught by the sanitizer build.
        size_t offset = random() % 16;
        std::vector<char> block(offset + text.size());
        std::copy(text.begin(), text.end(), block.begin() + (long)offset);
        const char *begin = block.data() + offset, *end = begin + text.size();
        int options = round % 16;
        bool leading = options & 8, trailing = options & 4, all = options & 2, caseSensitive = !(options & 1);
        settings.ignoreLeadingBlanks = leading;
        settings.ignoreTrailingBlanks = trailing;
        settings.ignoreAllBlanks = all;
        settings.caseSensitive = caseSensitive;
        LONG expectedLongest;
        std::vector<ModelLine> expected =
            modelSplit(text, leading, trailing, all, caseSensitive, &expectedLongest);
        // The widest loops the processor has, the vector ones, the byte ones.
        for (int form : {0, 1, 2}) {
            splitWithoutWide = form == 1;
            splitByteByByte = form == 2;
            longestLine = 7;
            LONG first = 1 + (LONG)(random() % 100);
            fileText = (PCHAR)begin;
            LONG last = splitAndHash(begin, end, first);
            ASSERT_EQ(last, first + (LONG)expected.size() - 1) << "round " << round;
            EXPECT_EQ(longestLine, expectedLongest) << "round " << round;
            for (size_t i = 0; i < expected.size(); i++) {
                LONG x = first + (LONG)i;
                ASSERT_EQ(starts[x], (ULONG)expected[i].start) << "round " << round << " line " << i;
                // A line ends where the next starts; the last at the text's end.
                size_t endOf = i + 1 < expected.size() ? starts[x + 1] : text.size();
                ASSERT_EQ(endOf, (size_t)expected[i].end) << "round " << round << " line " << i;
                ASSERT_EQ(hashes[x], expected[i].hash)
                    << "round " << round << " line " << i << " options " << options
                    << (form == 2   ? " bytes"
                        : form == 1 ? " vector"
                                    : " widest");
            }
        }
    }
}

} // namespace
