// Reading a text to its end, for sources whose size is not known before they
// are read, and keeping what a pipe or standard input delivered.
//
// The buffer grows by doubling while the source delivers. The line feeds are
// counted as they arrive, and the text with the table its lines will need is
// checked against the memory the process may use, so `yes | velk - b` stops
// with the memory message instead of reading on until the system gives out.
// A pipe is always read to its end, even when a newer request has come: what
// it delivered cannot be asked for again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/linetable.h"
#include "engine/load.h"
#include "engine/message.h"
#include "engine/source.h"
#include "engine/tablememory.h"
#include "platform/system/dos.h"
#include "platform/system/source.h"
#include "resources/ids.h"

// No limit of its own but what memory allows; tests lower it.
std::size_t sourceSizeLimit = SIZE_MAX / 4;

#define FIRST_CHUNK 65536u

// Kept texts of pipes and standard input: at most one for each side, and
// one spare so that File A and File B may trade places.
struct KeptText {
    CHAR *name; // as loaded (a full name, or "-")
    CHAR *text;
    std::size_t size;
};
static KeptText kept[3];

static KeptText *findKept(PCSZ name)
{
    for (KeptText &entry : kept)
        if (entry.name != nullptr && std::strcmp(entry.name, name) == 0) return &entry;
    return nullptr;
}

static void forget(KeptText *entry)
{
    std::free(entry->name);
    std::free(entry->text);
    *entry = KeptText{};
}

void keepSourcesOf(PCSZ nameA, PCSZ nameB)
{
    for (KeptText &entry : kept) {
        if (entry.name == nullptr) continue;
        bool wanted = (nameA != nullptr && std::strcmp(entry.name, nameA) == 0) ||
                      (nameB != nullptr && std::strcmp(entry.name, nameB) == 0);
        if (!wanted) forget(&entry);
    }
}

static BOOL keep(PCSZ name, CHAR *text, std::size_t size)
{
    for (KeptText &entry : kept) {
        if (entry.name != nullptr) continue;
        entry.name = strdup(name);
        if (entry.name == nullptr) return FALSE;
        entry.text = text;
        entry.size = size;
        return TRUE;
    }
    return FALSE;
}

// Reads `file` to its end into a new buffer (*text, *size). On failure the
// message is set and nothing is left allocated.
static BOOL readToEnd(HFILE file, PCSZ shown, CHAR **text, std::size_t *size)
{
    std::size_t capacity = 0, used = 0, feeds = 0;
    CHAR *buffer = nullptr;
    for (;;) {
        if (used == capacity) {
            if (capacity >= sourceSizeLimit) {
                // Full at the limit: one byte more means it is too large.
                CHAR probe;
                ULONG got = 0;
                if (DosRead(file, &probe, 1, &got) == NO_ERROR && got == 0) break;
                setMessage(IDS_FILE_TOO_LARGE, shown);
                std::free(buffer);
                return FALSE;
            }
            std::size_t grown = capacity == 0 ? FIRST_CHUNK : capacity * 2;
            if (grown < capacity || grown > sourceSizeLimit) grown = sourceSizeLimit;
            CHAR *larger = (CHAR *)std::realloc(buffer, grown);
            if (larger == nullptr) {
                setMessage(IDS_NO_MEMORY, nullptr);
                std::free(buffer);
                return FALSE;
            }
            buffer = larger;
            capacity = grown;
        }
        ULONG got = 0;
        std::size_t room = capacity - used;
        if (DosRead(file, buffer + used, room < (1u << 30) ? (ULONG)room : 1u << 30, &got) != NO_ERROR) {
            setMessageWithReason(IDS_READ_FAILED, shown, fileErrorReason());
            std::free(buffer);
            return FALSE;
        }
        if (got == 0) break;
        feeds += countLineFeeds(buffer + used, buffer + used + got);
        used += got;
        if (!memoryAllows(used, feeds)) { // this text and its lines could never be compared
            setMessage(IDS_NO_MEMORY, nullptr);
            std::free(buffer);
            return FALSE;
        }
    }
    *text = buffer;
    *size = used;
    return TRUE;
}

BOOL openTextSourceFor(PCSZ name, PCSZ shown, TextSource *source)
{
    *source = TextSource{};
    if (KeptText *entry = findKept(name)) {
        source->text = entry->text != nullptr ? entry->text : "";
        source->size = entry->size;
        return TRUE;
    }
    HFILE file = 0;
    ULONG kind = SOURCE_SIZED;
    std::size_t size = 0;
    if (openTextSource(name, &file, &kind, &size) != NO_ERROR) {
        setMessageWithReason(IDS_OPEN_FAILED, shown, fileErrorReason());
        return FALSE;
    }
    if (kind == SOURCE_SIZED) {
        if (size > sourceSizeLimit) {
            setMessage(IDS_FILE_TOO_LARGE, shown);
            DosClose(file);
            return FALSE;
        }
        source->file = file;
        source->size = size;
        return TRUE;
    }
    CHAR *text = nullptr;
    BOOL read = readToEnd(file, shown, &text, &size);
    DosClose(file);
    if (!read) return FALSE;
    if (kind == SOURCE_STREAM && !keep(name, text, size)) {
        setMessage(IDS_NO_MEMORY, nullptr);
        std::free(text);
        return FALSE;
    }
    if (kind != SOURCE_STREAM) source->owned = text;
    source->text = text != nullptr ? text : "";
    source->size = size;
    return TRUE;
}

void closeTextSource(TextSource *source)
{
    if (source->file != 0) DosClose(source->file);
    std::free(source->owned);
    *source = TextSource{};
}
