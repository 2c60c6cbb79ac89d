// System values.
#include <climits>

#include "platform/system/dos.h"

APIRET DosQuerySysInfo(ULONG first, ULONG last, PVOID buffer, ULONG size)
{
    if (buffer == nullptr || first == 0 || last < first || last > QSV_PAGE_SIZE)
        return ERROR_INVALID_PARAMETER;
    if (size < (last - first + 1) * sizeof(ULONG)) return ERROR_BUFFER_OVERFLOW;
    ULONG *values = (ULONG *)buffer;
    for (ULONG index = first; index <= last; index++)
        *values++ = index == QSV_MAX_PATH_LENGTH ? (ULONG)PATH_MAX : (ULONG)PAG_PAGESIZE;
    return NO_ERROR;
}
