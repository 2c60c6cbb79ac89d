// Velk's comparison engine on two files of 65535 lines in total (about
// 3 MB): whole runs at STAGE_LOAD, STAGE_MATCH and STAGE_ORDER, and the
// passes alone (splitting and hashing, matching and colouring, ordering).
// The pass benchmarks also count heap allocations made inside the pass,
// which must be none. The recursive ordering is timed for comparison.
//
// Cases: 1% of the lines edited at random, identical files, every other
// line different (the ordering's worst case for the recursive form), File B
// reversed, all lines equal, two files with no line in common, and a pair of
// source files (indented code with many repeated lines, 1% edited), and a
// pair of 2 x 29524 different lines that all have one hash (1% edited). The hash
// table alone is also timed on files with no line in common at 2 x 4k,
// 2 x 16k and 2 x 32k lines.
//
// BM_RunAtSize times whole runs at STAGE_LOAD at 2 x 32k, 2 x 1 million and
// 2 x 10 million lines, on code (indented statements, blank-separated words,
// repeated lines; 1% edited and four blocks moved), prose, data rows, files
// with no line in common and identical files, and gives the time per line:
// a linear engine keeps it flat from the smallest size to the largest.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <unordered_set>
#include <unistd.h>
#include <vector>

#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/match.h"
#include "engine/partedtable.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "reference_order.h"

// Heap allocations, counted while `counting` is set. The replacement pair
// uses malloc and free throughout.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
static std::atomic<long> allocations{0};
static std::atomic<bool> counting{false};

