// The comparison engine under fuzzing: two files from the input, the six
// comparison options from its first byte (and from its sixth and eighth
// bits, for one input in 256 of those, whether each line is repeated until
// the files hold more than 65,535 lines: few distinct lines in large
// counts, where the line table's old limits lived), a run abandoned at a chosen check
// by a newer request (as the window makes it), the run that follows it, and
// a reordering after the interleaving option is toggled. Every completed
// run is checked against the model comparison (engine_model.cpp) and the
// line-table invariants, and its text, placed at offsets around a 4 GB
// boundary and split again with pastes after it, against the offset model.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/linetable.h"
#include "engine/linetext.h"
#include "engine/load.h"
#include "engine/partedtable.h"
#include "engine/pastedtext.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/together.h"
#include "engine/worker.h"
#include "engine_model.h"
#include "fuzz.h"
#include "fuzzpair.h"
#include "invariants.h"
#include "platform/system/dos.h"

namespace {

// Checks of a run at STAGE_LOAD: two while loading, seven while matching.
const int RUN_CHECKS = 9;

int checksSeen, requestAtCheck;

void countCheck()
{
    if (++checksSeen == requestAtCheck) requestComparison(STAGE_MATCH, FALSE);
}

void setUp()
{
    setUpFuzzPair("engine");
    compareCheckHook = countCheck;
}

// A file's bytes from the input as they stand (a 0x1A inside is an ordinary
// byte, lines of any length), with an end byte 0x1A after them if asked.
std::string fuzzedText(const uint8_t *data, size_t size, bool endByte)
{
    std::string text((const char *)data, size);
    if (endByte) text += '\x1A';
    return text;
}

// The text with every line repeated so that it holds at least
// EXPANDED_LINES lines: line by line, each taking as many copies as it
// needs, a last line without LF getting one in all copies but the last.
// A text that would grow past a few megabytes is left as it is.
#define EXPANDED_LINES 70000
#define EXPANDED_BYTES (2u << 20)
std::string expanded(const std::string &text)
{
    std::vector<std::string> lines = splitAfterFeeds(text);
    if (lines.empty()) return text;
    size_t copies = (EXPANDED_LINES + lines.size() - 1) / lines.size();
    if (copies * text.size() + copies > EXPANDED_BYTES) return text;
    std::string grown;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string &line = lines[i];
        bool open = line.back() != '\n';
        for (size_t c = 0; c < copies; c++) {
            grown += line;
            if (open && c + 1 < copies) grown += '\n';
        }
    }
    return grown;
}

// Whether an input is expanded: its sixth and eighth bits ask for it, and
// a hash of all its bytes grants it to one in EXPAND_ONE_IN of those. An
// expanded input costs as much as a thousand small ones (the run, the model
// and the checks over 140,000 lines, under the sanitizers): with the bits
// alone a quarter of the inputs, and nearly every mutation of an expanded
// one, were large, and took the fuzzer's time. With the hash, a mutation of
// an expanded input is small again but for one in EXPAND_ONE_IN, and large
// texts are still reached from every input that asks.
#define EXPAND_ONE_IN 256
bool expands(uint8_t flags, const uint8_t *data, size_t size)
{
    if ((flags & 0xA0) != 0xA0) return false;
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
    return hash % EXPAND_ONE_IN == 0;
}

// One input in PARTED_ONE_IN (by a hash of its bytes, other bits of it
// than those that expand) is matched on several cores: 2 to 4 threads, the
// hash table built in parts, the files counted and split in pieces of about
// 64 bytes, unique lines paired in ranges; the model must still be met.
// Starting a dozen threads costs as much as a few small inputs do.
#define PARTED_ONE_IN 8
int partsFor(const uint8_t *data, size_t size)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (size_t i = 0; i < size; i++) hash = (hash ^ data[i]) * 16777619u;
    if ((hash >> 8) % PARTED_ONE_IN != 0) return 1;
    return 2 + (int)((hash >> 16) % 3);
}

void useParts(int parts)
{
    partedTableLines = parts > 1 ? 0 : 1 << 17;
    partsWanted = parts > 1 ? parts : 0;
    splitPieceBytes = parts > 1 ? 64 : 256u << 10;
}

int run(USHORT stage, int abandonAt)
{
    DosResetEventSem(compareEvent, nullptr);
    compareRunRequest = compareRequest.load();
    checksSeen = 0;
    requestAtCheck = abandonAt;
    return runComparison(stage);
}

