// Loading File A and File B into one text block: File A's bytes, an end
// byte 0x1A unless File A already ends with one, File B's bytes, and again
// an end byte. A regular file of known size is read with one request; a
// pipe, standard input or a file of unknown size was read to its end first
// (engine/source.cpp) and is copied. Lines are later addressed where they
// lie, never copied. An empty file is a file without lines. Where each text
// ends is kept as the address of its end byte, so a 0x1A inside a file stays
// an ordinary character of its line.
//
// Where asked (batch mode: one run, no pasting) and the texts are large,
// regular files are mapped instead, in a region of their own: File A's text
// from its start, File B's from the first page boundary after File A's end
// byte (the bytes between are zeros that no line covers). The text is then
// the file cache's pages: no copy, and none of the fresh pages a read into
// new memory takes, which the system must clear and, after another
// process has used and freed much memory, often compact first (the run's
// time varied from 1 to 3.8 times at 10 million lines; mapped, within 1.5).
// Texts of a few hundred kilobytes and more are read: into pages that are
// kept, or huge ones, reading costs less than setting up the mapping's
// page-table entries. Below that (mapTextsBelowBytes) a read takes fresh
// 4 KB pages, each a fault and a clear, which cost more than mapping the
// file cache's pages, so batch mode maps those too. A mapped
// file that shrinks before the run's output is written reads as zeros past
// its new end, and the run or the output says that the file changed while
// it was being read (loadedTextsIntact).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/message.h"
#include "engine/source.h"
#include "engine/tablememory.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "platform/system/filemap.h"
#include "platform/system/source.h"
#include "resources/ids.h"

// Reads `size` bytes, in requests of at most 1 GB; FALSE when fewer came.
static BOOL readAll(HFILE file, PCHAR destination, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        std::size_t left = size - done;
        ULONG asked = left < ((std::size_t)1 << 30) ? (ULONG)left : 1u << 30, actual = 0;
        if (DosRead(file, destination + done, asked, &actual) != NO_ERROR || actual != asked) return FALSE;
        done += actual;
    }
    return TRUE;
}

BOOL readFileText(HFILE file, PCHAR destination, std::size_t *size)
{
    if (*size == 0) { // nothing to read, and no last byte to look at
        DosClose(file);
        return FALSE;
    }
    BOOL read = readAll(file, destination, *size);
    DosClose(file);
    // A file that shrank since its size was asked for delivers less: the
    // bytes that were not read must never be split and hashed.
    if (!read) return FALSE;
    if ((UCHAR)destination[*size - 1] != END_OF_TEXT) {
        destination[*size] = END_OF_TEXT;
        *size += 1;
    }
    return TRUE;
}

// Puts one file's text at `destination`: reads a file of known size there,
// or copies what was read to its end before. *size may grow by the end byte.
static BOOL placeText(TextSource *source, PCHAR destination, std::size_t *size)
{
    if (source->text == nullptr) {
        HFILE file = source->file;
        source->file = 0; // readFileText closes it
        return readFileText(file, destination, size);
    }
    if (*size > 0) std::memcpy(destination, source->text, *size);
    if (*size == 0 || (UCHAR)destination[*size - 1] != END_OF_TEXT) {
        destination[*size] = END_OF_TEXT;
        *size += 1;
    }
    return TRUE;
}

// The read failed: the message names the file, with the system's reason
// when it gave one. A read that delivered less than the `asked` bytes
// without a reason means the file shrank since its size was taken, unless
// it still reports that size (a system file that gives its size as a page
// and delivers a few bytes).
static void readFailed(PCSZ name, PCSZ shown, ULONG asked)
{
    PCSZ reason = fileErrorReason();
    FILESTATUS3 now;
    if (reason != nullptr)
        setMessageWithReason(IDS_READ_FAILED, shown, reason);
    else if (DosQueryPathInfo(name, FIL_STANDARD, &now, sizeof now) == NO_ERROR && now.cbFile == asked)
        setMessage(IDS_READ_FAILED, shown);
    else
        setMessage(IDS_FILE_CHANGED, shown);
}

bool endByteInFile[2];

std::size_t mapTextsFromBytes = SIZE_MAX;
std::size_t mapTextsBelowBytes = 0;

// The region of the mapped texts, and the names the messages show.
static PVOID mappedRegion;
static std::size_t mappedBytes;
static CHAR mappedShown[2][MESSAGE_SIZE];

void releaseLoadedText()
{
    releaseTextRegion(mappedRegion, mappedBytes);
    mappedRegion = nullptr;
    mappedBytes = 0;
}

BOOL loadedTextsIntact()
{
    if (mappedRegion == nullptr) return TRUE;
    for (int which = 0; which < 2; which++)
        if (mappedFileChanged(which)) {
            setMessage(IDS_FILE_CHANGED, mappedShown[which]);
            return FALSE;
        }
    return TRUE;
}

static std::size_t pagesOf(std::size_t bytes)
{
    return (bytes + LINE_PAGE - 1) / LINE_PAGE * LINE_PAGE;
}