void *operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    void *block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}
void operator delete(void *block) noexcept
{
    std::free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

namespace {

const size_t LINES_A = 32768, LINES_B = 32767; // 65535 in total

enum Case { EDITED, IDENTICAL, ALTERNATING, REVERSED, ALL_EQUAL, ALL_DIFFERENT, SOURCE, ONE_HASH, CASES };
const char *caseName[] = {"edited1pct", "identical",    "alternating", "reversed",
                          "allEqual",   "allDifferent", "source",      "oneHash"};

ULONG hashOf(const std::string &line)
{
    ULONG sum = 0;
    int k = 0;
    for (unsigned char c : line)
        if (c > 0x20 && k < HASH_CHARS) sum += (ULONG)c * hashMultiplier[k++];
    return sum;
}

// Distinct lines of about 46 characters (words of letters, distinct hashes).
std::vector<std::string> distinctLines(size_t count, std::mt19937 &random)
{
    std::unordered_set<ULONG> seen;
    std::vector<std::string> lines;
    while (lines.size() < count) {
        std::string line;
        while (line.size() < 40) {
            std::string word(2 + random() % 8, 'a');
            for (char &c : word) c = (char)('a' + random() % 26);
            line += word + " ";
        }
        line += std::to_string(random() % 100000);
        if (seen.insert(hashOf(line)).second) lines.push_back(line);
    }
    return lines;
}

// Lines of a C-like source file: functions of indented statements between
// braces, blank lines and a few common lines that repeat throughout.
std::vector<std::string> sourceLines(size_t count, std::mt19937 &random)
{
    static const char *types[] = {"int", "long", "char *", "double", "size_t", "bool"};
    static const char *calls[] = {"compute", "lookup", "insert", "release", "update", "check"};
    std::vector<std::string> lines;
    while (lines.size() < count) {
        int function = (int)lines.size();
        lines.push_back("static " + std::string(types[random() % 6]) + " " + calls[random() % 6] + "_" +
                        std::to_string(function) + "(struct table *t, int n)");
        lines.push_back("{");
        int statements = 3 + (int)(random() % 20);
        for (int s = 0; s < statements; s++) {
            switch (random() % 6) {
            case 0: lines.push_back(""); break;
            case 1: lines.push_back("    if (t == NULL) return -1;"); break;
            case 2:
                lines.push_back("    for (int i = 0; i < n; i++) {");
                lines.push_back("        t->v[i] = " + std::string(calls[random() % 6]) + "(t, i + " +
                                std::to_string(random() % 100) + ");");
                lines.push_back("    }");
                break;
            default:
                lines.push_back("    " + std::string(types[random() % 6]) + " x" +
                                std::to_string(random() % 1000) + " = " + calls[random() % 6] + "(t->" +
                                std::to_string(random() % 50) + ", n);");
            }
        }
        lines.push_back("    return 0;");
        lines.push_back("}");
        lines.push_back("");
    }
    lines.resize(count);
    return lines;
}

// 3^10 different lines of 30 letters that all have one hash: each of ten
// groups of three neighbouring letters changed by -t*(5, -6, 1) for t in
// -1, 0, 1, a change that leaves the hash as it is.
std::vector<std::string> oneHashLines()
{
    std::vector<std::string> lines;
    for (int variant = 0; variant < 59049; variant++) {
        std::string line(30, 'm');
        for (int group = 0, v = variant; group < 10; group++, v /= 3) {
            int t = v % 3 - 1;
            line[3 * group] = (char)(line[3 * group] + 5 * t);
            line[3 * group + 1] = (char)(line[3 * group + 1] - 6 * t);
            line[3 * group + 2] = (char)(line[3 * group + 2] + t);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string join(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines) text += line + "\n";
    return text;
}

void makeTexts(Case which, std::string *textA, std::string *textB, size_t LINES_A = ::LINES_A,
               size_t LINES_B = ::LINES_B)
{
    std::mt19937 random(20261222);
    std::vector<std::string> pool = distinctLines(LINES_A + LINES_B + 1000, random);
    std::vector<std::string> a(pool.begin(), pool.begin() + (long)LINES_A), b;
    switch (which) {
    case EDITED: {
        b.assign(a.begin(), a.begin() + LINES_B);
        size_t fresh = LINES_A;
        for (size_t edits = 0; edits < LINES_B / 100; edits++) b[random() % LINES_B] = pool[fresh++];
        break;
    }
    case IDENTICAL: b.assign(a.begin(), a.begin() + LINES_B); break;
    case ALTERNATING:
        for (size_t i = 0; i < LINES_B; i++) b.push_back(i % 2 == 0 ? a[i] : pool[LINES_A + i]);
        break;
    case REVERSED:
        b.assign(a.begin(), a.begin() + LINES_B);
        std::reverse(b.begin(), b.end());
        break;
    case ALL_EQUAL:
        a.assign(LINES_A, pool[0]);
        b.assign(LINES_B, pool[0]);
        break;
    case ALL_DIFFERENT:
        b.assign(pool.begin() + (long)LINES_A, pool.begin() + (long)(LINES_A + LINES_B));
        break;
    case SOURCE: {
        a = sourceLines(LINES_A, random);
        b.assign(a.begin(), a.begin() + (long)LINES_B);
        for (size_t edits = 0; edits < LINES_B / 100; edits++)
            b[random() % LINES_B] = "    changed(" + std::to_string(edits) + ");";
        break;
    }
    case ONE_HASH: { // 1% edited, every line with the same hash
        std::vector<std::string> all = oneHashLines();
        size_t half = all.size() / 2;
        a.assign(all.begin(), all.begin() + (long)half);
        b = a;
        for (size_t edits = 0; edits < half / 100; edits++) b[random() % half] = all[half + edits];
        break;
    }
    default: break;
    }
    *textA = join(a);
    *textB = join(b);
}

struct Files {
    std::string nameA, nameB;
    std::vector<char> bufferA = std::vector<char>(4096), bufferB = std::vector<char>(4096);
};

// The folder the case files are written to, made on first use under
// TMPDIR (or /tmp). It goes with everything in it when the program ends,
// and also when SIGINT, SIGTERM or SIGHUP interrupts a run: the handler
// unlinks the files written so far and the folder (calls a signal handler
// may make), then ends the program by the same signal.
struct BenchFolder {
    std::string path;
    const char *files[2 * CASES * 4] = {}; // the names of Files, which never change once set
    volatile sig_atomic_t fileCount = 0;

    BenchFolder();
    ~BenchFolder()
    {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void add(const std::string &name)
    {
        files[fileCount] = name.c_str();
        fileCount = fileCount + 1;
    }
};

BenchFolder *benchFolder;

extern "C" void removeFolderAndEnd(int signal)
{
    for (sig_atomic_t i = 0; i < benchFolder->fileCount; i++) unlink(benchFolder->files[i]);
    rmdir(benchFolder->path.c_str());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

BenchFolder::BenchFolder()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/velk-bench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        std::exit(1);
    }
    path = pattern;
    benchFolder = this;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, removeFolderAndEnd);
}

// The files of a case; `lines` other than 0 sets both files' line counts.
Files &filesFor(Case which, size_t lines = 0)
{
    static Files files[CASES][5];
    size_t size = lines == 0 ? 0 : lines <= 4096 ? 1 : lines <= 16384 ? 2 : lines <= 32767 ? 3 : 4;
    Files &f = files[which][size];
    if (!f.nameA.empty()) return f;
    static BenchFolder folder;
    std::string textA, textB;
    if (lines == 0)
        makeTexts(which, &textA, &textB);
    else
        makeTexts(which, &textA, &textB, lines, lines);
    f.nameA = folder.path + "/" + caseName[which] + std::to_string(lines) + ".a";
    f.nameB = folder.path + "/" + caseName[which] + std::to_string(lines) + ".b";
    folder.add(f.nameA);
    folder.add(f.nameB);
    std::ofstream(f.nameA, std::ios::binary) << textA;
    std::ofstream(f.nameB, std::ios::binary) << textB;
    return f;
}

void useFiles(Case which, size_t lines = 0)
{
    Files &f = filesFor(which, lines);
    std::strcpy(f.bufferA.data(), f.nameA.c_str());
    std::strcpy(f.bufferB.data(), f.nameB.c_str());
    fileNameA = f.bufferA.data();
    fileNameB = f.bufferB.data();
    maxPathLength = 4096;
}

bool prepare(benchmark::State &state, Case which, size_t lines = 0)
{
    useFiles(which, lines);
    defaultSettings(&settings);
    if (runComparison(STAGE_LOAD) != RUN_COMPLETED) {
        state.SkipWithError(messageText);
        return false;
    }
    return true;
}

void BM_Run(benchmark::State &state)
{
    Case which = (Case)state.range(0);
    USHORT stage = (USHORT)state.range(1);
    if (!prepare(state, which)) return;
    for (auto _ : state) {
        if (runComparison(stage) != RUN_COMPLETED) state.SkipWithError(messageText);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * textSize);
    state.SetLabel(caseName[which]);
    state.counters["composite"] = (double)lineCount[2];
    releaseTables(STAGE_QUIT);
}

// Whole runs on two small files (200 lines each, 2 edited), as a fuzzer or
// a script comparing many small files repeats them: what a run costs beyond
// its passes (its memory above all) dominates here.
void BM_SmallRun(benchmark::State &state)
{
    if (!prepare(state, EDITED, 200)) return;
    for (auto _ : state) {
        if (runComparison(STAGE_LOAD) != RUN_COMPLETED) state.SkipWithError(messageText);
    }
    state.SetLabel("edited1pct 2x200 lines");
    releaseTables(STAGE_QUIT);
}

// The scratch arrays a pass benchmark lends to the engine for its life;
// at its end the engine's own arrays come back and every table is
// released.
struct Scratch {
    // Room for every line the pair's text can hold.
    size_t entries = textUsed + 2;
    std::vector<ULONG> starts = std::vector<ULONG>(entries);
    std::vector<ULONG> hashes = std::vector<ULONG>(entries);
    std::vector<HashSlot> buckets = std::vector<HashSlot>(hashSlotCount((LONG)entries));
    ULONG *savedStarts = lineStart;

    Scratch()
    {
        lineStart = starts.data();
        lineHash = hashes.data();
        hashBucket = buckets.data();
    }
    ~Scratch()
    {
        lineStart = savedStarts;
        lineHash = nullptr;
        hashBucket = nullptr;
        releaseTables(STAGE_QUIT);
    }
};

LONG splitBoth()
{
    longestLine = 7;
    LONG nA = splitAndHash(fileText, fileTextEndA, 1);
    return splitAndHash(fileTextB, fileTextEndB, nA + 1);
}

void countAllocations(benchmark::State &state, long before)
{
    state.counters["allocs"] =
        benchmark::Counter((double)(allocations.load() - before), benchmark::Counter::kAvgIterations);
}

void BM_SplitAndHash(benchmark::State &state)
{
    Case which = (Case)state.range(0);
    if (!prepare(state, which)) return;
    Scratch scratch;
    long before = allocations.load();
    counting = true;
    for (auto _ : state) benchmark::DoNotOptimize(splitBoth());
    counting = false;
    countAllocations(state, before);
    state.SetBytesProcessed((int64_t)state.iterations() * textSize);
    state.SetLabel(caseName[which]);
}

void BM_MatchAndColour(benchmark::State &state)
{
    Case which = (Case)state.range(0);
    if (!prepare(state, which)) return;
    Scratch scratch;
    splitBoth();
    long before = allocations.load();
    counting = true;
    for (auto _ : state) {
        buildHashTable();
        pairUniqueLines();
        extendMatches();
        colourBlocks();
    }
    counting = false;
    countAllocations(state, before);
    state.SetLabel(caseName[which]);
}

// The hash table alone on two files of `lines` lines each with no line in
// common: every line is a class of its own. From 131,072 lines in all it
// is built in parts on several cores; with a second argument of 1, on one
// core, for the paired ratio.
void BM_BuildHashTable(benchmark::State &state)
{
    if (!prepare(state, ALL_DIFFERENT, (size_t)state.range(0))) return;
    bool oneCore = state.range(1) == 1;
    LONG partedFrom = partedTableLines;
    if (oneCore) partedTableLines = MAX_TABLE_ENTRIES;
    Scratch scratch;
    splitBoth();
    long before = allocations.load();
    counting = true;
    for (auto _ : state) buildHashTable();
    counting = false;
    partedTableLines = partedFrom;
    countAllocations(state, before);
    state.SetLabel(oneCore ? "allDifferent, one core" : "allDifferent");
}

void BM_OrderComposite(benchmark::State &state)
{
    Case which = (Case)state.range(0);
    if (!prepare(state, which)) return;
    long before = allocations.load();
    counting = true;
    for (auto _ : state) orderComposite();
    counting = false;
    countAllocations(state, before);
    state.SetLabel(caseName[which]);
    state.counters["composite"] = (double)lineCount[2];
    releaseTables(STAGE_QUIT);
}

// The plain recursive form, for the ratio: lines times nesting depth.
void BM_RecursiveOrderReference(benchmark::State &state)
{
    Case which = (Case)state.range(0);
    if (!prepare(state, which)) return;
    for (auto _ : state) referenceOrderComposite();
    state.SetLabel(caseName[which]);
    releaseTables(STAGE_QUIT);
}

// Pairs of a given size, written line by line (10 million lines do not fit
// a vector of strings comfortably): every line carries its serial number,
// so only the lines meant to repeat do.
enum SizedKind { SIZED_CODE, SIZED_PROSE, SIZED_DATA, SIZED_ALL_DIFFERENT, SIZED_IDENTICAL, SIZED_KINDS };
const char *sizedName[] = {"code", "prose", "data", "allDifferent", "identical"};

std::string sizedLine(SizedKind kind, size_t serial, std::mt19937 &random)
{
    static const char *words[] = {"value",  "count", "table", "offset", "limit", "index", "result", "buffer",
                                  "length", "next",  "first", "last",   "node",  "entry", "size",   "total"};
    char line[160];
    const char *a = words[random() % 16], *b = words[random() % 16];
    switch (kind) {
    case SIZED_PROSE:
        std::snprintf(line, sizeof line, "The %s of the %s was %zu, and the %s came after it.\n", a, b,
                      serial, words[random() % 16]);
        break;
    case SIZED_DATA:
        std::snprintf(line, sizeof line, "%zu,2026-%02u-%02u,%s,%u,%u.%03u\n", serial,
                      1 + (unsigned)(random() % 12), 1 + (unsigned)(random() % 28), a,
                      (unsigned)(random() % 100000), (unsigned)(random() % 1000),
                      (unsigned)(random() % 1000));
        break;
    default: // code: a few lines repeat (braces, blank lines, a common check)
        switch (random() % 8) {
        case 0: return "    }\n";
        case 1: return "\n";
        case 2: return "        if (t == NULL) return -1;\n";
        default:
            std::snprintf(line, sizeof line, "        %s%zu = %s(%s, %u);\n", a, serial, b,
                          words[random() % 16], (unsigned)(random() % 1000));
        }
    }
    return line;
}

struct SizedFiles {
    std::string nameA, nameB;
};

// File B is File A with 1% of its lines replaced and four blocks of a
// thousandth of the lines each moved elsewhere; or no line in common; or a copy.
SizedFiles &sizedFiles(SizedKind kind, size_t lines)
{
    static std::vector<std::pair<std::pair<int, size_t>, SizedFiles>> made;
    for (auto &entry : made)
        if (entry.first == std::make_pair((int)kind, lines)) return entry.second;
    static BenchFolder folder;
    std::mt19937 random(20261225);
    SizedFiles f;
    f.nameA = folder.path + "/" + sizedName[kind] + std::to_string(lines) + ".a";
    f.nameB = folder.path + "/" + sizedName[kind] + std::to_string(lines) + ".b";
    std::vector<std::string> a;
    a.reserve(lines);
    for (size_t i = 0; i < lines; i++)
        a.push_back(sizedLine(kind == SIZED_IDENTICAL ? SIZED_CODE : kind, i, random));
    std::vector<std::string> b;
    if (kind == SIZED_ALL_DIFFERENT) {
        for (size_t i = 0; i < lines; i++) b.push_back(sizedLine(SIZED_CODE, lines + i, random));
    } else {
        b = a;
        if (kind != SIZED_IDENTICAL) {
            for (size_t edits = 0; edits < lines / 100; edits++)
                b[random() % lines] = sizedLine(kind, 2 * lines + edits, random);
            size_t block = lines / 1000 > 0 ? lines / 1000 : 1;
            for (int moves = 0; moves < 4; moves++) {
                size_t from = random() % (lines - block), to = random() % (lines - block);
                std::vector<std::string> moved(b.begin() + (long)from, b.begin() + (long)(from + block));
                b.erase(b.begin() + (long)from, b.begin() + (long)(from + block));
                b.insert(b.begin() + (long)to, moved.begin(), moved.end());
            }
        }
    }
    for (auto [name, text] : {std::make_pair(&f.nameA, &a), std::make_pair(&f.nameB, &b)}) {
        std::ofstream out(*name, std::ios::binary);
        for (const std::string &line : *text) out << line;
        folder.add(*name);
    }
    made.push_back({{(int)kind, lines}, f});
    return made.back().second;
}

void BM_RunAtSize(benchmark::State &state)
{
    SizedKind kind = (SizedKind)state.range(0);
    size_t lines = (size_t)state.range(1);
    SizedFiles &f = sizedFiles(kind, lines);
    static std::vector<char> bufferA(4096), bufferB(4096);
    std::strcpy(bufferA.data(), f.nameA.c_str());
    std::strcpy(bufferB.data(), f.nameB.c_str());
    fileNameA = bufferA.data();
    fileNameB = bufferB.data();
    maxPathLength = 4096;
    defaultSettings(&settings);
    for (auto _ : state) {
        if (runComparison(STAGE_LOAD) != RUN_COMPLETED) state.SkipWithError(messageText);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)textSize);
    state.SetLabel(sizedName[kind]);
    state.counters["ns/line"] =
        benchmark::Counter((double)totalLines * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    releaseTables(STAGE_QUIT);
}

void sizedCases(benchmark::internal::Benchmark *b)
{
    for (long lines : {32767L, 1000000L, 10000000L})
        for (int kind = SIZED_CODE; kind < SIZED_KINDS; kind++) b->Args({kind, lines});
}

void allCases(benchmark::internal::Benchmark *b)
{
    for (int which = EDITED; which < CASES; which++) b->Arg(which);
}

void allCasesAndStages(benchmark::internal::Benchmark *b)
{
    for (int which = EDITED; which < CASES; which++)
        for (int stage : {STAGE_LOAD, STAGE_MATCH, STAGE_ORDER}) b->Args({which, stage});
}

} // namespace

BENCHMARK(BM_Run)->Apply(allCasesAndStages)->ArgNames({"case", "stage"})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndHash)->Apply(allCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchAndColour)->Apply(allCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallRun)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunAtSize)
    ->Apply(sizedCases)
    ->ArgNames({"kind", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_BuildHashTable)
    ->Args({4096, 0})
    ->Args({16384, 0})
    ->Args({32767, 0})
    ->Args({1 << 20, 0})
    ->Args({1 << 20, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderComposite)->Apply(allCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveOrderReference)
    ->Arg(EDITED)
    ->Arg(ALTERNATING)
    ->Arg(REVERSED)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