// What differs between the line table and the model's result; empty when
// nothing does.
std::string difference(const ModelResult &model)
{
    char text[160];
    if (lineCount[0] != model.nA || totalLines != model.n) {
        std::snprintf(text, sizeof text, "lines %ld + %ld, model %ld of %ld", (long)lineCount[0],
                      (long)lineCount[1], model.nA, model.n);
        return text;
    }
    for (LONG x = 1; x <= totalLines; x++) {
        if (std::string((const char *)lineBytes(x), (size_t)(lineBytesEnd(x) - lineBytes(x))) !=
            model.lines[(size_t)x])
            return "bytes of line " + std::to_string(x);
        if (partner[x] != model.partner[(size_t)x] || foreSlot[x] != model.foreSlot[(size_t)x] ||
            backSlot[x] != model.backSlot[(size_t)x]) {
            std::snprintf(text, sizeof text, "line %ld: partner %ld slots %d %d, model %ld slots %d %d",
                          (long)x, (long)partner[x], foreSlot[x], backSlot[x], model.partner[(size_t)x],
                          model.foreSlot[(size_t)x], model.backSlot[(size_t)x]);
            return text;
        }
    }
    std::vector<long> composite;
    for (LONG x = compositeNext[0]; x != 0 && (LONG)composite.size() <= entryCount; x = compositeNext[x])
        composite.push_back(x);
    if (composite != model.composite)
        return "composite of " + std::to_string(composite.size()) + " entries, model " +
               std::to_string(model.composite.size());
    if (lineCount[2] != (LONG)composite.size()) return "lineCount[2] " + std::to_string(lineCount[2]);
    return "";
}

ModelResult checkAgainstModel(const std::string &textA, const std::string &textB, ModelOptions options)
{
    ::testing::AssertionResult invariants = lineTableInvariants();
    FUZZ_CHECK(invariants, "%s", invariants.message());
    ModelResult model;
    modelCompare(textA, textB, options, &model);
    std::string different = difference(model);
    FUZZ_CHECK(different.empty(), "%s", different.c_str());
    return model;
}

// The text of a completed run placed at other offsets of a text of 4 GB or
// more: File A's and File B's lines split again as a run splits them (each
// into a result of its own, File B's first, joined File A's first), then
// two pastes entered as pasting enters them, each entry's offset and bytes
// checked against the offset model, and the boundaries after the pasted
// lines are dropped. The bytes stay where they are: fileText is placed
// before them, as far as each case needs, and never read below them.
const size_t GB4 = (size_t)1 << 32;
struct SavedTable {
    PCHAR text, textB, endA, endB;
    size_t used;
    ULONG *starts, *hashes;
    LONG longest, entries;
    int wraps;
};

// What every placing of one input shares, made once: the model's offsets
// of the text at 0 (with the pastes, and of the files alone), the starts
// and hashes the placed splits write, and the placed text with room for the
// pastes after it. A placing then allocates nothing and reads each entry
// once, which keeps all of them cheap next to the run itself.
struct Placings {
    std::vector<size_t> offsets, filesOffsets;
    std::vector<ULONG> starts, hashes;
    std::vector<std::string> pastes;
    std::string block;
};

