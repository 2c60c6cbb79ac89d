// Files' texts mapped into memory, and the pages a shrinking file takes
// away replaced by zeros.
//
// A file is mapped read-only and its pages are made present at once
// (MAP_POPULATE): they are the file cache's own, so this costs neither a
// copy nor cleared pages, only the page-table entries. (A writable private
// mapping would be made present by copying every page.) The region around
// the files stays ordinary memory: the bytes after a file's text (its end
// byte) are written there, or in the file's last page, which alone is made
// writable and so becomes a private copy.
//
// When a mapped file shrinks, its pages past the new end are gone and a
// read of one raises SIGBUS (the bytes of its new last page past the end
// read as zeros without one). The handler looks whether the address lies in
// a mapped file; if so it puts a page of zeros in its place, marks the file
// as shrunk and returns, so the read is done again and finds zeros. Any
// other SIGBUS is handed to the disposition there was before. Whether a
// file changed is then told by that mark and by its size and times, looked
// at through a descriptor kept for the purpose.
#include "platform/system/filemap.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#define PAGE ((std::uintptr_t)4096)

struct MappedFile {
    std::atomic<std::uintptr_t> first, last; // its pages; first == last when none
    std::atomic<bool> shrank;
    int descriptor;     // a descriptor of its own, -1 when none
    struct stat status; // as it was mapped
};
static MappedFile mappedFiles[2] = {{{0}, {0}, {false}, -1, {}}, {{0}, {0}, {false}, -1, {}}};
static struct sigaction previousBusAction;
static std::atomic<bool> handlerInstalled;

static void pageVanished(int signal, siginfo_t *info, void *context)
{
    std::uintptr_t address = (std::uintptr_t)info->si_addr;
    for (MappedFile &file : mappedFiles) {
        if (address < file.first.load() || address >= file.last.load()) continue;
        void *page = (void *)(address / PAGE * PAGE);
        if (mmap(page, PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            break;
        file.shrank.store(true);
        return;
    }
    // Not ours: as it would have been without this handler.
    if ((previousBusAction.sa_flags & SA_SIGINFO) != 0 && previousBusAction.sa_sigaction != nullptr) {
        previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN &&
        previousBusAction.sa_handler != nullptr) {
        previousBusAction.sa_handler(signal);
        return;
    }
    std::signal(SIGBUS, SIG_DFL); // the fault comes again on return, and ends the process
}

// Forgets a mapped file: its pages and its descriptor.
static void forget(MappedFile *file)
{
    file->last.store(file->first.load());
    file->shrank.store(false);
    if (file->descriptor >= 0) close(file->descriptor);
    file->descriptor = -1;
}

static bool installHandler()
{
    if (handlerInstalled.load()) return true;
    struct sigaction action = {};
    action.sa_sigaction = pageVanished;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGBUS, &action, &previousBusAction) != 0) return false;
    handlerInstalled.store(true);
    return true;
}

PVOID takeTextRegion(std::size_t bytes)
{
    if (bytes == 0) return nullptr;
    void *region =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return region == MAP_FAILED ? nullptr : region;
}

BOOL mapFileInto(HFILE file, PVOID address, std::size_t size, int which)
{
    if (file == 0 || which < 0 || which > 1 || size == 0 || (std::uintptr_t)address % PAGE != 0) return FALSE;
    if (!installHandler()) return FALSE;
    int descriptor = (int)(file - 1); // as the file calls number their handles
    std::uintptr_t first = (std::uintptr_t)address;
    std::uintptr_t last = (first + size + PAGE - 1) / PAGE * PAGE;
    MappedFile &mapped = mappedFiles[which];
    forget(&mapped);
    // A descriptor of its own, so that the file's size and times can be
    // looked at again when its text has been used.
    mapped.descriptor = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (mapped.descriptor < 0 || fstat(mapped.descriptor, &mapped.status) != 0 ||
        (std::size_t)mapped.status.st_size < size) {
        forget(&mapped);
        return FALSE;
    }
    mapped.shrank.store(false);
    mapped.first.store(first);
    mapped.last.store(last);
    void *at = mmap(address, size, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_POPULATE, descriptor, 0);
    if (at == MAP_FAILED) {
        forget(&mapped);
        // MAP_FIXED may have replaced the region's pages before it failed.
        mmap(address, last - first, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        return FALSE;
    }
    // The bytes after the text in its last page take the end byte.
    if (size % PAGE != 0) mprotect((void *)(last - PAGE), PAGE, PROT_READ | PROT_WRITE);
    return TRUE;
}

void releaseTextRegion(PVOID address, std::size_t bytes)
{
    if (address == nullptr) return;
    std::uintptr_t first = (std::uintptr_t)address, last = first + bytes;
    for (MappedFile &file : mappedFiles)
        if (file.first.load() >= first && file.first.load() < last) forget(&file);
    munmap(address, bytes);
}

static bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

BOOL mappedFileChanged(int which)
{
    if (which < 0 || which > 1) return FALSE;
    MappedFile &file = mappedFiles[which];
    if (file.descriptor < 0) return FALSE;
    if (file.shrank.load()) return TRUE;
    // Shorter (the bytes of its last page past the new end read as zeros
    // without a fault), or written since it was mapped.
    struct stat now;
    if (fstat(file.descriptor, &now) != 0) return TRUE;
    return now.st_size < file.status.st_size || !sameTime(now.st_mtim, file.status.st_mtim) ||
           !sameTime(now.st_ctim, file.status.st_ctim);
}
