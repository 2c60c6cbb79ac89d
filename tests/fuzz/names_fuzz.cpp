// Command-line name resolution under fuzzing: up to two names from the
// input (separated by a NUL byte) go through start-up's decideStartNames
// with path buffers of a size the input chooses, in a small directory tree.
// The decision and every name made full are checked against a plain model:
// the name is put after the current directory unless it starts with '/',
// empty and "." components drop out, ".." removes the one before it, a
// directory gets a trailing '/', and a name that does not fit its buffer at
// any point of that is refused; "-" (standard input) stays as it is.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/filenames.h"
#include "engine/worker.h"
#include "fuzz.h"
#include "tests/app/fake_services.h"

namespace {

std::string root; // the tree: root/a, root/sub/ (the current directory), root/sub/c, root/d/

void removeTree()
{
    for (const char *name : {"/a", "/sub/c", "/sub", "/d"}) {
        std::string path = root + name;
        if (unlink(path.c_str()) != 0) rmdir(path.c_str());
    }
    rmdir(root.c_str());
}

void setUp()
{
    char pattern[] = "/tmp/velk-fuzz-names.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "no temporary directory");
    root = pattern;
    std::atexit(removeTree);
    mkdir((root + "/sub").c_str(), 0700);
    mkdir((root + "/d").c_str(), 0700);
    for (const char *name : {"/a", "/sub/c"}) close(open((root + name).c_str(), O_CREAT | O_WRONLY, 0600));
    FUZZ_CHECK(chdir((root + "/sub").c_str()) == 0, "cannot enter the tree");
}

const int RESOLVE_FAILED_FIT = -1;

// The full name as the model makes it; RESOLVE_FAILED_FIT when a step does
// not fit `size` bytes with its NUL.
int modelFullName(const std::string &name, ULONG size, std::string *full)
{
    std::vector<std::string> parts;
    size_t length = 1; // "/"
    auto add = [&](const std::string &path) {
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            std::string part = path.substr(start, end - start);
            start = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!parts.empty()) {
                    length -= parts.back().size() + (parts.size() > 1 ? 1 : 0);
                    parts.pop_back();
                }
                continue;
            }
            length += part.size() + (parts.empty() ? 0 : 1);
            parts.push_back(part);
            if (length + 1 > size || length + 1 > PATH_MAX + 1) return false;
        }
        return true;
    };
    if (name[0] != '/') {
        char here[PATH_MAX];
        FUZZ_CHECK(getcwd(here, sizeof here) != nullptr, "no current directory");
        if (!add(here)) return RESOLVE_FAILED_FIT;
    }
    if (!add(name)) return RESOLVE_FAILED_FIT;
    *full = "/";
    for (size_t i = 0; i < parts.size(); i++) *full += (i > 0 ? "/" : "") + parts[i];
    return 0;
}

// What start-up makes of one name: the resolve outcome and the buffer.
USHORT modelResolve(std::string name, ULONG size, std::string *buffer)
{
    std::string here = root + "/sub/";
    std::string offer = here.size() + 1 <= size ? here : "";
    if (name.size() >= size) {
        *buffer = offer;
        return RESOLVE_ASK;
    }
    // "-" stands for standard input and is kept as it is.
    if (name == "-") {
        *buffer = name;
        return RESOLVE_DONE;
    }
    if (name.size() >= 2 && name.back() == '/') name.pop_back();
    std::string full;
    if (name.empty() || size < 2 || modelFullName(name, size, &full) != 0) {
        *buffer = name;
        return RESOLVE_ASK;
    }
    if (full == "/") {
        *buffer = full;
        return RESOLVE_DONE;
    }
    struct stat st;
    if (stat(full.c_str(), &st) != 0) {
        *buffer = offer;
        return RESOLVE_ASK;
    }
    if (S_ISDIR(st.st_mode)) {
        if (full.size() + 2 > size) {
            *buffer = offer;
            return RESOLVE_ASK;
        }
        full += "/";
    }
    *buffer = full;
    return RESOLVE_DONE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool ready = false;
    if (!ready) setUp(), ready = true;
    FuzzInput input{data, size};
    uint8_t choice = input.byte();
    static const ULONG SIZES[] = {1, 2, 8, 24, 40, 64, 260, 4096};
    maxPathLength = SIZES[choice & 7];
    int nameCount = (choice >> 3) % 3;
    std::string text((const char *)input.data, input.size);
    size_t nul = text.find('\0');
    std::string first = text.substr(0, nul);
    std::string second = nul == std::string::npos ? "" : text.substr(nul + 1);
    second = second.substr(0, second.find('\0'));
    char *names[] = {first.data(), second.data()};

    resetFakeServices();
    char *nameA = (char *)std::malloc(maxPathLength), *nameB = (char *)std::malloc(maxPathLength);
    std::memset(nameA, 'x', maxPathLength);
    std::memset(nameB, 'x', maxPathLength);
    USHORT decision = decideStartNames(nameCount, names, nameA, nameB);
    FUZZ_CHECK(buffersOutstanding() == 0 && badFrees() == 0, "a path buffer was not given back");
    FUZZ_CHECK(decision <= 3, "decision %d", decision);
    for (const std::string &problem : problems) FUZZ_CHECK(!problem.empty(), "an empty problem text");

    // The model's decision, as start-up makes it from the two outcomes.
    std::string expectA, expectB;
    USHORT expected;
    if (nameCount == 0) {
        std::string here = root + "/sub/";
        expectA = here.size() + 1 <= maxPathLength ? here : "";
        expected = START_ASK;
    } else {
        expected = modelResolve(first, maxPathLength, &expectA);
    }
    if (nameCount < 2) {
        expectB = expectA;
        expected = START_ASK;
    } else {
        if (!expectA.empty() && expectA.back() == '/') expected = START_ASK;
        expected |= modelResolve(second, maxPathLength, &expectB);
    }
    FUZZ_CHECK(std::memchr(nameA, '\0', maxPathLength) != nullptr, "File A's name not terminated");
    FUZZ_CHECK(decision == expected, "decision %d, model %d", decision, expected);
    FUZZ_CHECK(nameA == expectA, "File A '%s', model '%s'", nameA, expectA.c_str());
    if (nameCount == 2 || decision < 2) {
        FUZZ_CHECK(std::memchr(nameB, '\0', maxPathLength) != nullptr, "File B's name not terminated");
        FUZZ_CHECK(nameB == expectB, "File B '%s', model '%s'", nameB, expectB.c_str());
    }
    std::free(nameA);
    std::free(nameB);
    return 0;
}
