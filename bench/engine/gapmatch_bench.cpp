// What "Match repeated lines" gains and costs, on real pairs of consecutive
// versions: every file of this source tree's git history as each commit
// found and left it, and the sources named in VELK_BENCH_SOURCES (blank-
// separated, as bench/tools/history_pairs.py takes them: a git repository,
// or versions:DIR1,DIR2,... for folders of consecutive versions of one
// tree, such as the standard libraries of successive Python releases).
// The pairs are written into a scratch folder when the program starts,
// with the changed lines of a minimal diff of each (the smaller of
// `git diff --minimal` and `diff -d`).
//
// Quality, printed before the timings, blanks and case compared exactly:
// the lines not kept (only in File A, only in File B, and both copies of a
// moved block) with the gaps matched and without, against the minimal
// diff's changed lines, in all and per pair (median, 90th and 99th
// percentile, worst); the moved copies with and without (which must be the
// same); and the pairs that the matching made worse (which must be none).
//
// Time: runs at STAGE_MATCH over every pair with the switch on and off,
// side by side in each round (BM_PairedMatchStage: the ratio on/off of the
// round's sums), and each alone; and the same, side by side, on ordering's
// worst cases at 2 x 32k lines (BM_PairedWorstCase): every other line
// different, File B reversed, every line equal, no line in common, and 1%
// of the lines edited.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/linetable.h"
#include "engine/repeatoption.h"
#include "engine/settings.h"
#include "engine/worker.h"
#include "platform/system/dos.h"

#ifndef VELK_SOURCE_DIR
#define VELK_SOURCE_DIR "."
#endif

namespace {

struct Pair {
    std::string nameA, nameB, label;
    long minimal; // changed lines of the minimal diff
};

std::vector<Pair> pairs;
std::string folder;
char bufferA[4096], bufferB[4096];

void removeFolder()
{
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

bool makePairs()
{
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/velk-gapbench-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror(pattern.c_str());
        return false;
    }
    folder = pattern;
    std::atexit(removeFolder);
    const char *sources = std::getenv("VELK_BENCH_SOURCES");
    std::string command = std::string("python3 '" VELK_SOURCE_DIR "/bench/tools/history_pairs.py' '") +
                          folder + "' '" VELK_SOURCE_DIR "' " + (sources ? sources : "");
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "gapmatch_bench: %s failed\n", command.c_str());
        return false;
    }
    std::ifstream manifest(folder + "/pairs.txt");
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        long k, git, plain;
        std::string label;
        if (!(words >> k >> git >> plain >> label)) continue;
        std::string stem = folder + "/" + std::to_string(k);
        pairs.push_back({stem + ".a", stem + ".b", label, std::min(git, plain)});
    }
    return !pairs.empty();
}

// Settings of the quality figures: blanks and case count.
void exactSettings(USHORT matchRepeated)
{
    defaultSettings(&settings);
    settings.ignoreAllBlanks = 0;
    settings.caseSensitive = 1;
    matchRepeatedLines = matchRepeated;
}

bool load(const Pair &pair)
{
    std::snprintf(bufferA, sizeof bufferA, "%s", pair.nameA.c_str());
    std::snprintf(bufferB, sizeof bufferB, "%s", pair.nameB.c_str());
    return runComparison(STAGE_LOAD) == RUN_COMPLETED;
}

struct Counts {
    long notKept, moved;
};

Counts countLines()
{
    Counts counts = {0, 0};
    for (LONG x = 1; x <= totalLines; x++) {
        if (backSlot[x] == SLOT_MATCHED_BACK) continue;
        counts.notKept++;
        if (partner[x] != 0) counts.moved++;
    }
    return counts;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[(size_t)(p * (double)(values.size() - 1) + 0.5)];
}

void printQuality()
{
    long minimal = 0, on = 0, off = 0, movedOn = 0, movedOff = 0, worse = 0, movedChanged = 0, failed = 0;
    std::vector<double> ratioOn, ratioOff;
    const Pair *worst = nullptr;
    double worstRatio = 0;
    for (const Pair &pair : pairs) {
        exactSettings(0);
        if (!load(pair)) {
            failed++;
            continue;
        }
        Counts without = countLines();
        exactSettings(1);
        if (runComparison(STAGE_MATCH) != RUN_COMPLETED) {
            failed++;
            continue;
        }
        Counts with = countLines();
        minimal += pair.minimal;
        on += with.notKept;
        off += without.notKept;
        movedOn += with.moved;
        movedOff += without.moved;
        if (with.notKept > without.notKept) worse++;
        if (with.moved != without.moved) movedChanged++;
        double base = pair.minimal > 0 ? (double)pair.minimal : 1;
        ratioOn.push_back((double)with.notKept / base);
        ratioOff.push_back((double)without.notKept / base);
        if (ratioOn.back() > worstRatio) worstRatio = ratioOn.back(), worst = &pair;
    }
    std::printf("Match repeated lines on %zu pairs of consecutive versions (%ld failed to load)\n",
                pairs.size(), failed);
    std::printf("  minimal diff's changed lines          %9ld\n", minimal);
    std::printf("  lines not kept, matched / not         %9ld %9ld\n", on, off);
    std::printf("  ratio to the minimal diff, in all     %9.4f %9.4f\n", (double)on / (double)minimal,
                (double)off / (double)minimal);
    std::printf("  per pair: median                      %9.3f %9.3f\n", percentile(ratioOn, 0.5),
                percentile(ratioOff, 0.5));
    std::printf("            90th percentile             %9.3f %9.3f\n", percentile(ratioOn, 0.9),
                percentile(ratioOff, 0.9));
    std::printf("            99th percentile             %9.3f %9.3f\n", percentile(ratioOn, 0.99),
                percentile(ratioOff, 0.99));
    std::printf("            worst                       %9.3f %9.3f\n", percentile(ratioOn, 1),
                percentile(ratioOff, 1));
    std::printf("  moved copies, matched / not           %9ld %9ld (pairs whose count changed: %ld)\n",
                movedOn, movedOff, movedChanged);
    std::printf("  pairs made worse                      %9ld\n", worse);
    if (worst) std::printf("  worst pair: %s (%.3f)\n", worst->label.c_str(), worstRatio);
    std::fflush(stdout);
}

