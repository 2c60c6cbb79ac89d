// Batch mode against the usual command-line tools: `velk --composite` (and
// --listing), `diff` and `cmp`, each run as a process on the same pair of
// files, standard output to /dev/null.
//
// Two pairs of 65535 lines in all, the most one comparison takes: File A
// with 32768 lines and File B with 32767. "edited" has File B made from
// File A by changing, deleting and inserting about one line in a hundred and
// moving a block of 500 lines; "identical" compares File A with a copy of
// itself. Note that cmp stops at the first difference, so it reads the
// whole pair only in "identical".
//
// Run with --benchmark_repetitions=N to get medians.
#include "bench/lib/benchprocess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifndef VELK_BINARY
#error "VELK_BINARY must name the velk executable"
#endif

namespace {

struct Fixture {
    std::string directory;
    std::string fileA, fileB, same1, same2;
};

const Fixture &fixture()
{
    static Fixture made;
    if (!made.directory.empty()) return made;
    char name[] = "/tmp/velk-batch-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    made.directory = name;
    made.fileA = made.directory + "/a.txt";
    made.fileB = made.directory + "/b.txt";
    made.same1 = made.directory + "/same1.txt";
    made.same2 = made.directory + "/same2.txt";

    std::vector<std::string> a;
    for (int i = 0; i < 32768; i++) a.push_back(sourceLine((unsigned long long)i));
    std::vector<std::string> b;
    for (int i = 0; i < 32768; i++) {
        unsigned long long r = scramble(1000000 + (unsigned long long)i) % 100;
        if (r == 0) continue; // deleted
        if (r == 1)
            b.push_back(sourceLine(2000000 + (unsigned long long)i)); // changed
        else
            b.push_back(a[i]);
        if (r == 2) b.push_back(sourceLine(3000000 + (unsigned long long)i)); // inserted
    }
    // Move a block of 500 lines from the first quarter to the last.
    std::vector<std::string> block(b.begin() + 8000, b.begin() + 8500);
    b.erase(b.begin() + 8000, b.begin() + 8500);
    b.insert(b.begin() + 24000, block.begin(), block.end());
    b.resize(32767, "    }\n");
    writeFile(made.fileA, a);
    writeFile(made.fileB, b);
    a.pop_back();
    writeFile(made.same1, a);
    writeFile(made.same2, a);
    return made;
}

void runTool(benchmark::State &state, const std::vector<std::string> &tool, bool identical,
             int expectedStatus)
{
    const Fixture &files = fixture();
    std::vector<std::string> command = tool;
    command.push_back(identical ? files.same1 : files.fileA);
    command.push_back(identical ? files.same2 : files.fileB);
    for (auto _ : state) {
        int status = runQuietly(command);
        if (status != expectedStatus) {
            state.SkipWithError("unexpected exit status");
            break;
        }
    }
}

void velkComposite(benchmark::State &state, bool identical)
{
    runTool(state, {VELK_BINARY, "--composite"}, identical, identical ? 0 : 1);
}
void velkListing(benchmark::State &state, bool identical)
{
    runTool(state, {VELK_BINARY, "--listing", "--color=never"}, identical, identical ? 0 : 1);
}
void diffTool(benchmark::State &state, bool identical)
{
    runTool(state, {"diff"}, identical, identical ? 0 : 1);
}
void cmpTool(benchmark::State &state, bool identical)
{
    runTool(state, {"cmp"}, identical, identical ? 0 : 1);
}

} // namespace

BENCHMARK_CAPTURE(velkComposite, edited, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(velkListing, edited, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(diffTool, edited, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(cmpTool, edited, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(velkComposite, identical, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(velkListing, identical, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(diffTool, identical, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(cmpTool, identical, true)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarksAndRemove(argc, argv, fixture().directory);
}
