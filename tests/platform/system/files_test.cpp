// Files: opening only regular files, the sharing locks, reading, writing
// and file information.
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system/dos.h"
#include "tests/engine/testkit.h"

namespace {

// The action flags say what happens when the name exists or does not; the mode flags say which
// access and sharing the handle asks for. openFile passes the two to DosOpen as separate
// arguments.
const ULONG openExisting = OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW;
// Denying writers but not readers lets several of these handles be open at once, while an open for
// writing is refused.
const ULONG readShared = OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE;
const ULONG createOrReplace = OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_REPLACE_IF_EXISTS;
const ULONG writeSaving =
    OPEN_FLAGS_WRITE_THROUGH | OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYWRITE | OPEN_ACCESS_WRITEONLY;

APIRET openFile(const std::string &name, HFILE *file, ULONG flags, ULONG mode, ULONG *action = nullptr)
{
    // DosOpen gets a place for the action it took even when the caller does not ask for it.
    ULONG ignored;
    return DosOpen(name.c_str(), file, action != nullptr ? action : &ignored, 0, FILE_NORMAL, flags, mode,
                   nullptr);
}

// Reads once, so it returns at most the first 256 bytes, enough for the short texts here. It opens
// under readShared, so a file held by a writer comes back as "<unreadable>".
std::string contents(const std::string &name)
{
    HFILE file;
    if (openFile(name, &file, openExisting, readShared) != NO_ERROR) return "<unreadable>";
    char buffer[256];
    ULONG actual = 0;
    DosRead(file, buffer, sizeof buffer, &actual);
    DosClose(file);
    // The length comes from the read, so 0x1A and NUL bytes stay in the string and a read that
    // gives nothing yields an empty one.
    return std::string(buffer, actual);
}

TEST(Files, OpeningForReadingRefusesWhatIsNotARegularFile)
{
    TempDir dir;
    std::string fifo = dir.path() + "/fifo";
    // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test
    // instead of returning an error.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    mkdir((dir.path() + "/sub").c_str(), 0755);
    struct Case {
        std::string name;
        APIRET result;
    } cases[] = {
        {dir.path() + "/missing", ERROR_FILE_NOT_FOUND},
        {dir.path() + "/missing/deeper", ERROR_FILE_NOT_FOUND},
        {dir.path() + "/sub", ERROR_NOT_REGULAR_FILE},
        {fifo, ERROR_NOT_REGULAR_FILE},
        {"/dev/null", ERROR_NOT_REGULAR_FILE},
        {"", ERROR_INVALID_NAME},
    };
    for (const Case &c : cases) {
        // Starts at a value other than 0, so the check below shows that a refused open itself sets
        // the handle to 0.
        HFILE file = 99;
        EXPECT_EQ(openFile(c.name, &file, openExisting, readShared), c.result) << c.name;
        EXPECT_EQ(file, 0u);
    }
}

TEST(Files, WriteCreatesThenReplacesAndReadGivesTheBytesBack)
{
    TempDir dir;
    std::string name = dir.path() + "/out.txt";
    HFILE file;
    ULONG action = 0, written = 0;
    ASSERT_EQ(openFile(name, &file, createOrReplace, writeSaving, &action), (APIRET)NO_ERROR);
    EXPECT_EQ(action, (ULONG)FILE_CREATED);
    // 13 characters of text, the line feed and the 0x1A make 15 bytes; the literal's closing NUL
    // is not written.
    ASSERT_EQ(DosWrite(file, "first version\n\x1A", 15, &written), (APIRET)NO_ERROR);
    EXPECT_EQ(written, 15u);
    EXPECT_EQ(DosClose(file), (APIRET)NO_ERROR);
    EXPECT_EQ(contents(name), "first version\n\x1A");
    ASSERT_EQ(openFile(name, &file, createOrReplace, writeSaving, &action), (APIRET)NO_ERROR);
    EXPECT_EQ(action, (ULONG)FILE_TRUNCATED);
    // Shorter than the first version: 4 bytes over 15, so old bytes would show after the new ones
    // if the replacing open did not empty the file.
    ASSERT_EQ(DosWrite(file, "new\x1A", 4, &written), (APIRET)NO_ERROR);
    DosClose(file);
    EXPECT_EQ(contents(name), "new\x1A");
    // Open-if-exists without create does not make a file.
    EXPECT_EQ(openFile(dir.path() + "/none", &file, openExisting, OPEN_ACCESS_WRITEONLY),
              (APIRET)ERROR_FILE_NOT_FOUND);
    // Saving onto a FIFO, a device or a directory is refused without blocking.
    std::string fifo = dir.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string &target : {fifo, std::string("/dev/null"), dir.path()}) {
        EXPECT_EQ(openFile(target, &file, createOrReplace, writeSaving), (APIRET)ERROR_NOT_REGULAR_FILE)
            << target;
    }
    // Fail-if-exists refuses an existing one.
    EXPECT_EQ(
        openFile(name, &file, OPEN_ACTION_CREATE_IF_NEW | OPEN_ACTION_FAIL_IF_EXISTS, OPEN_ACCESS_WRITEONLY),
        (APIRET)ERROR_FILE_EXISTS);
}

