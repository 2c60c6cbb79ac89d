// The horizontal range counts a line's drawn columns: a tab takes the tab
// width, a UTF-8 character one column, and CR or LF ends what is drawn. The
// 16-byte scan must agree with counting byte by byte on every kind of line,
// also one that ends against the end of readable memory.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/linetable.h"
#include "platform/pm/pm.h"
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
            i += (size_t)pmCharacterBytes((const UCHAR *)line.data() + i, (LONG)(line.size() - i));
        }
    }
    return columns < limit ? columns : limit;
}

// One line placed so that its last byte is the last readable byte: a read
// past it faults.
struct GuardedLine {
    char *pages = nullptr;
    size_t bytes = 0;
    PCHAR starts[2] = {}, ends[2] = {};
    PCHAR *savedStarts = lineStart, *savedEnds = lineEnd;

    explicit GuardedLine(const std::string &line)
    {
        size_t page = (size_t)sysconf(_SC_PAGESIZE);
        size_t textPages = (line.size() + page - 1) / page + 1;
        bytes = (textPages + 1) * page;
        pages = (char *)mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        mprotect(pages + textPages * page, page, PROT_NONE);
        char *start = pages + textPages * page - line.size();
        std::memcpy(start, line.data(), line.size());
        starts[1] = start;
        ends[1] = start + line.size();
        lineStart = starts;
        lineEnd = ends;
    }
    ~GuardedLine()
    {
        lineStart = savedStarts;
        lineEnd = savedEnds;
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
        {"abcdefghijklmnopq\tr\r\n", 4, 4096, 22},    // tab after the first 16 bytes
        {"abcdefghijklmno\r middle CR ends it\n", 8, 4096, 15},
        {"gr\xc3\xbc\xc3\x9f dich, \xe2\x82\xac 5\n", 8, 4096, 14}, // UTF-8: one column each
        {std::string(100000, 'x'), 8, 300, 300},     // no LF, far past the limit
        {std::string(37, 'y'), 8, 4096, 37},          // the text's last line, no LF
        {std::string(20, '\t') + "z\n", 8, 100, 100}, // tabs reach the limit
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
    const char alphabet[] = {'a', ' ', '\t', '\r', '\xc3', '\xa9', '\xe2', '\x82', '\xac', '\x1a', '\x80', 'Z'};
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

} // namespace
