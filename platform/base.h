// Velk's base scalar types and handles, shared by both halves of the
// platform layer and by everything above it. Widths are fixed: the Settings
// record and the line table depend on 16- and 32-bit members.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::uint8_t BYTE;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t BOOL;
typedef std::uint32_t APIRET;

typedef void *PVOID;
typedef char *PSZ;
typedef const char *PCSZ;
typedef CHAR *PCHAR;
typedef BYTE *PBYTE;
typedef SHORT *PSHORT;
typedef USHORT *PUSHORT;
typedef LONG *PLONG;
typedef ULONG *PULONG;

// Handles are opaque pointer-sized values; 0 is "none".
typedef std::uintptr_t LHANDLE;
typedef LHANDLE HFILE;
typedef LHANDLE HEV;
typedef LHANDLE HDIR;
typedef LHANDLE HMODULE;
typedef LHANDLE HAB;
typedef LHANDLE HINI;
typedef ULONG TID;

typedef HFILE *PHFILE;
typedef HEV *PHEV;
typedef HDIR *PHDIR;
typedef TID *PTID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define NULLHANDLE ((LHANDLE)0)
#define NO_ERROR   0
