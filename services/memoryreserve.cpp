// Memory kept back for telling the user that memory ran out.
//
// Under a limit on the address space (ulimit -v) or on a machine out of
// memory, the comparison takes most of what there is, and the problem box
// that says so needs some as well: the toolkit builds a window, a layout
// and its text for it. So the window program reserves a block of address
// space at start-up, before anything large is taken, and gives it back
// whenever a problem box is to be shown, taking it again once the box is
// closed. The reserve is only address space (nothing is committed), so it
// costs no memory while nobody needs it.
//
// An allocation of the window program's own (operator new, which the
// toolkit uses too) that fails gives the reserve back and tries again;
// when there is none left, or the toolkit throws std::bad_alloc for memory
// it took from malloc, the program says "Can not allocate memory" on
// standard error and ends with status 2, as batch mode does, instead of
// aborting with an exception nobody can catch.
#include "services/memoryreserve.h"

#include <atomic>
#include <csignal>
#include <malloc.h>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/system/loadstring.h"
#include "resources/ids.h"

// Enough for a problem box and the Open Files dialog after it, with the
// toolkit's glyphs and the box's backing image.
#define RESERVE_BYTES ((size_t)16 << 20)

// The C library gives each thread that allocates an arena of its own, up to
// eight a processor, and reserves 64 MB of address space for each: on a
// machine of 16 processors the toolkit's drawing threads alone would so
// hold hundreds of megabytes of a limited address space that the
// comparison then cannot have. The window's threads allocate little; two
// arenas serve them.
#define MALLOC_ARENAS 2

static std::atomic<void *> reserve{nullptr};

BOOL takeMemoryReserve(void)
{
    if (reserve.load() != nullptr) return TRUE;
    void *block = mmap(nullptr, RESERVE_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) return FALSE;
    void *none = nullptr;
    if (!reserve.compare_exchange_strong(none, block)) munmap(block, RESERVE_BYTES);
    return TRUE;
}

// Under a limit on the address space, what the process holds against the
// limit: whether less than SHORT_HEADROOM is left. A probe alone can pass
// a moment after another thread's failure (the toolkit's threads allocate
// and give back while start-up fails), so the headroom decides as well.
#define SHORT_HEADROOM ((unsigned long long)64 << 20)

static bool nearAddressLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    // Read with a buffer on the stack: nothing here allocates.
    char text[64];
    int file = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (file < 0) return false;
    ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) return false;
    text[length] = '\0';
    unsigned long long pages = std::strtoull(text, nullptr, 10);
    unsigned long long held = pages * (unsigned long long)sysconf(_SC_PAGESIZE);
    return held + SHORT_HEADROOM > (unsigned long long)limit.rlim_cur;
}

BOOL memoryIsShort(void)
{
    if (nearAddressLimit()) return TRUE;
    void *probe = mmap(nullptr, RESERVE_BYTES, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (probe == MAP_FAILED) return TRUE;
    munmap(probe, RESERVE_BYTES);
    return FALSE;
}

void giveBackMemoryReserve(void)
{
    void *block = reserve.exchange(nullptr);
    if (block != nullptr) munmap(block, RESERVE_BYTES);
}

// Says "Can not allocate memory" on standard error and ends the program
// with status 2. Nothing here allocates.
[[noreturn]] static void endForMemory()
{
    CHAR text[200];
    WinLoadString(NULLHANDLE, NULLHANDLE, IDS_NO_MEMORY, sizeof text, text);
    static const char program[] = "velk: ";
    (void)!write(STDERR_FILENO, program, sizeof program - 1);
    size_t length = 0;
    while (text[length] != '\0') length++;
    text[length] = '\n';
    (void)!write(STDERR_FILENO, text, length + 1);
    _exit(2);
}

// operator new found no memory: the reserve goes back and new tries again;
// without one the program ends.
static void outOfMemory()
{
    void *block = reserve.exchange(nullptr);
    if (block == nullptr) endForMemory();
    munmap(block, RESERVE_BYTES);
}

// The toolkit reports memory it could not have by throwing std::bad_alloc
// (its own containers take memory from malloc, not from operator new), and
// nothing catches it: the program would abort. It ends as for a failed
// operator new instead; any other uncaught exception still aborts.
static void uncaught()
{
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc &) {
            endForMemory();
        } catch (...) {
        }
    }
    std::abort();
}

void limitMallocArenas(void)
{
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, MALLOC_ARENAS);
#endif
}

// Libraries under the toolkit (image decoders, font rasterisers) do not all
// check what malloc returns: out of memory, one of them can fault on the
// null it was given. A fault while the address space is all but used up is
// that, and ends as a failed operator new does; any other fault is a fault,
// and the default action runs when the faulting instruction is retried.
static void faulted(int signal)
{
    if (nearAddressLimit()) endForMemory();
    std::signal(signal, SIG_DFL);
}

void watchMemoryExhaustion(void)
{
    std::set_new_handler(outOfMemory);
    std::set_terminate(uncaught);
    std::signal(SIGSEGV, faulted);
}
