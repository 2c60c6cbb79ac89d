// Generated program-like text and quiet child processes for the batch
// benchmarks (see benchprocess.h).
#include "bench/lib/benchprocess.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Turns seeds into repeatable lines of text, puts lines in files, and runs commands as child
// processes whose exit status and peak memory come back to the caller. Each text line depends on
// its seed alone, through one scrambled value. The functions keep no state between calls, so a
// peak gathered over several runs lives in the caller's variable.
unsigned long long scramble(unsigned long long z)
{
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::string sourceLine(unsigned long long seed)
{
    unsigned long long r = scramble(seed);
    char text[128];
    // The lowest two bits pick the form and the numbers come from bit 8 upwards, so the form does
    // not limit them.
    switch (r % 4) {
    case 0:
        std::snprintf(text, sizeof text, "    value%llu = compute(%llu, %llu);\n", (r >> 8) % 100000,
                      (r >> 24) % 1000, (r >> 40) % 1000);
        break;
    case 1: std::snprintf(text, sizeof text, "\tif (count%llu > limit) {\n", (r >> 8) % 100000); break;
    case 2:
        std::snprintf(text, sizeof text, "        return table[%llu] + offset%llu;\n", (r >> 8) % 100000,
                      (r >> 30) % 1000);
        break;
    default: std::snprintf(text, sizeof text, "    }\n"); break;
    }
    return text;
}

void writeFile(const std::string &name, const std::vector<std::string> &lines)
{
    FILE *file = std::fopen(name.c_str(), "wb");
    if (!file) std::abort();
    for (const std::string &line : lines) std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

int runQuietly(const std::vector<std::string> &command, long *peakKib)
{
    std::vector<char *> argv;
    for (const std::string &word : command) argv.push_back(const_cast<char *>(word.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails; _exit leaves the stdio buffers copied from the parent
        // unflushed.
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    wait4(child, &status, 0, &usage);
    // Only a higher peak is stored, so the caller must set a starting value.
    if (peakKib && usage.ru_maxrss > *peakKib) *peakKib = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int runBenchmarksAndRemove(int argc, char **argv, const std::string &folder)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    // With the error code, a failed removal does not throw and the status stays 0.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    return 0;
}
