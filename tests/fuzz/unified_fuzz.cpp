// The unified diff under fuzzing: two files from the input, compared under
// comparison options, context and end bytes its first bytes choose, and the
// patch written for them applied to File A by a strict applier: it must give
// File B's bytes exactly, and be empty exactly when the two files have the
// same bytes.
//
// The applier takes hunks where their headers put them, no fuzz and no
// offsets: each hunk's counts must be those of its lines, its context and
// deleted lines must be File A's lines at that place, the hunks must come in
// order without overlapping, and "\ No newline at end of file" may follow
// only the last line of a file. So a patch it takes, patch and git apply
// take too.
//
// Files are made of the input's bytes as they are, or (a flag) of lines
// picked by the input's bytes from a few that differ in blanks, case, CR LF
// and NUL bytes, so that the options match lines whose bytes differ and
// repeated lines move.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/batch/unified.h"
#include "engine/linetable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "fuzz.h"
#include "fuzzpair.h"
#include "platform/system/dos.h"

namespace {

// The lines a picked file is made of: near-equal under the options.
const char *const PICKED_LINES[] = {
    "alpha\n", "alpha \n", " alpha\n", "ALPHA\n",  "al pha\n", "alpha\r\n", "alpha\r", "\n",
    "\r\n",    " \n",      "beta\n",   "\tbeta\n", "gamma\n",  "a\0b\n",    "\x1A\n",  "alpha",
};

// A file of picked lines: each byte picks one (its low four bits); a line
// without LF ends the file.
std::string pickedText(const uint8_t *data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; i++) {
        const char *line = PICKED_LINES[data[i] & 15];
        size_t length = (data[i] & 15) == 13 ? 4 : std::strlen(line);
        text.append(line, length);
        if (text.back() != '\n' && (data[i] & 15) == 15) break;
    }
    return text;
}

// One line of a patch, through its LF; empty at the end.
struct PatchReader {
    const std::string &patch;
    size_t at;
    std::string line()
    {
        if (at >= patch.size()) return "";
        size_t feed = patch.find('\n', at);
        FUZZ_CHECK(feed != std::string::npos, "patch line without LF at %zu", at);
        std::string text = patch.substr(at, feed + 1 - at);
        at = feed + 1;
        return text;
    }
    bool nextIsNoNewline() const { return patch.compare(at, 28, "\\ No newline at end of file\n") == 0; }
};

long number(const std::string &text, size_t *at)
{
    FUZZ_CHECK(*at < text.size() && text[*at] >= '0' && text[*at] <= '9', "no number in %s", text.c_str());
    long value = 0;
    while (*at < text.size() && text[*at] >= '0' && text[*at] <= '9')
        value = value * 10 + (text[(*at)++] - '0');
    return value;
}

// "-l,n" or "-l" (a count of 1) of a hunk header.
void range(const std::string &header, size_t *at, char sign, long *start, long *count)
{
    FUZZ_CHECK(header[*at] == sign, "hunk header %s", header.c_str());
    (*at)++;
    *start = number(header, at);
    *count = 1;
    if (header[*at] == ',') {
        (*at)++;
        *count = number(header, at);
    }
}

// Applies `patch` to textA strictly and returns the result.
std::string applyPatch(const std::string &textA, const std::string &patch)
{
    if (patch.empty()) return textA;
    PatchReader reader{patch, 0};
    FUZZ_CHECK(reader.line() == "--- a\n", "first header");
    FUZZ_CHECK(reader.line() == "+++ b\n", "second header");
    std::vector<std::string> lines = splitAfterFeeds(textA);
    size_t usedA = 0; // File A's lines copied or consumed
    std::string result;
    bool endSeen = false; // a line without LF was written: nothing may follow
    for (std::string header = reader.line(); !header.empty(); header = reader.line()) {
        FUZZ_CHECK(header.compare(0, 3, "@@ ") == 0, "not a hunk header: %s", header.c_str());
        size_t at = 3;
        long startA, countA, startB, countB;
        range(header, &at, '-', &startA, &countA);
        FUZZ_CHECK(header[at] == ' ', "hunk header %s", header.c_str());
        at++;
        range(header, &at, '+', &startB, &countB);
        FUZZ_CHECK(header.compare(at, std::string::npos, " @@\n") == 0, "hunk header %s", header.c_str());
        FUZZ_CHECK(countA + countB > 0, "empty hunk");
        // An empty range is numbered by the line before it.
        size_t firstA = (size_t)(countA == 0 ? startA : startA - 1);
        long firstB = countB == 0 ? startB : startB - 1;
        FUZZ_CHECK(firstA >= usedA && firstA <= lines.size(), "hunk at %ld after line %zu", startA, usedA);
        FUZZ_CHECK(!endSeen || firstA == usedA, "text after a line without LF");
        for (; usedA < firstA; usedA++) result += lines[usedA];
        FUZZ_CHECK(firstB == (long)splitAfterFeeds(result).size(),
                   "hunk's File B start %ld, %zu lines written", startB, splitAfterFeeds(result).size());
        long seenA = 0, seenB = 0;
        while (seenA < countA || seenB < countB) {
            std::string line = reader.line();
            FUZZ_CHECK(!line.empty(), "hunk ends early");
            char kind = line[0];
            std::string text = line.substr(1);
            if (reader.nextIsNoNewline()) {
                reader.line();
                text.pop_back();
            }
            FUZZ_CHECK(kind == ' ' || kind == '-' || kind == '+', "line kind %d", kind);
            if (kind != '+') {
                FUZZ_CHECK(usedA < lines.size() && lines[usedA] == text,
                           "line %zu of File A is not in the patch", usedA + 1);
                usedA++;
                seenA++;
            }
            if (kind != '-') {
                FUZZ_CHECK(!endSeen, "a line after the last one");
                result += text;
                seenB++;
                endSeen = text.empty() || text.back() != '\n';
            }
            if (kind != '+' && (text.empty() || text.back() != '\n'))
                FUZZ_CHECK(usedA == lines.size(), "no LF but not File A's last line");
        }
        FUZZ_CHECK(seenA == countA && seenB == countB, "hunk counts %ld %ld, lines %ld %ld", countA, countB,
                   seenA, seenB);
    }
    for (; usedA < lines.size(); usedA++) {
        FUZZ_CHECK(!endSeen, "text after a line without LF");
        result += lines[usedA];
    }
    return result;
}

