// System values.
#include <climits>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/system/dos.h"

// Fills the caller's buffer with one ULONG for each index from first to last. DosQuerySysInfo
// checks the range and the buffer size before anything is written, then lets valueOf choose a
// constant, the processor count or the memory size for each index. Nothing is cached, so a later
// call sees changed limits.
static ULONG processors()
{
    // The affinity mask counts the processors this thread may run on: bound to 2 of 8, it gives 2.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return (ULONG)CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? (ULONG)online : 1;
}

static ULONG memoryMegabytes()
{
    long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
    unsigned long long bytes =
        pages > 0 && pageSize > 0 ? (unsigned long long)pages * (unsigned long long)pageSize : 1ull << 32;
    struct rlimit limit;
    // An address-space limit below the physical memory wins: 16 GB installed with a 2 GB limit
    // gives 2048.
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < bytes)
        bytes = limit.rlim_cur;
    unsigned long long megabytes = bytes >> 20;
    return megabytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (ULONG)megabytes;
}

static ULONG valueOf(ULONG index)
{
    switch (index) {
    case QSV_MAX_PATH_LENGTH: return (ULONG)PATH_MAX;
    case QSV_PAGE_SIZE: return (ULONG)PAG_PAGESIZE;
    case QSV_PROCESSORS: return processors();
    default: return memoryMegabytes();
    }
}

APIRET DosQuerySysInfo(ULONG first, ULONG last, PVOID buffer, ULONG size)
{
    if (buffer == nullptr || first == 0 || last < first || last > QSV_MEMORY_MB)
        return ERROR_INVALID_PARAMETER;
    if (size < (last - first + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    ULONG *values = (ULONG *)buffer;
    for (ULONG index = first; index <= last; index++) *values++ = valueOf(index);
    return NO_ERROR;
}
