// Reading a text to its end, for sources whose size is not known before they
// are read, and keeping what a pipe or standard input delivered.
//
// The buffer grows by doubling while the source delivers. The size limit is
// checked before each growth and the line feeds are counted as they arrive,
// so `yes | velk - b` stops at the line limit instead of filling memory.
// A pipe is always read to its end, even when a newer request has come: what
// it delivered cannot be asked for again.
#include <cstdlib>
#include <cstring>

#include "engine/linetable.h"
#include "engine/message.h"
#include "engine/source.h"
#include "platform/system/dos.h"
#include "platform/system/source.h"
#include "resources/ids.h"

// Both sizes and their sum with the two end bytes must fit textSize.
ULONG sourceSizeLimit = 0x7FFFFFFDu;

#define FIRST_CHUNK 65536u

// Kept texts of pipes and standard input: at most one for each side, and
// one spare so that File A and File B may trade places.
struct KeptText {
    CHAR *name; // as loaded (a full name, or "-")
    CHAR *text;
    ULONG size;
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

static BOOL keep(PCSZ name, CHAR *text, ULONG size)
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

static ULONG countLineFeeds(const CHAR *bytes, ULONG count)
{
    ULONG feeds = 0;
    const CHAR *end = bytes + count;
    for (const CHAR *p = bytes; (p = (const CHAR *)std::memchr(p, LINE_FEED, (size_t)(end - p))) != nullptr;
         p++)
        feeds++;
    return feeds;
}

// Reads `file` to its end into a new buffer (*text, *size). On failure the
// message is set and nothing is left allocated.
static BOOL readToEnd(HFILE file, PCSZ shown, CHAR **text, ULONG *size)
{
    ULONG capacity = 0, used = 0, feeds = 0;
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
            ULONG grown = capacity == 0 ? FIRST_CHUNK : capacity * 2;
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
        if (DosRead(file, buffer + used, capacity - used, &got) != NO_ERROR) {
            setMessageWithReason(IDS_READ_FAILED, shown, fileErrorReason());
            std::free(buffer);
            return FALSE;
        }
        if (got == 0) break;
        feeds += countLineFeeds(buffer + used, got);
        used += got;
        if (feeds > MAX_TOTAL_LINES) { // 65536 lines at least: they can never fit
            setMessage(IDS_TOO_MANY_LINES, nullptr);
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
    ULONG kind = SOURCE_SIZED, size = 0;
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
