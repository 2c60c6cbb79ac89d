// The horizontal range counts a line's drawn columns: a tab takes the tab
// width, a UTF-8 character one column, and CR or LF ends what is drawn. The
// 16-byte scan must agree with counting byte by byte on every kind of line,
// also one that ends against the end of readable memory, and the worker's
// measurement for all tab widths at once with counting each tab width.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/columns.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "platform/system/utf8.h"
#include "window/window.h"

namespace {

// Columns counted one character at a time, as painting draws them.
LONG columnsByteByByte(const std::string &line, LONG tabWidth, LONG limit)
{
    LONG columns = 0;
    size_t i = 0;
    while (i < line.size() && columns < limit) {
        UCHAR byte = (UCHAR)line[i];
        if (byte == '\r' || byte == '\n') break;
        if (byte == '\t') {
            columns += tabWidth > 0 ? tabWidth : 0;
            ++i;
        } else {
            columns += 1;
            i += (size_t)characterBytes((const UCHAR *)line.data() + i, (LONG)(line.size() - i));
        }
    }
    return columns < limit ? columns : limit;
}

// One line placed so that its last byte is the last readable byte: a read
// past it faults.
struct GuardedLine {
    char *pages = nullptr;
    size_t bytes = 0;
    ULONG starts[3] = {};
    ULONG *savedStarts = lineStart;
    PCHAR savedText = fileText, savedEndA = fileTextEndA;
    LONG savedCount = lineCount[0];

    explicit GuardedLine(const std::string &line)
    {
        size_t page = (size_t)sysconf(_SC_PAGESIZE);
        size_t textPages = (line.size() + page - 1) / page + 1;
        bytes = (textPages + 1) * page;
        pages = (char *)mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mprotect(pages + textPages * page, page, PROT_NONE);
        char *start = pages + textPages * page - line.size();
        std::memcpy(start, line.data(), line.size());
        // File A's only line: it ends at File A's end.
        fileText = start;
        fileTextEndA = start + line.size();
        lineCount[0] = 1;
        lineStart = starts;
    }
    ~GuardedLine()
    {
        lineStart = savedStarts;
        fileText = savedText;
        fileTextEndA = savedEndA;
        lineCount[0] = savedCount;
        munmap(pages, bytes);
    }
};

TEST(Columns, CountsAsDrawnOnEveryKindOfLine)
{
    const std::string plain40 = "int total = result(529); // running sum\n";
    struct Case {
        std::string line;
        LONG tabWidth, limit, columns;
    } cases[] = {
        {plain40, 8, 4096, 39},
        {"\tif (x)\n", 8, 4096, 14},
        {"\tif (x)\n", 0, 4096, 6},
        {"abcdefghijklmnopq\tr\r\n", 4, 4096, 22}, // tab after the first 16 bytes
        {"abcdefghijklmno\r middle CR ends it\n", 8, 4096, 15},
        {"gr\xc3\xbc\xc3\x9f dich, \xe2\x82\xac 5\n", 8, 4096, 14}, // UTF-8: one column each
        {std::string(100000, 'x'), 8, 300, 300},                    // no LF, far past the limit
        {std::string(37, 'y'), 8, 4096, 37},                        // the text's last line, no LF
        {std::string(20, '\t') + "z\n", 8, 100, 100},               // tabs reach the limit
        {"", 8, 4096, 0},
    };
    for (const Case &c : cases) {
        GuardedLine guarded(c.line);
        EXPECT_EQ(lineTextColumns(1, c.tabWidth, c.limit), c.columns) << c.line.substr(0, 60);
        EXPECT_EQ(columnsByteByByte(c.line, c.tabWidth, c.limit), c.columns) << c.line.substr(0, 60);
    }
}

TEST(Columns, AgreesWithByteByByteOnRandomLines)
{
    std::mt19937 random(12);
    const char alphabet[] = {'a',    ' ',    '\t',   '\r',   '\xc3', '\xa9',
                             '\xe2', '\x82', '\xac', '\x1a', '\x80', 'Z'};
    for (int round = 0; round < 3000; ++round) {
        std::string line;
        size_t length = random() % 90;
        for (size_t i = 0; i < length; ++i) {
            // Mostly plain bytes, so the 16-byte steps are taken.
            line += random() % 4 ? (char)('!' + random() % 90) : alphabet[random() % sizeof alphabet];
        }
        if (random() % 2) line += '\n';
        LONG tabWidth = (LONG)(random() % 10), limit = 1 + (LONG)(random() % 120);
        GuardedLine guarded(line);
        ASSERT_EQ(lineTextColumns(1, tabWidth, limit), columnsByteByByte(line, tabWidth, limit))
            << "round " << round << " tab " << tabWidth << " limit " << limit;
    }
}

// A line table of the given lines, all in one text: File A's lines and,
// after `fileLines` of them, pasted entries.
struct Table {
    std::string text;
    std::vector<ULONG> starts;
    ULONG *savedStarts = lineStart;
    PCHAR savedText = fileText, savedEndA = fileTextEndA, savedEndB = fileTextEndB;
    LONG savedCount = lineCount[0], savedTotal = totalLines, savedEntries = entryCount;