std::string patchOfRun(LONG context, bool *differ)
{
    char *bytes = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&bytes, &size);
    FUZZ_CHECK(out != nullptr, "no memory stream");
    UnifiedHeader headers[2] = {{"a", "a.txt", {0, 0}}, {"b", "b.txt", {0, 0}}};
    FUZZ_CHECK(writeUnifiedDiff(out, nullptr, headers, context, differ), "write failed");
    std::fclose(out);
    std::string patch(bytes, size);
    std::free(bytes);
    return patch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) setUpFuzzPair("unified"), ready = true;
    FuzzInput input{data, size};
    uint8_t flags = input.byte(), plan = input.byte(), split = input.byte();
    size_t sizeA = input.size == 0 ? 0 : (size_t)split * input.size / 255;
    bool picked = (plan & 0x20) != 0;
    std::string textA = picked ? pickedText(input.data, sizeA) : std::string((const char *)input.data, sizeA);
    std::string textB = picked ? pickedText(input.data + sizeA, input.size - sizeA)
                               : std::string((const char *)input.data + sizeA, input.size - sizeA);
    // A file's own closing 0x1A is its end byte, which the patch must keep.
    if ((flags & 0x40) != 0) textA += '\x1A';
    if ((flags & 0x80) != 0) textB += '\x1A';
    bool nullA = (plan & 0x08) != 0, nullB = (plan & 0x10) != 0;
    if (nullA) textA.clear();
    if (nullB) textB.clear();
    writeFuzzFile(fuzzNameA, textA);
    writeFuzzFile(fuzzNameB, textB);
    std::strcpy(fileNameA, nullA ? "/dev/null" : fuzzNameA.c_str());
    std::strcpy(fileNameB, nullB ? "/dev/null" : fuzzNameB.c_str());

    settings.ignoreLeadingBlanks = (flags & 1) != 0;
    settings.ignoreTrailingBlanks = (flags & 2) != 0;
    settings.ignoreAllBlanks = (flags & 4) != 0;
    settings.caseSensitive = (flags & 8) != 0;
    settings.interleaveUnmatched = (flags & 16) != 0;
    static const LONG contexts[8] = {3, 0, 1, 2, 3, 5, 8, 100000};
    LONG context = contexts[plan & 7];

    tableWhenIdentical = true;
    DosResetEventSem(compareEvent, nullptr);
    compareRunRequest = compareRequest.load();
    int outcome = runComparison(STAGE_LOAD);
    FUZZ_CHECK(outcome == RUN_COMPLETED, "run ended %d: %s", outcome, messageText);
    bool differ = false;
    std::string patch = patchOfRun(context, &differ);
    FUZZ_CHECK(differ == (textA != textB), "differ %d for %s texts", differ,
               textA == textB ? "equal" : "unequal");
    FUZZ_CHECK(differ == !patch.empty(), "differ %d with a patch of %zu bytes", differ, patch.size());
    // VELK_FUZZ_SHOW=1 shows the patch of each input, for a failing one.
    if (std::getenv("VELK_FUZZ_SHOW")) std::fwrite(patch.data(), 1, patch.size(), stderr);
    std::string result = applyPatch(textA, patch);
    FUZZ_CHECK(result == textB, "the patch gives %zu bytes, File B has %zu", result.size(), textB.size());
    return 0;
}
