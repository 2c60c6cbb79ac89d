// The system half of Velk's platform layer: files, directory searches, full
// names, memory blocks and sub-allocation pools, event semaphores, threads
// and system values, under the Control Program names the rest of Velk uses.
// Written over POSIX and the C++ standard library; no Qt.
//
// Conventions of this layer on Linux:
// - '/' separates directories; a full name is absolute and starts with '/'.
// - there are no drive letters: the current disk is 0 and the drive map 0.
// - a file opened for reading holds a shared advisory lock (flock); a file
//   opened for writing with OPEN_SHARE_DENYWRITE holds an exclusive one.
//   Only regular files are ever opened, so a FIFO or a device never blocks.
// - names beginning with '.' are hidden from directory searches, except "..".
// - every function returns NO_ERROR or one of the ERROR_ values below.
#pragma once

#include "platform/base.h"

typedef PVOID *PPVOID;

// ---------------------------------------------------------------- results
#define ERROR_FILE_NOT_FOUND      2
#define ERROR_PATH_NOT_FOUND      3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED       5
#define ERROR_INVALID_HANDLE      6
#define ERROR_NOT_ENOUGH_MEMORY   8
#define ERROR_NO_MORE_FILES       18
#define ERROR_WRITE_FAULT         29
#define ERROR_READ_FAULT          30
#define ERROR_SHARING_VIOLATION   32
#define ERROR_FILE_EXISTS         80
#define ERROR_INVALID_PARAMETER   87
#define ERROR_OPEN_FAILED         110
#define ERROR_BUFFER_OVERFLOW     111
#define ERROR_INVALID_NAME        123
#define ERROR_INVALID_LEVEL       124
#define ERROR_NOT_REGULAR_FILE    150 // a directory, FIFO, device or socket
#define ERROR_FILE_TOO_LARGE      151
#define ERROR_NOT_SUPPORTED       152
#define ERROR_INVALID_ADDRESS     487
#define ERROR_TIMEOUT             640
#define ERROR_INTERRUPT           95
#define ERROR_ALREADY_POSTED      299
#define ERROR_ALREADY_RESET       300
#define ERROR_TOO_MANY_POSTS      298
#define ERROR_DOSSUB_NOMEM        310
#define ERROR_DOSSUB_OVERLAP      311
#define ERROR_DOSSUB_BADSIZE      312
#define ERROR_DOSSUB_BADADDR      313

// ---------------------------------------------------------------- files
// File attributes (FILESTATUS3.attrFile, FILEFINDBUF3.attrFile, searches).
#define FILE_NORMAL    0x0000
#define FILE_READONLY  0x0001
#define FILE_HIDDEN    0x0002 // a name beginning with '.'
#define FILE_SYSTEM    0x0004 // not a regular file and not a directory
#define FILE_DIRECTORY 0x0010
#define FILE_ARCHIVED  0x0020

// DosOpen openFlags: what to do when the file exists (low nibble) and when
// it does not (high nibble).
#define OPEN_ACTION_FAIL_IF_EXISTS    0x0000
#define OPEN_ACTION_OPEN_IF_EXISTS    0x0001
#define OPEN_ACTION_REPLACE_IF_EXISTS 0x0002
#define OPEN_ACTION_FAIL_IF_NEW       0x0000
#define OPEN_ACTION_CREATE_IF_NEW     0x0010

// DosOpen openMode: access, sharing and flags.
#define OPEN_ACCESS_READONLY     0x0000
#define OPEN_ACCESS_WRITEONLY    0x0001
#define OPEN_ACCESS_READWRITE    0x0002
#define OPEN_SHARE_DENYREADWRITE 0x0010
#define OPEN_SHARE_DENYWRITE     0x0020
#define OPEN_SHARE_DENYREAD      0x0030
#define OPEN_SHARE_DENYNONE      0x0040
#define OPEN_FLAGS_SEQUENTIAL    0x0100
#define OPEN_FLAGS_NOINHERIT     0x0080
#define OPEN_FLAGS_WRITE_THROUGH 0x4000

// DosOpen *action on success.
#define FILE_EXISTED   1
#define FILE_CREATED   2
#define FILE_TRUNCATED 3

// Information levels.
#define FIL_STANDARD      1 // FILESTATUS3 / FILEFINDBUF3
#define FIL_QUERYFULLNAME 5 // DosQueryPathInfo: the full name as text

// A date and a time in the packed form of file information records.
typedef struct {
    USHORT day : 5;   // 1..31
    USHORT month : 4; // 1..12
    USHORT year : 7;  // years since 1980
} FDATE;
typedef struct {
    USHORT twosecs : 5; // seconds / 2
    USHORT minutes : 6;
    USHORT hours : 5;
} FTIME;

