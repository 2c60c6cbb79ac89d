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

BOOL readFileText(HFILE file, PCHAR destination, ULONG *size)
{
    if (*size == 0) { // nothing to read, and no last byte to look at
        DosClose(file);
        return FALSE;
    }
    ULONG actual = 0;
    APIRET result = DosRead(file, destination, *size, &actual);
    DosClose(file);
    // A file that shrank since its size was asked for delivers less: the
    // bytes that were not read must never be split and hashed.
    if (result != NO_ERROR || actual != *size) return FALSE;
    if ((UCHAR)destination[*size - 1] != END_OF_TEXT) {
        destination[*size] = END_OF_TEXT;
        *size += 1;
    }
    return TRUE;
}

// Puts one file's text at `destination`: reads a file of known size there,
// or copies what was read to its end before. *size may grow by the end byte.
static BOOL placeText(TextSource *source, PCHAR destination, ULONG *size)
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
// when it gave one (a file that delivered less than its size has none).
static void readFailed(PCSZ shown)
{
    setMessageWithReason(IDS_READ_FAILED, shown, fileErrorReason());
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
    ULONG sizeA = a.size, sizeB = b.size;
    BOOL loaded = FALSE;
    if (sizeA + sizeB > sourceSizeLimit) { // each fits, so the sum cannot wrap
        setMessage(IDS_FILE_TOO_LARGE, shownB);
    } else if ((fileText = (PCHAR)takeText(sizeA + sizeB + 2)) != nullptr) {
        textSize = (LONG)(sizeA + sizeB);
        if (!placeText(&a, fileText, &sizeA)) {
            readFailed(shownA);
        } else if (newerRequest()) {
            *abandoned = TRUE;
        } else {
            fileTextEndA = fileText + sizeA - 1;
            fileTextB = fileText + sizeA;
            if (!placeText(&b, fileTextB, &sizeB)) {
                readFailed(shownB);
            } else {
                fileTextEndB = fileTextB + sizeB - 1;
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
