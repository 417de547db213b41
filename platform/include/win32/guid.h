// Globally unique identifiers with the SDK's 16-byte layout, and their comparison.
#pragma once

#include <cstddef>
#include <cstring>

#include "win32/base.h"

#ifndef GUID_DEFINED
#  define GUID_DEFINED
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
#endif

typedef GUID* LPGUID;
typedef const GUID* LPCGUID;
typedef const GUID& REFGUID;

// Sixteen bytes with Data2, Data3 and Data4 at offsets 4, 6 and 8 leave no padding, so
// IsEqualGUID's memcmp compares only field bytes.
static_assert(sizeof(GUID) == 16);
static_assert(offsetof(GUID, Data2) == 4 && offsetof(GUID, Data3) == 6 && offsetof(GUID, Data4) == 8);

// Equal only when all 16 bytes match, so a difference in any field makes it false.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