std::string placedDifference(const ModelResult &model, Placings *placings, size_t at)
{
    const std::vector<size_t> &offsets = placings->offsets;
    std::string *block = &placings->block;
    long n = model.n;
    lineStart = placings->starts.data();
    lineHash = placings->hashes.data();
    PCHAR base = (PCHAR)block->data();
    fileTextEndA = base + (fileTextEndA - fileText);
    fileTextB = base + (fileTextB - fileText);
    fileTextEndB = base + (fileTextEndB - fileText);
    fileText = (PCHAR)((uintptr_t)base - at);
    size_t filesEnd = at + (size_t)(fileTextEndB + 1 - base);
    textUsed = filesEnd;
    textWraps = 0;
    LineOptions options = readLineOptions();
    SplitResult resultA = {7, 0, {}}, resultB = {7, 0, {}};
    LONG last = splitTextInto(fileTextB, fileTextEndB, lineCount[0] + 1, options, &resultB);
    if (splitTextInto(base, fileTextEndA, 1, options, &resultA) != lineCount[0] || last != n)
        return "the lines split again";
    joinSplitResult(resultA);
    joinSplitResult(resultB);
    setLineOffset(n + 1, filesEnd);
    // Pasting: each paste's bytes after the text in use, its lines entered
    // one by one, then the offset after them.
    LONG entry = (LONG)n + 1;
    for (const std::string &paste : placings->pastes) {
        size_t start = textUsed, end = start + paste.size();
        block->resize(start - at);
        block->append(paste);
        for (size_t p = start; p < end; entry++) {
            setLineOffset(entry, p);
            size_t feed = paste.find('\n', p - start);
            p = feed == std::string::npos ? end : start + feed + 1;
        }
        setLineOffset(entry, end);
        textUsed = end;
    }
    entryCount = entry;
    char text[160];
    if (std::vector<long>(textWrapEntry, textWrapEntry + textWraps) != modelBoundaryEntries(offsets, at)) {
        std::snprintf(text, sizeof text, "%d boundaries recorded, first at entry %ld", textWraps,
                      textWraps > 0 ? (long)textWrapEntry[0] : 0L);
        return text;
    }
    // Every entry's offset, the closing one too, and where each file line
    // ends: a file's last line at its end byte, every other at the next
    // entry. (That the model's offsets hold the lines' bytes is checked
    // once, on the loaded text.)
    for (LONG x = 1; x <= entryCount; x++) {
        if (lineOffset(x) != at + offsets[(size_t)x]) {
            std::snprintf(text, sizeof text, "entry %ld at %zu, model %zu", (long)x, lineOffset(x),
                          at + offsets[(size_t)x]);
            return text;
        }
        if (x <= n &&
            lineBytesEnd(x) != (const UCHAR *)base + offsets[(size_t)x] + model.lines[(size_t)x].size())
            return "end of entry " + std::to_string(x);
    }
    // The run after a paste drops it, and the boundaries only it passed.
    releasePastedText();
    if (textUsed != filesEnd || std::vector<long>(textWrapEntry, textWrapEntry + textWraps) !=
                                    modelBoundaryEntries(placings->filesOffsets, at))
        return "the boundaries after the pasted text was dropped";
    return "";
}

