// The two files of a fuzzed comparison and the run's set-up (see
// fuzzpair.h).
#include "fuzzpair.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "engine/settings.h"
#include "engine/worker.h"
#include "fuzz.h"
#include "platform/system/dos.h"

// Keeps one pair of scratch files for a whole fuzzing process. setUpFuzzPair must run first, as it
// fills both names and the engine's globals; writeFuzzFile can then overwrite the same files for
// each input. splitAfterFeeds uses none of this state.
std::string fuzzNameA, fuzzNameB;
static std::string directory;

// The files go first because rmdir removes only an empty directory.
static void removeDirectory()
{
    unlink(fuzzNameA.c_str());
    unlink(fuzzNameB.c_str());
    rmdir(directory.c_str());
}

void setUpFuzzPair(const char *tag)
{
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/velk-fuzz-" + tag + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    buffer.push_back('\0');
    FUZZ_CHECK(mkdtemp(buffer.data()) != nullptr, "no temporary directory");
    directory = buffer.data();
    fuzzNameA = directory + "/a.txt";
    fuzzNameB = directory + "/b.txt";
    std::atexit(removeDirectory);
    // Sets the size that both path buffers below are allocated with.
    DosQuerySysInfo(QSV_MAX_PATH_LENGTH, QSV_MAX_PATH_LENGTH, &maxPathLength, sizeof maxPathLength);
    fileNameA = (char *)std::calloc(1, maxPathLength);
    fileNameB = (char *)std::calloc(1, maxPathLength);
    FUZZ_CHECK(DosCreateEventSem(nullptr, &compareEvent, 0, FALSE) == NO_ERROR, "no event");
    defaultSettings(&settings);
}

void writeFuzzFile(const std::string &name, const std::string &text)
{
    // O_TRUNC keeps the tail of a longer earlier text out of the file.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    FUZZ_CHECK(fd >= 0, "cannot write %s", name.c_str());
    FUZZ_CHECK(write(fd, text.data(), text.size()) == (ssize_t)text.size(), "short write");
    close(fd);
}

std::vector<std::string> splitAfterFeeds(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        size_t feed = text.find('\n', at);
        // "a\nb" gives "a\n" and "b"; "a\n" gives one line, and empty text none.
        size_t next = feed == std::string::npos ? text.size() : feed + 1;
        lines.push_back(text.substr(at, next - at));
        at = next;
    }
    return lines;
}