// Standard file information: 24 bytes.
typedef struct {
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;      // size in bytes; 0xFFFFFFFF for 4 GiB and more
    ULONG cbFileAlloc; // bytes allocated, likewise capped
    ULONG attrFile;    // FILE_ attributes
} FILESTATUS3;
typedef FILESTATUS3 *PFILESTATUS3;

#define CCHMAXPATHCOMP 256 // longest name of one directory entry, with NUL

// One entry of a directory search.
typedef struct {
    ULONG oNextEntryOffset; // bytes to the next entry in the buffer, 0 at the last
    FDATE fdateCreation;
    FTIME ftimeCreation;
    FDATE fdateLastAccess;
    FTIME ftimeLastAccess;
    FDATE fdateLastWrite;
    FTIME ftimeLastWrite;
    ULONG cbFile;
    ULONG cbFileAlloc;
    ULONG attrFile;
    UCHAR cchName; // length of achName without its NUL
    CHAR achName[CCHMAXPATHCOMP];
} FILEFINDBUF3;
typedef FILEFINDBUF3 *PFILEFINDBUF3;

#define HDIR_CREATE ((HDIR)-1) // DosFindFirst: make a new search handle

// Opens `name`. Only regular files are opened (ERROR_NOT_REGULAR_FILE for
// anything else, checked without blocking); reading takes a shared flock,
// OPEN_SHARE_DENYWRITE with write access an exclusive one, and a lock held
// by someone else gives ERROR_SHARING_VIOLATION. REPLACE_IF_EXISTS empties
// the file only once the lock is held. `initialSize`, `attribute` and `eaop`
// are accepted for the callers' sake: new files get mode 0666 less umask.
APIRET DosOpen(PCSZ name, PHFILE file, PULONG action, ULONG initialSize, ULONG attribute, ULONG openFlags,
               ULONG openMode, PVOID eaop);
// Reads up to `count` bytes; *actual is what was read (less only at the end
// of the file). Interrupted and short reads are continued.
APIRET DosRead(HFILE file, PVOID buffer, ULONG count, PULONG actual);
// Writes `count` bytes; *actual is what was written. Short writes are
// continued; a write that stops early returns ERROR_WRITE_FAULT.
APIRET DosWrite(HFILE file, const void *buffer, ULONG count, PULONG actual);
// Closes the file (and so drops its lock). A file open for writing is
// flushed to the device first, so that a failure to store it is returned.
APIRET DosClose(HFILE file);
// FIL_STANDARD into a FILESTATUS3 of `size` >= 24 bytes.
APIRET DosQueryFileInfo(HFILE file, ULONG level, PVOID info, ULONG size);
// FIL_STANDARD: information on an existing name (links are followed).
// FIL_QUERYFULLNAME: writes the full name of `name` into `info` (`size`
// bytes with the NUL): absolute against the current directory, "." and ".."
// resolved lexically, repeated and trailing '/' removed (the root stays "/").
// Succeeds for names that do not exist; an empty name is ERROR_INVALID_NAME
// and a result that does not fit ERROR_BUFFER_OVERFLOW.
APIRET DosQueryPathInfo(PCSZ name, ULONG level, PVOID info, ULONG size);

// Directory searches. `pattern` is a directory part (up to the last '/') and
// a name pattern with '*' and '?'. Directories are found only when
// `attribute` holds FILE_DIRECTORY, names beginning with '.' only with
// FILE_HIDDEN, except ".." which is always found below the root. *count in:
// entries wanted (at least 1), out: entries stored. ERROR_NO_MORE_FILES when
// nothing (more) matches; the handle must still be closed.
APIRET DosFindFirst(PCSZ pattern, PHDIR dir, ULONG attribute, PVOID buffer, ULONG size, PULONG count,
                    ULONG level);
APIRET DosFindNext(HDIR dir, PVOID buffer, ULONG size, PULONG count);
APIRET DosFindClose(HDIR dir);

// There are no drives: *disk is 0 and *driveMap 0.
APIRET DosQueryCurrentDisk(PULONG disk, PULONG driveMap);
// The current directory without its leading '/' (empty for the root), as
// the directory part of a full name. `disk` is ignored. *size in: the
// buffer's size, out on ERROR_BUFFER_OVERFLOW: the size needed.
APIRET DosQueryCurrentDir(ULONG disk, PSZ buffer, PULONG size);

