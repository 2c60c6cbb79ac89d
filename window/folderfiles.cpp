// Comparing two files of a folder pair, on a folder thread.
//
// First the bytes, block by block (sizes first): the same bytes are
// identical. Two texts whose bytes differ may still be the same lines under
// the comparison options (blanks or case ignored, CR never counting, as the
// comparison window matches lines): both are read again line by line and
// each pair of lines compared by its normalised text; the same number of
// lines, each the same, is "same under the options". A file with a NUL
// byte is no text: its bytes decide. Every block read first looks whether
// the scan was cancelled, so a Refresh or the end of the program never
// waits for a large file.
#include "window/folderwin.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#define FOLDER_BLOCK (1 << 16)

namespace {

// The system's reason for `error`, from the reentrant form (the threads
// compare at once).
std::string systemReason(int error)
{
    char buffer[128];
    return strerror_r(error, buffer, sizeof buffer);
}

struct OpenPair {
    int files[2] = {-1, -1};
    ~OpenPair()
    {
        for (int file : files)
            if (file >= 0) close(file);
    }
};

bool openBoth(const char *nameA, const char *nameB, OpenPair *pair, std::string *reason)
{
    const char *names[2] = {nameA, nameB};
    for (int side = 0; side < 2; side++) {
        pair->files[side] = open(names[side], O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (pair->files[side] < 0) {
            *reason = systemReason(errno);
            return false;
        }
    }
    return true;
}

// The bytes: ROW_SAME, ROW_DIFFERS, ROW_INCOMPARABLE or ROW_PENDING
// (cancelled). *binary tells whether a NUL byte was seen in what was read.
USHORT compareBytes(const OpenPair &pair, const std::atomic<bool> *cancelled, std::string *reason,
                    bool *binary)
{
    int error = 0, troubleSide = -1;
    USHORT state = compareOpenFiles(pair.files, cancelled, binary, &error, &troubleSide);
    if (state == ROW_INCOMPARABLE) *reason = systemReason(error);
    return state;
}

// One file read line by line; a line keeps its LF.
struct LineReader {
    int file;
    std::unique_ptr<char[]> block{new char[FOLDER_BLOCK]};
    std::size_t at = 0, end = 0;
    bool finished = false, failed = false, binary = false;
};

// The next line into *line; false at the end of the text (or on trouble,
// which sets failed or binary). One 0x1A as the file's very last byte ends
// the text without being part of it.
bool nextLine(LineReader *reader, std::string *line, const std::atomic<bool> *cancelled)
{
    line->clear();
    for (;;) {
        if (reader->at == reader->end) {
            if (reader->finished) break;
            if (cancelled->load(std::memory_order_relaxed)) {
                reader->failed = true;
                return false;
            }
            ssize_t got = readFully(reader->file, reader->block.get(), FOLDER_BLOCK);
            if (got < 0) {
                reader->failed = true;
                return false;
            }
            reader->at = 0;
            reader->end = (std::size_t)got;
            if (got < FOLDER_BLOCK) reader->finished = true;
            if (std::memchr(reader->block.get(), 0, (std::size_t)got)) {
                reader->binary = true;
                return false;
            }
            if (got == 0) break;
        }
        const char *start = reader->block.get() + reader->at;
        const char *stop = reader->block.get() + reader->end;
        const char *feed = (const char *)std::memchr(start, '\n', (std::size_t)(stop - start));
        if (feed) {
            line->append(start, (std::size_t)(feed + 1 - start));
            reader->at += (std::size_t)(feed + 1 - start);
            return true;
        }
        line->append(start, (std::size_t)(stop - start));
        reader->at = reader->end;
    }
    if (!line->empty() && line->back() == 0x1A) line->pop_back();
    return !line->empty();
}

bool sameLineBytes(const std::string &a, const std::string &b, const LineOptions &options)
{
    const UCHAR *pa = (const UCHAR *)a.data(), *pb = (const UCHAR *)b.data();
    return ::sameText(pa, pa + a.size(), pb, pb + b.size(), options);
}

// Whether the two files hold the same lines under the options; false for a
// file with a NUL byte, a failed read or a cancelled scan.
bool sameLines(const OpenPair &pair, const LineOptions &options, const std::atomic<bool> *cancelled)
{
    LineReader readers[2];
    for (int side = 0; side < 2; side++) {
        readers[side].file = pair.files[side];
        if (lseek(pair.files[side], 0, SEEK_SET) != 0) return false;
    }
    std::string lines[2];
    for (;;) {
        bool more[2];
        for (int side = 0; side < 2; side++) more[side] = nextLine(&readers[side], &lines[side], cancelled);
        for (const LineReader &reader : readers)
            if (reader.failed || reader.binary) return false;
        if (more[0] != more[1]) return false;
        if (!more[0]) return true;
        if (!sameLineBytes(lines[0], lines[1], options)) return false;
    }
}

} // namespace

USHORT compareFolderFiles(const char *nameA, const char *nameB, const LineOptions &options,
                          const std::atomic<bool> *cancelled, std::string *reason)
{
    OpenPair pair;
    if (!openBoth(nameA, nameB, &pair, reason)) return ROW_INCOMPARABLE;
    bool binary = false;
    USHORT state = compareBytes(pair, cancelled, reason, &binary);
    if (state != ROW_DIFFERS || binary) return state;
    if (sameLines(pair, options, cancelled)) return ROW_SAME_OPTIONS;
    return cancelled->load(std::memory_order_relaxed) ? ROW_PENDING : ROW_DIFFERS;
}
