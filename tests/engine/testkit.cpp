/*
 * Gives the engine tests their scratch files, comparison runs and clean starting state. A test
 * hands over two texts, which are written to a temporary directory, named through the engine's
 * global file names and compared by a full run; the result is then read back from the global line
 * table. Because that state is global, the fixtures reset it before and after each test. The
 * remaining helpers build input lines and compute their expected hashes.
 */
#include "testkit.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "engine/linetable.h"
#include "engine/repeatoption.h"
#include "engine/worker.h"
#include "invariants.h"
#include "platform/system/dos.h"

TempDir::TempDir()
{
    const char *base = std::getenv("TMPDIR");
    // A relative or unset TMPDIR falls back to /tmp, so path_ stays valid after a test changes
    // directory.
    std::string pattern =
        std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/velk-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a NUL.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort();
    path_ = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // Make everything removable first (tests take permissions away).
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &bytes) const
{
    std::string full = path_ + "/" + name;
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    return full;
}

static char nameBufferA[4096], nameBufferB[4096];

void setFileNames(const std::string &nameA, const std::string &nameB)
{
    maxPathLength = sizeof nameBufferA;
    std::memset(nameBufferA, 0, sizeof nameBufferA);
    std::memset(nameBufferB, 0, sizeof nameBufferB);
    // Copying at most 4095 bytes keeps the last zero from memset, so a longer name is cut but
    // still terminated.
    std::strncpy(nameBufferA, nameA.c_str(), sizeof nameBufferA - 1);
    std::strncpy(nameBufferB, nameB.c_str(), sizeof nameBufferB - 1);
    fileNameA = nameBufferA;
    fileNameB = nameBufferB;
}

int compareTexts(const std::string &textA, const std::string &textB)
{
    // The directory goes when this function returns, so callers can examine only what the run left
    // in memory.
    TempDir dir;
    setFileNames(dir.write("a.txt", textA), dir.write("b.txt", textB));
    return runComparison(STAGE_LOAD);
}

std::vector<LONG> compositeEntries()
{
    std::vector<LONG> entries;
    // The size check ends the walk after entryCount + 1 entries, so a damaged list that loops
    // fails a test instead of hanging it.
    for (LONG x = compositeNext[0]; x != 0 && (LONG)entries.size() <= entryCount; x = compositeNext[x])
        entries.push_back(x);
    return entries;
}

std::vector<LONG> partnersAfter(const std::string &textA, const std::string &textB)
{
    EXPECT_EQ(compareTexts(textA, textB), RUN_COMPLETED);
    EXPECT_TRUE(lineTableInvariants());
    return std::vector<LONG>(partner + 1, partner + totalLines + 1);
}

std::string lineText(LONG i)
{
    return std::string((const char *)lineBytes(i), (const char *)lineBytesEnd(i));
}

std::string readAll(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string linesOf(const std::string &letters)
{
    if (letters.empty()) return "\x1A"; // a file with no lines
    std::string text;
    for (char c : letters) {
        text += c;
        text += '\n';
    }
    return text;
}

void resetEngine()
{
    releaseTables(STAGE_QUIT);
    lineCount[0] = lineCount[1] = lineCount[2] = 0;
    totalLines = entryCount = markedCount = 0;
    textSize = textUsed = 0;
    textWraps = 0;
    // Splitting reports the longest line's bytes plus 7, so 7 stands for no lines and a lone "\n"
    // gives 8.
    longestLine = 7;
    messageText[0] = '\0';
}

#include "engine/settings.h"

void EngineTest::SetUp()
{
    resetEngine();
    defaultSettings(&settings);
    matchRepeatedLines = 1;
    compareEvent = 0;
    compareReport = nullptr;
}

void EngineTest::TearDown()
{
    resetEngine();
    defaultSettings(&settings);
}

void SplitArraysTest::SetUp()
{
    // The base set-up releases the engine's tables, so the pointers may be aimed at the fixture's
    // own vectors only afterwards.
    EngineTest::SetUp();
    lineStart = starts.data();
    lineHash = hashes.data();
}

void SplitArraysTest::TearDown()
{
    // Cleared before the base tear-down, whose release must not meet memory the vectors own.
    lineStart = nullptr;
    lineHash = nullptr;
    fileText = nullptr;
    textWraps = 0;
    EngineTest::TearDown();
}

#include <random>
#include <unordered_set>

#include "engine/load.h"

ULONG defaultLineHash(const std::string &line)
{
    ULONG sum = 0;
    int k = 0;
    // Skipped blanks use up no multiplier: "a b" and "ab" both give 97 * hashMultiplier[0] + 98 *
    // hashMultiplier[1].
    for (unsigned char c : line)
        if (c > 0x20 && k < HASH_CHARS) sum += (ULONG)c * hashMultiplier[k++];
    return sum;
}

std::vector<std::string> distinctLines(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::unordered_set<ULONG> hashes;
    std::vector<std::string> lines;
    while (lines.size() < count) {
        std::string line(8 + random() % 24, 'a');
        for (char &c : line) c = (char)('a' + random() % 26);
        // Lines are kept by distinct hash, not just distinct text, so no two returned lines
        // collide.
        if (hashes.insert(defaultLineHash(line)).second) lines.push_back(line);
    }
    return lines;
}

void enterDirectory(const std::string &path, std::string *saved, std::string *here)
{
    char buffer[PATH_MAX];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    *saved = buffer;
    ASSERT_EQ(chdir(path.c_str()), 0) << path;
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    *here = buffer;
}