// The time of runs at STAGE_MATCH over every pair, each pair loaded first
// (untimed); returns seconds.
double matchStageTime(USHORT matchRepeated)
{
    double seconds = 0;
    for (const Pair &pair : pairs) {
        exactSettings(matchRepeated);
        if (!load(pair)) continue;
        auto start = std::chrono::steady_clock::now();
        runComparison(STAGE_MATCH);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return seconds;
}

void BM_MatchStage(benchmark::State &state)
{
    for (auto _ : state) state.SetIterationTime(matchStageTime((USHORT)state.range(0)));
    state.SetLabel(state.range(0) ? "matched" : "not matched");
    state.counters["pairs"] = (double)pairs.size();
}

// On and off in each round, in alternating order: the ratio of the two
// sums, which a machine whose speed drifts disturbs less.
void BM_PairedMatchStage(benchmark::State &state)
{
    double on = 0, off = 0;
    bool onFirst = true;
    for (auto _ : state) {
        double first = matchStageTime(onFirst ? 1 : 0), second = matchStageTime(onFirst ? 0 : 1);
        on += onFirst ? first : second;
        off += onFirst ? second : first;
        state.SetIterationTime(first + second);
        onFirst = !onFirst;
    }
    state.counters["on_ms"] = on * 1000 / (double)state.iterations();
    state.counters["off_ms"] = off * 1000 / (double)state.iterations();
    state.counters["ratio"] = off > 0 ? on / off : 0;
}

// The worst cases, written next to the pairs.
enum WorstCase { ALTERNATING, REVERSED, ALL_EQUAL, ALL_DIFFERENT, EDITED, WORST_CASES };
const char *worstName[WORST_CASES] = {"alternating", "reversed", "allEqual", "allDifferent", "edited1pct"};

Pair worstPair(WorstCase which)
{
    const int lines = 32768;
    std::string a, b;
    unsigned seed = 12345;
    auto line = [](const char *kind, int k) {
        return std::string(kind) + " line " + std::to_string(k) + " of it\n";
    };
    for (int k = 0; k < lines; k++) {
        a += line("a", k);
        switch (which) {
        case ALTERNATING: b += k % 2 ? line("b", k) : line("a", k); break;
        case REVERSED: b += line("a", lines - 1 - k); break;
        case ALL_EQUAL: b += line("a", 0); break;
        case ALL_DIFFERENT: b += line("b", k); break;
        default:
            seed = seed * 1103515245u + 12345u;
            b += (seed >> 16) % 100 == 0 ? line("b", k) : line("a", k);
        }
    }
    if (which == ALL_EQUAL) a = b;
    std::string stem = folder + "/" + worstName[which];
    std::ofstream(stem + ".a", std::ios::binary) << a;
    std::ofstream(stem + ".b", std::ios::binary) << (which == ALL_EQUAL ? b + line("a", 0) : b);
    return {stem + ".a", stem + ".b", worstName[which], 0};
}

void BM_PairedWorstCase(benchmark::State &state)
{
    Pair pair = worstPair((WorstCase)state.range(0));
    double seconds[2] = {0, 0};
    int round = 0;
    for (auto _ : state) {
        double total = 0;
        for (int k = 0; k < 2; k++) {
            USHORT on = (USHORT)((k + round) % 2);
            exactSettings(on);
            if (!load(pair)) {
                state.SkipWithError(messageText);
                return;
            }
            auto start = std::chrono::steady_clock::now();
            runComparison(STAGE_MATCH);
            double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            seconds[on] += t;
            total += t;
        }
        state.SetIterationTime(total);
        round++;
    }
    state.SetLabel(pair.label);
    state.counters["on_ms"] = seconds[1] * 1000 / (double)state.iterations();
    state.counters["off_ms"] = seconds[0] * 1000 / (double)state.iterations();
    state.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
}

} // namespace

BENCHMARK(BM_PairedWorstCase)
    ->DenseRange(0, WORST_CASES - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);
BENCHMARK(BM_MatchStage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairedMatchStage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    fileNameA = bufferA;
    fileNameB = bufferB;
    maxPathLength = sizeof bufferA;
    if (DosCreateEventSem(nullptr, &compareEvent, 0, FALSE) != NO_ERROR) return 1;
    if (!makePairs()) return 1;
    printQuality();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseTables(STAGE_QUIT);
    return 0;
}