// Each place of the boundary below in turn; in an expanded text (whose
// lines the split treats no differently, one at a time) the one the input
// chooses, so that its 140,000 lines are split again once, not eleven times.
void checkPlacedOffsets(const std::string &textA, const std::string &textB, const ModelResult &model,
                        uint8_t choice)
{
    SavedTable saved = {fileText,  fileTextB, fileTextEndA, fileTextEndB, textUsed,
                        lineStart, lineHash,  longestLine,  entryCount,   textWraps};
    LONG savedWraps[MAX_TEXT_WRAPS];
    std::memcpy(savedWraps, textWrapEntry, sizeof savedWraps);
    size_t filesEnd = (size_t)(fileTextEndB + 1 - fileText), endA = (size_t)(fileTextEndA - fileText);
    // Pasted texts: from the input's own bytes, one with a last line
    // without LF.
    Placings placings;
    std::string tail = textB.size() > 9 ? textB.substr(textB.size() - 9) : textB + "p\nq";
    placings.pastes = {"x\ny", tail};
    size_t pastedBytes = placings.pastes[0].size() + tail.size();
    placings.offsets = modelOffsets(textA, textB, placings.pastes, 0);
    placings.filesOffsets = modelOffsets(textA, textB, {}, 0);
    placings.starts.assign(placings.offsets.size() + 1, 0);
    placings.hashes.assign(placings.offsets.size() + 1, 0);
    // The model's offsets are where the loaded text holds each line.
    for (long x = 1; x <= model.n; x++) {
        const std::string &line = model.lines[(size_t)x];
        size_t at = placings.offsets[(size_t)x];
        FUZZ_CHECK(at + line.size() <= filesEnd &&
                       std::memcmp(saved.text + at, line.data(), line.size()) == 0,
                   "line %ld is not at its model offset %zu", x, at);
    }
    // Where the boundary falls in the text: File A's end byte just before
    // it, on it, just after it; inside File A's last line, inside File B's
    // first, on the offset after File B's end byte, inside each paste, a
    // place the input chooses; and the whole text past one boundary or two.
    size_t lastA = model.nA > 0 ? (size_t)(lineBytes((LONG)model.nA) - (const UCHAR *)fileText) : 0;
    size_t firstB =
        model.n > model.nA ? (size_t)(lineBytesEnd((LONG)model.nA + 1) - (const UCHAR *)fileText) : 0;
    size_t places[] = {endA + 1,
                       endA,
                       endA > 0 ? endA - 1 : 0,
                       (lastA + endA + 1) / 2,
                       (endA + 1 + firstB + 1) / 2,
                       filesEnd,
                       filesEnd + 1,
                       filesEnd + placings.pastes[0].size() + tail.size() / 2,
                       (filesEnd + pastedBytes) * choice / 255};
    std::vector<size_t> ats;
    for (size_t place : places) ats.push_back(GB4 - place);
    ats.push_back(GB4 + choice);
    ats.push_back(2 * GB4 + choice);
    if (model.n >= EXPANDED_LINES) ats = {ats[choice % ats.size()]};
    // The files' bytes stay in place for every placing; the pastes follow
    // them in the room reserved.
    placings.block.reserve(filesEnd + pastedBytes);
    placings.block.assign(saved.text, filesEnd);
    for (size_t at : ats) {
        fileText = saved.text, fileTextB = saved.textB, fileTextEndA = saved.endA, fileTextEndB = saved.endB;
        std::string different = placedDifference(model, &placings, at);
        FUZZ_CHECK(different.empty(), "placed %zu bytes before 4 GB: %s", GB4 - at, different.c_str());
        FUZZ_CHECK(placings.block.data() == (const char *)fileText + at, "the placed text moved");
    }
    fileText = saved.text, fileTextB = saved.textB, fileTextEndA = saved.endA, fileTextEndB = saved.endB;
    textUsed = saved.used;
    lineStart = saved.starts, lineHash = saved.hashes;
    longestLine = saved.longest, entryCount = saved.entries;
    textWraps = saved.wraps;
    std::memcpy(textWrapEntry, savedWraps, sizeof savedWraps);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) setUp(), ready = true;
    FuzzInput input{data, size};
    uint8_t flags = input.byte(), plan = input.byte(), split = input.byte();
    size_t sizeA = input.size == 0 ? 0 : (size_t)split * input.size / 255;
    std::string textA = fuzzedText(input.data, sizeA, false);
    std::string textB = fuzzedText(input.data + sizeA, input.size - sizeA, false);
    if (expands(flags, data, size)) textA = expanded(textA), textB = expanded(textB);
    if ((plan & 0x40) != 0) textA += '\x1A';
    if ((plan & 0x80) != 0) textB += '\x1A';
    writeFuzzFile(fuzzNameA, textA);
    writeFuzzFile(fuzzNameB, textB);
    std::strcpy(fileNameA, fuzzNameA.c_str());
    std::strcpy(fileNameB, fuzzNameB.c_str());

    useParts(partsFor(data, size));

    // The seventh bit turns "Match repeated lines" off: the old rule.
    ModelOptions options{(flags & 1) != 0, (flags & 2) != 0,  (flags & 4) != 0,
                         (flags & 8) != 0, (flags & 16) != 0, (flags & 0x40) == 0};
    settings.ignoreLeadingBlanks = options.ignoreLeading;
    settings.ignoreTrailingBlanks = options.ignoreTrailing;
    settings.ignoreAllBlanks = options.ignoreAll;
    settings.caseSensitive = options.caseSensitive;
    settings.interleaveUnmatched = options.interleave;
    matchRepeatedLines = options.matchRepeated;

    // A newer request at one of the run's checks abandons it there; the run
    // after it redoes the stage the abandoned one had reached.
    int abandonAt = plan % (RUN_CHECKS + 1);
    if (abandonAt > 0) {
        int outcome = run(STAGE_LOAD, abandonAt);
        FUZZ_CHECK(outcome == RUN_ABANDONED, "run with a request at check %d ended %d", abandonAt, outcome);
        if (abandonAt <= 2) {
            FUZZ_CHECK(run(STAGE_MATCH, 0) == RUN_FAILED, "matching on text that was not loaded");
        } else {
            FUZZ_CHECK(run(STAGE_ORDER, 0) == RUN_FAILED, "ordering lines that were not matched");
        }
    }
    USHORT stage = abandonAt > 2 ? STAGE_MATCH : STAGE_LOAD;
    int outcome = run(stage, 0);
    FUZZ_CHECK(outcome == RUN_COMPLETED, "run at stage %d ended %d: %s", stage, outcome, messageText);
    checkPlacedOffsets(textA, textB, checkAgainstModel(textA, textB, options), split);

    if ((plan & 0x20) != 0) {
        options.interleave = !options.interleave;
        settings.interleaveUnmatched = options.interleave;
        FUZZ_CHECK(run(STAGE_ORDER, 0) == RUN_COMPLETED, "reordering failed");
        checkAgainstModel(textA, textB, options);
    }
    return 0;
}
