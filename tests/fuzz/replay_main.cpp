// Runs a fuzz harness once over each input file named on the command line
// (directories: every file in them), as the regression test of its corpus
// in builds without libFuzzer. Exit status 0 when every input passed; a
// failing input aborts inside the harness.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz.h"

static int runFile(const std::filesystem::path &name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", name.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput((const uint8_t *)bytes.data(), bytes.size());
    return 0;
}

int main(int argc, char **argv)
{
    // Every input is named before the first runs: a harness may change the
    // current directory.
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; i++) {
        std::filesystem::path path = std::filesystem::absolute(argv[i]);
        if (std::filesystem::is_directory(path)) {
            std::vector<std::filesystem::path> files;
            for (const auto &entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else {
            inputs.push_back(path);
        }
    }
    int failures = 0;
    for (const auto &input : inputs) failures += runFile(input);
    std::printf("%zu inputs, %d unreadable\n", inputs.size(), failures);
    return failures == 0 && !inputs.empty() ? 0 : 1;
}