// ---------------------------------------------------------------- memory
#define PAG_READ     0x0001
#define PAG_WRITE    0x0002
#define PAG_EXECUTE  0x0004
#define PAG_COMMIT   0x0010
#define PAG_DECOMMIT 0x0020
#define PAG_DEFAULT  0x0400
#define OBJ_GIVEABLE 0x0200
#define PAG_PAGESIZE 4096
// Velk's own: the block starts on a 2 MB boundary, is reserved in whole 2 MB
// units, and the system is asked to back it with 2 MB pages (Linux
// transparent huge pages; where they are off, 4 KB pages). A commit of
// 256 KB or more in it commits the whole units it touches, so that they can
// have 2 MB pages; a smaller one commits only its pages.
#define PAG_LARGE    0x00100000
// Velk's own, with PAG_COMMIT in DosSetMem: the caller is about to write the
// whole range (a file read into it, a table filled), so the pages are made
// present at once rather than one fault at a time.
#define PAG_PREFAULT 0x00200000

// Reserves `size` bytes (rounded up to whole pages, page aligned, never
// moving). With PAG_COMMIT the pages are committed (readable, writable and
// zero); otherwise they are inaccessible until DosSetMem commits them.
// A size of 0 is ERROR_INVALID_PARAMETER.
APIRET DosAllocMem(PPVOID base, std::size_t size, ULONG flags);
// Commits (PAG_COMMIT with PAG_READ/PAG_WRITE) or decommits (PAG_DECOMMIT:
// the contents are dropped and the pages become inaccessible) the pages
// that hold [address, address + size) inside one block of DosAllocMem.
APIRET DosSetMem(PVOID address, std::size_t size, ULONG flags);
// Releases a block of DosAllocMem or DosAllocSharedMem given by its base address.
APIRET DosFreeMem(PVOID base);
// Shared, giveable memory is an ordinary block on Linux (the clipboard takes
// a copy): the same as DosAllocMem; `name` must be null.
APIRET DosAllocSharedMem(PPVOID base, PCSZ name, std::size_t size, ULONG flags);

// Sub-allocation pools inside a block of DosAllocMem. The pool's
// bookkeeping lives beside the pool, so all `size` bytes can be handed out.
// Requests are rounded up to 8 bytes; a block is given back with the size
// it was taken with.
#define DOSSUB_INIT       0x0001
#define DOSSUB_GROW       0x0002
#define DOSSUB_SPARSE_OBJ 0x0004
#define DOSSUB_SERIALIZE  0x0008
APIRET DosSubSetMem(PVOID base, ULONG flags, ULONG size);
APIRET DosSubAllocMem(PVOID base, PPVOID block, ULONG size);
APIRET DosSubFreeMem(PVOID base, PVOID block, ULONG size);
APIRET DosSubUnsetMem(PVOID base);

// ---------------------------------------------------------------- semaphores
#define DC_SEM_SHARED        0x0001
#define SEM_INDEFINITE_WAIT  ((ULONG)-1)
#define SEM_IMMEDIATE_RETURN 0

// An event semaphore: a mutex, a condition variable and a posted flag.
// Post sets it (ERROR_ALREADY_POSTED if it was), reset clears it
// (ERROR_ALREADY_RESET if it was clear; *postCount gets the posts since the
// last reset), wait returns once it is posted, or ERROR_TIMEOUT after
// `timeout` milliseconds (0: just look).
APIRET DosCreateEventSem(PCSZ name, PHEV event, ULONG flags, BOOL posted);
APIRET DosPostEventSem(HEV event);
APIRET DosResetEventSem(HEV event, PULONG postCount);
APIRET DosWaitEventSem(HEV event, ULONG timeout);
APIRET DosCloseEventSem(HEV event);

// ---------------------------------------------------------------- threads
typedef void (*PFNTHREAD)(ULONG);
#define CREATE_READY    0
#define STACK_SPARSE    2
#define STACK_COMMITTED 0
#define DCWW_WAIT       0
#define DCWW_NOWAIT     1
#define EXIT_THREAD     0
#define EXIT_PROCESS    1

// Starts `function(parameter)` on a new thread. The stack gets at least
// `stackSize` bytes and never less than 1 MiB (the platform's own calls and
// the sanitizers need room). The thread runs until its function returns.
APIRET DosCreateThread(PTID tid, PFNTHREAD function, ULONG parameter, ULONG flags, ULONG stackSize);
// Waits for the thread *tid to end (DCWW_WAIT), or tells whether it has
// (DCWW_NOWAIT: ERROR_TIMEOUT while it runs). A thread can be waited for once.
APIRET DosWaitThread(PTID tid, ULONG option);

// ---------------------------------------------------------------- system values
#define QSV_MAX_PATH_LENGTH 1 // longest path name with its NUL: 4096
#define QSV_PAGE_SIZE       2 // 4096
// Velk's own values:
#define QSV_PROCESSORS      3 // processors this process may run on (at least 1)
#define QSV_MEMORY_MB       4 // megabytes of memory it may use: the machine's, or less under ulimit -v
// Fills ULONGs for the values first..last into `buffer` of `size` bytes.
APIRET DosQuerySysInfo(ULONG first, ULONG last, PVOID buffer, ULONG size);
