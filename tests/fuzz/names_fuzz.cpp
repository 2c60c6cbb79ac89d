// Command-line name resolution under fuzzing: up to two names from the
// input (separated by a NUL byte) go through start-up's decideStartNames
// with path buffers of a size the input chooses, in a small directory tree
// with symbolic links (to directories, to a file, dangling). The decision
// and every name made full are checked against a model that asks the file
// system itself: of the name put after the current directory up to its last
// "..", the longest part that realpath() resolves is replaced by what
// realpath makes of it and only the rest (what the system cannot reach) is
// taken lexically; what follows the last ".." keeps its names; a directory gets a trailing '/', a full name that does not fit
// its buffer is refused, and "-" (standard input) stays as it is. Every name
// the system can open must be made a full name of that same file.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/worker.h"
#include "fuzz.h"
#include "tests/app/fake_services.h"
#include "window/filenames.h"

namespace {

// The tree: root/a, root/sub/ (the current directory), root/sub/c, root/d/,
// root/d/e/, and the links root/sub/up -> ../d, root/sub/deep -> ../d/e,
// root/d/back -> ../sub, root/sub/flink -> ../a, root/sub/dangling -> gone.
// So "up/.." is root, where a lexical ".." would stay in root/sub.
std::string root;

const char *const LINKS[][2] = {
    {"/sub/up", "../d"},    {"/sub/deep", "../d/e"},   {"/d/back", "../sub"},
    {"/sub/flink", "../a"}, {"/sub/dangling", "gone"},
};

void removeTree()
{
    for (const auto &link : LINKS) unlink((root + link[0]).c_str());
    for (const char *name : {"/a", "/sub/c"}) unlink((root + name).c_str());
    for (const char *name : {"/sub", "/d/e", "/d"}) rmdir((root + name).c_str());
    rmdir(root.c_str());
}

void setUp()
{
    char pattern[] = "/tmp/velk-fuzz-names.XXXXXX";
    FUZZ_CHECK(mkdtemp(pattern) != nullptr, "no temporary directory");
    char real[PATH_MAX];
    FUZZ_CHECK(realpath(pattern, real) != nullptr, "no real name for the tree");
    root = real;
    std::atexit(removeTree);
    for (const char *name : {"/sub", "/d", "/d/e"}) mkdir((root + name).c_str(), 0700);
    for (const char *name : {"/a", "/sub/c"}) close(open((root + name).c_str(), O_CREAT | O_WRONLY, 0600));
    for (const auto &link : LINKS)
        FUZZ_CHECK(symlink(link[1], (root + link[0]).c_str()) == 0, "no link %s", link[0]);
    FUZZ_CHECK(chdir((root + "/sub").c_str()) == 0, "cannot enter the tree");
}

const int RESOLVE_FAILED_FIT = -1;

// The components of `path` without empty and "." ones.
std::vector<std::string> componentsOf(const std::string &path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (!part.empty() && part != ".") parts.push_back(part);
    }
    return parts;
}

std::string joined(const std::vector<std::string> &parts, size_t count)
{
    std::string path = "/";
    for (size_t i = 0; i < count; i++) path += (i > 0 ? "/" : "") + parts[i];
    return path;
}

// The full name as the model makes it; RESOLVE_FAILED_FIT when it does not
// fit `size` bytes with its NUL.
int modelFullName(const std::string &name, ULONG size, std::string *full)
{
    std::string path = name;
    if (name[0] != '/') {
        char here[PATH_MAX];
        FUZZ_CHECK(getcwd(here, sizeof here) != nullptr, "no current directory");
        path = std::string(here) + "/" + name;
    }
    std::vector<std::string> parts = componentsOf(path);
    // Up to the last "..": the longest part the system reaches, as realpath
    // gives it, then the rest of it lexically; after it, the names as given.
    size_t climbed = 0;
    for (size_t i = 0; i < parts.size(); i++)
        if (parts[i] == "..") climbed = i + 1;
    size_t reached = climbed;
    char real[PATH_MAX];
    while (realpath(joined(parts, reached).c_str(), real) == nullptr) reached--;
    std::vector<std::string> result = componentsOf(real);
    for (size_t i = reached; i < parts.size(); i++) {
        if (parts[i] != ".." || i >= climbed)
            result.push_back(parts[i]);
        else if (!result.empty())
            result.pop_back();
    }
    *full = joined(result, result.size());
    if (full->size() + 1 > size || full->size() + 1 > PATH_MAX + 1) return RESOLVE_FAILED_FIT;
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
    // What the system opens by the name, the full name must name too.
    struct stat st, reached;
    bool reachable = stat(name.c_str(), &reached) == 0;
    if (stat(full.c_str(), &st) != 0) {
        FUZZ_CHECK(!reachable, "'%s' opens, its full name '%s' does not", name.c_str(), full.c_str());
        *buffer = offer;
        return RESOLVE_ASK;
    }
    if (reachable)
        FUZZ_CHECK(st.st_dev == reached.st_dev && st.st_ino == reached.st_ino,
                   "'%s' and its full name '%s' differ", name.c_str(), full.c_str());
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
