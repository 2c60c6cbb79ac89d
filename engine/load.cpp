// Loading File A and File B into one text block: File A's bytes, an end
// byte 0x1A unless File A already ends with one, File B's bytes, and again
// an end byte. A regular file of known size is read with one request; a
// pipe, standard input or a file of unknown size was read to its end first
// (engine/source.cpp) and is copied. Lines are later addressed where they
// lie, never copied. An empty file is a file without lines. Where each text
// ends is kept as the address of its end byte, so a 0x1A inside a file stays
// an ordinary character of its line.
#include <cstring>

#include "engine/label.h"
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/message.h"
#include "engine/source.h"
#include "engine/tablememory.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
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