// Puts one file's text at `destination`, a page boundary of the mapped
// region: maps a file of known size there (reads it, where it cannot be
// mapped), or copies what was read to its end before. *size may grow by the
// end byte. FALSE with the message set.
static BOOL placeMapped(TextSource *source, PCHAR destination, std::size_t *size, int which, PCSZ name,
                        PCSZ shown)
{
    if (source->text != nullptr) return placeText(source, destination, size);
    HFILE file = source->file;
    source->file = 0;
    std::size_t asked = *size;
    if (!mapFileInto(file, destination, asked, which)) {
        // Read instead (a file shorter than its size said fails there too).
        if (readFileText(file, destination, size)) return TRUE; // closed it
        readFailed(name, shown, (ULONG)asked);
        return FALSE;
    }
    DosClose(file);
    UCHAR last = (UCHAR)destination[asked - 1];
    if (mappedFileChanged(which)) {
        setMessage(IDS_FILE_CHANGED, shown);
        return FALSE;
    }
    if (last != END_OF_TEXT) {
        destination[asked] = END_OF_TEXT;
        *size = asked + 1;
    }
    return TRUE;
}

// Both texts in a mapped region (see the opening comment).
static BOOL mapTexts(TextSource *a, TextSource *b, PCSZ nameA, PCSZ shownA, PCSZ nameB, PCSZ shownB,
                     BOOL *abandoned)
{
    std::size_t sizeA = a->size, sizeB = b->size;
    std::size_t offsetB = pagesOf(sizeA + 1), bytes = offsetB + pagesOf(sizeB + 1);
    mappedRegion = takeTextRegion(bytes);
    if (mappedRegion == nullptr) {
        setMessage(IDS_NO_MEMORY, nullptr);
        return FALSE;
    }
    mappedBytes = bytes;
    std::snprintf(mappedShown[0], MESSAGE_SIZE, "%s", shownA);
    std::snprintf(mappedShown[1], MESSAGE_SIZE, "%s", shownB);
    fileText = (PCHAR)mappedRegion;
    textSize = sizeA + sizeB;
    if (!placeMapped(a, fileText, &sizeA, 0, nameA, shownA)) return FALSE;
    if (newerRequest()) {
        *abandoned = TRUE;
        return FALSE;
    }
    fileTextEndA = fileText + sizeA - 1;
    endByteInFile[0] = sizeA == a->size;
    fileTextB = fileText + offsetB;
    if (!placeMapped(b, fileTextB, &sizeB, 1, nameB, shownB)) return FALSE;
    fileTextEndB = fileTextB + sizeB - 1;
    endByteInFile[1] = sizeB == b->size;
    textUsed = (std::size_t)(fileTextEndB + 1 - fileText);
    if (newerRequest()) {
        *abandoned = TRUE;
        return FALSE;
    }
    return TRUE;
}

BOOL loadFiles(PCSZ nameA, PCSZ nameB, BOOL *abandoned)
{
    TextSource a, b;
    // Messages name the real files, with their labels beside them.
    CHAR labelledA[MESSAGE_SIZE], labelledB[MESSAGE_SIZE];
    PCSZ shownA = labelledFileName(0, nameA, labelledA, sizeof labelledA);
    PCSZ shownB = labelledFileName(1, nameB, labelledB, sizeof labelledB);
    *abandoned = FALSE;
    keepSourcesOf(nameA, nameB);
    if (!openTextSourceFor(nameA, shownA, &a)) return FALSE;
    if (!openTextSourceFor(nameB, shownB, &b)) {
        closeTextSource(&a);
        return FALSE;
    }
    std::size_t sizeA = a.size, sizeB = b.size;
    BOOL loaded = FALSE;
    if (sizeA + sizeB > sourceSizeLimit) {        // each fits, so the sum cannot wrap
        setMessage(IDS_FILES_TOO_LARGE, nullptr); // neither alone is to blame
    } else if (!memoryAllows(sizeA + sizeB, 0)) {
        setMessage(IDS_NO_MEMORY, nullptr);
    } else if ((sizeA + sizeB >= mapTextsFromBytes || sizeA + sizeB < mapTextsBelowBytes) &&
               (a.text == nullptr || b.text == nullptr)) {
        loaded = mapTexts(&a, &b, nameA, shownA, nameB, shownB, abandoned);
    } else if ((fileText = (PCHAR)takeText(sizeA + sizeB + 2)) != nullptr) {
        textSize = sizeA + sizeB;
        if (!placeText(&a, fileText, &sizeA)) {
            readFailed(nameA, shownA, a.size);
        } else if (newerRequest()) {
            *abandoned = TRUE;
        } else {
            endByteInFile[0] = sizeA == a.size;
            fileTextEndA = fileText + sizeA - 1;
            fileTextB = fileText + sizeA;
            if (!placeText(&b, fileTextB, &sizeB)) {
                readFailed(nameB, shownB, b.size);
            } else {
                endByteInFile[1] = sizeB == b.size;
                fileTextEndB = fileTextB + sizeB - 1;
                textUsed = (std::size_t)(fileTextEndB + 1 - fileText);
                if (newerRequest())
                    *abandoned = TRUE;
                else
                    loaded = TRUE;
            }
        }
    }
    closeTextSource(&a);
    closeTextSource(&b);
    return loaded;
}