TEST(Files, ReadersShareAndAWriterThatDeniesWritingWaitsForNoOne)
{
    TempDir dir;
    std::string name = dir.write("shared.txt", "keep me\n");
    HFILE reader1, reader2, writer;
    // All handles belong to this one process, so the refusals below need sharing that is kept per
    // open handle; a lock owned by the process would let the writer in.
    ASSERT_EQ(openFile(name, &reader1, openExisting, readShared), (APIRET)NO_ERROR);
    ASSERT_EQ(openFile(name, &reader2, openExisting, readShared), (APIRET)NO_ERROR);
    // Saving over a file that is being read is refused, and empties nothing.
    EXPECT_EQ(openFile(name, &writer, createOrReplace, writeSaving), (APIRET)ERROR_SHARING_VIOLATION);
    // A third reader is still admitted, and it finds the old text: the refused open must not
    // truncate before it knows that it may write.
    EXPECT_EQ(contents(name), "keep me\n");
    DosClose(reader1);
    DosClose(reader2);
    ASSERT_EQ(openFile(name, &writer, createOrReplace, writeSaving), (APIRET)NO_ERROR);
    // The writer denies only writing, yet this reader is refused, because it denies the write
    // access the writer already has.
    EXPECT_EQ(openFile(name, &reader1, openExisting, readShared), (APIRET)ERROR_SHARING_VIOLATION);
    DosClose(writer);
}

TEST(Files, InformationGivesSizeAndAttributes)
{
    TempDir dir;
    std::string name = dir.write("info.txt", std::string(1234, 'i'));
    HFILE file;
    ASSERT_EQ(openFile(name, &file, openExisting, readShared), (APIRET)NO_ERROR);
    FILESTATUS3 info;
    static_assert(sizeof info == 24);
    ASSERT_EQ(DosQueryFileInfo(file, FIL_STANDARD, &info, sizeof info), (APIRET)NO_ERROR);
    EXPECT_EQ(info.cbFile, 1234u);
    EXPECT_EQ(info.attrFile & FILE_DIRECTORY, 0u);
    EXPECT_GE(info.fdateLastWrite.year, 40); // 2020 or later
    // 10 bytes cannot hold the 24 of the structure, so the call reports an error rather than
    // filling part of it.
    EXPECT_EQ(DosQueryFileInfo(file, FIL_STANDARD, &info, 10), (APIRET)ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryFileInfo(file, 99, &info, sizeof info), (APIRET)ERROR_INVALID_LEVEL);
    // A short read at the end of the file tells how much came.
    char buffer[2000];
    ULONG actual = 0;
    EXPECT_EQ(DosRead(file, buffer, sizeof buffer, &actual), (APIRET)NO_ERROR);
    EXPECT_EQ(actual, 1234u);
    EXPECT_EQ(DosClose(file), (APIRET)NO_ERROR);
    EXPECT_EQ(DosClose(file), (APIRET)ERROR_INVALID_HANDLE);
    // 0 is what a failed open leaves in the handle, so using it must give an error and not read
    // from descriptor 0.
    EXPECT_EQ(DosRead(0, buffer, 1, &actual), (APIRET)ERROR_INVALID_HANDLE);
}

TEST(Files, SizesFrom4GiBAreCapped)
{
    TempDir dir;
    std::string name = dir.write("huge", "");
    // The cast comes before the shift because 6 << 30 does not fit an int. Extending the file this
    // way writes no 6 GiB of data.
    ASSERT_EQ(truncate(name.c_str(), (off_t)6 << 30), 0);
    FILESTATUS3 info;
    ASSERT_EQ(DosQueryPathInfo(name.c_str(), FIL_STANDARD, &info, sizeof info), (APIRET)NO_ERROR);
    // Keeping just the low 32 bits of 6 GiB would give 2 GiB, a believable but false size; the cap
    // gives the largest value instead.
    EXPECT_EQ(info.cbFile, 0xFFFFFFFFu);
}

} // namespace
