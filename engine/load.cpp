// Loading File A and File B into one text block: File A's bytes, an end
// byte 0x1A unless File A already ends with one, File B's bytes, and again
// an end byte. Each file is read with one request; lines are later
// addressed where they lie, never copied. Where each text ends is kept as
// the address of its end byte, so a 0x1A inside a file stays an ordinary
// character of its line.
#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/message.h"
#include "engine/tablememory.h"
#include "engine/worker.h"
#include "platform/system/dos.h"
#include "resources/ids.h"

// Both sizes and their sum with the two end bytes must fit textSize.
#define MAX_TEXT_SIZE 0x7FFFFFFDu

BOOL openAndSize(PCSZ name, HFILE *file, ULONG *size)
{
    ULONG action = 0;
    *file = 0;
    *size = 0;
    if (DosOpen(name, file, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS | OPEN_ACTION_FAIL_IF_NEW,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr) != NO_ERROR) {
        *file = 0;
        setMessage(IDS_OPEN_FAILED, name);
        return FALSE;
    }
    FILESTATUS3 info;
    if (DosQueryFileInfo(*file, FIL_STANDARD, &info, sizeof info) != NO_ERROR) {
        setMessage(IDS_INFO_FAILED, name);
    } else if (info.cbFile == 0) {
        setMessage(IDS_ZERO_LENGTH, name);
    } else if (info.cbFile > MAX_TEXT_SIZE) {
        setMessage(IDS_FILE_TOO_LARGE, name);
    } else {
        *size = info.cbFile;
        return TRUE;
    }
    DosClose(*file);
    *file = 0;
    return FALSE;
}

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

BOOL loadFiles(PCSZ nameA, PCSZ nameB, BOOL *abandoned)
{
    HFILE fileA, fileB;
    ULONG sizeA, sizeB;
    *abandoned = FALSE;
    if (!openAndSize(nameA, &fileA, &sizeA)) return FALSE;
    if (!openAndSize(nameB, &fileB, &sizeB)) {
        DosClose(fileA);
        return FALSE;
    }
    if (sizeA + sizeB > MAX_TEXT_SIZE) { // each fits, so the sum cannot wrap
        setMessage(IDS_FILE_TOO_LARGE, nameB);
        DosClose(fileA);
        DosClose(fileB);
        return FALSE;
    }
    textSize = (LONG)(sizeA + sizeB);
    fileText = (PCHAR)takeText(sizeA + sizeB + 2);
    if (fileText == nullptr) {
        DosClose(fileA);
        DosClose(fileB);
        return FALSE;
    }
    if (!readFileText(fileA, fileText, &sizeA)) {
        setMessage(IDS_READ_FAILED, nullptr);
        DosClose(fileB);
        return FALSE;
    }
    if (newerRequest()) {
        DosClose(fileB);
        *abandoned = TRUE;
        return FALSE;
    }
    fileTextEndA = fileText + sizeA - 1;
    fileTextB = fileText + sizeA;
    if (!readFileText(fileB, fileTextB, &sizeB)) {
        setMessage(IDS_READ_FAILED, nullptr);
        return FALSE;
    }
    fileTextEndB = fileTextB + sizeB - 1;
    if (newerRequest()) {
        *abandoned = TRUE;
        return FALSE;
    }
    return TRUE;
}
