// `velk -u` against `diff -u`, each run as a process on the same pair of
// files of a million lines each, standard output to /dev/null. Each
// benchmark reports the child's peak resident memory (maxrss_kib, from
// wait4) beside its time.
//
// Two pairs: "few" has File B made from File A by ten scattered edits
// (a changed line, a deleted one, an inserted one); "many" changes, deletes
// or inserts about one line in twenty and moves four blocks of 2,000 lines.
// The lines look like program text, a quarter of them a lone "}".
//
// The pairs are written to a temporary folder that is removed at the end;
// with VELK_UNIFIED_BENCH_DIR set they are written there and kept, for
// timing the two programs by other means.
//
// Run with --benchmark_repetitions=N to get medians.
#include "bench/lib/benchprocess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#ifndef VELK_BINARY
#error "VELK_BINARY must name the velk executable"
#endif

namespace {

#define PAIR_LINES 1000000

struct Fixture {
    std::string directory;
    bool keep = false;
    std::string fewA, fewB, manyA, manyB;
};

// File B from File A: an edit where scramble(seed + i) % period is 0, 1 or
// 2 (delete, change, insert).
std::vector<std::string> edited(const std::vector<std::string> &a, unsigned long long seed,
                                unsigned long long period)
{
    std::vector<std::string> b;
    b.reserve(a.size() + a.size() / period);
    for (std::size_t i = 0; i < a.size(); i++) {
        unsigned long long r = scramble(seed + i) % period;
        if (r == 0) continue;
        b.push_back(r == 1 ? sourceLine(seed * 3 + i) : a[i]);
        if (r == 2) b.push_back(sourceLine(seed * 5 + i));
    }
    return b;
}

const Fixture &fixture()
{
    static Fixture made;
    if (!made.directory.empty()) return made;
    const char *kept = std::getenv("VELK_UNIFIED_BENCH_DIR");
    if (kept && kept[0]) {
        made.directory = kept;
        made.keep = true;
        mkdir(kept, 0700);
    } else {
        char name[] = "/tmp/velk-unified-bench-XXXXXX";
        if (!mkdtemp(name)) std::abort();
        made.directory = name;
    }
    made.fewA = made.directory + "/few_a.txt";
    made.fewB = made.directory + "/few_b.txt";
    made.manyA = made.directory + "/many_a.txt";
    made.manyB = made.directory + "/many_b.txt";

    std::vector<std::string> a;
    a.reserve(PAIR_LINES);
    for (int i = 0; i < PAIR_LINES; i++) a.push_back(sourceLine((unsigned long long)i));
    writeFile(made.fewA, a);
    writeFile(made.manyA, a);
    writeFile(made.fewB, edited(a, 7000000, PAIR_LINES / 3));
    std::vector<std::string> many = edited(a, 9000000, 20);
    for (std::size_t k = 0; k < 4; k++) {
        std::size_t from = 100000 + k * 200000, to = from + 150000;
        std::vector<std::string> block(many.begin() + (long)from, many.begin() + (long)from + 2000);
        many.erase(many.begin() + (long)from, many.begin() + (long)from + 2000);
        many.insert(many.begin() + (long)to, block.begin(), block.end());
    }
    writeFile(made.manyB, many);
    return made;
}

void runTool(benchmark::State &state, const std::vector<std::string> &tool, bool many)
{
    const Fixture &files = fixture();
    std::vector<std::string> command = tool;
    command.push_back(many ? files.manyA : files.fewA);
    command.push_back(many ? files.manyB : files.fewB);
    long peakKib = 0;
    for (auto _ : state) {
        if (runQuietly(command, &peakKib) != 1) {
            state.SkipWithError("unexpected exit status");
            break;
        }
    }
    state.counters["maxrss_kib"] = (double)peakKib;
}

// Velk with blanks and case compared as diff compares them.
void velkUnified(benchmark::State &state, bool many)
{
    runTool(state,
            {VELK_BINARY, "-u", "--no-ignore-all-blanks", "--no-ignore-leading-blanks",
             "--no-ignore-trailing-blanks", "--case-sensitive"},
            many);
}
void diffUnified(benchmark::State &state, bool many)
{
    runTool(state, {"diff", "-u"}, many);
}

} // namespace

BENCHMARK_CAPTURE(velkUnified, few, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(diffUnified, few, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(velkUnified, many, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(diffUnified, many, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarksAndRemove(argc, argv, fixture().keep ? std::string() : fixture().directory);
}