    Table(const std::vector<std::string> &lines, LONG fileLines)
    {
        for (const std::string &line : lines) text += line;
        starts.push_back(0);
        size_t at = 0, filesEnd = 0;
        for (size_t i = 0; i < lines.size(); i++) {
            starts.push_back((ULONG)at);
            at += lines[i].size();
            if ((LONG)i + 1 == fileLines) filesEnd = at;
        }
        starts.push_back((ULONG)at);
        fileText = text.data();
        fileTextEndA = fileTextEndB = text.data() + filesEnd; // all the files' lines in File A
        lineStart = starts.data();
        lineCount[0] = totalLines = fileLines;
        entryCount = (LONG)lines.size() + 1;
    }
    ~Table()
    {
        lineStart = savedStarts;
        fileText = savedText;
        fileTextEndA = savedEndA;
        fileTextEndB = savedEndB;
        lineCount[0] = savedCount;
        totalLines = savedTotal;
        entryCount = savedEntries;
        drawnWidthsMeasured = false;
    }
};

std::string randomLine(std::mt19937 &random)
{
    std::string line;
    switch (random() % 6) {
    case 0: line = std::string(random() % 700, 'w'); break;        // may pass the 512 columns
    case 1: line = std::string(random() % 600, '\t') + "x"; break; // may pass 512 tabs
    default: {
        size_t length = random() % 120;
        for (size_t i = 0; i < length; ++i) {
            int kind = (int)(random() % 10);
            line += kind == 0   ? '\t'
                    : kind == 1 ? '\r'
                    : kind == 2 ? (char)0xC3
                    : kind == 3 ? (char)0xA9
                                : 'a' + (char)(random() % 26);
        }
    }
    }
    if (random() % 4) line += '\n';
    return line;
}

TEST(Columns, WorkersMeasureGivesEveryTabWidthsWidestLine)
{
    std::mt19937 random(5);
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> lines;
        size_t count = 1 + random() % 60;
        for (size_t i = 0; i < count; ++i) lines.push_back(randomLine(random));
        Table table(lines, (LONG)count);
        measureDrawnWidths();
        for (LONG tabWidth : {0, 1, 2, 3, 4, 7, 8, 16, 100, 511}) {
            LONG widest = 0;
            for (const std::string &line : lines)
                widest = std::max(widest, columnsByteByByte(line, tabWidth, LINE_CHARS));
            ASSERT_EQ(widestDrawnLine(tabWidth), widest) << "round " << round << " tab " << tabWidth;
        }
    }
}

TEST(Columns, WidestLineTakesTheWorkersMeasureAndThePastedLines)
{
    Settings saved = settings;
    settings.showLineNumbers = 0;
    settings.tabWidth = 4;
    const LONG fixed = 2;
    // Files' lines of 30 columns and a pasted one of 2 + 4 * 12 = 50.
    Table table({std::string(30, 'a') + "\n", "\t\tb\n", "ab" + std::string(12, '\t') + "\n"}, 2);
    measureDrawnWidths();
    // What the worker measured stands for the files' lines: with a wrong
    // measure in its place, the window must use it, not walk the lines.
    widestOther[0] = 40;
    forgetWidestLine();
    EXPECT_EQ(widestLine(), fixed + 50);
    settings.tabWidth = 1; // the pasted line: 14, the files' lines: 40
    EXPECT_EQ(widestLine(), fixed + 40);
    drawnWidthsMeasured = false; // not measured: every line is walked
    forgetWidestLine();
    EXPECT_EQ(widestLine(), fixed + 30);
    settings = saved;
}

} // namespace
