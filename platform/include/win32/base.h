// Basic Win32 types with their x64 Windows sizes: LONG is 32 bits, WCHAR is a UTF-16 unit.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
// CONST and VOID expand to the C++ keywords, so declarations written with the Win32 spellings
// compile unchanged.
#define CONST const
#define VOID void

#ifdef KELO_PLATFORM_BUILD
// With KELO_PLATFORM_BUILD defined, every KELO_IMPORT declaration gets C linkage and default
// visibility, so the functions defined in the platform build are exported under their plain Win32
// names; callers see only the C linkage of the other branch.
#  define KELO_IMPORT extern "C" __attribute__((visibility("default")))
#else
#  define KELO_IMPORT extern "C"
#endif

// Wide literals are UTF-16 everywhere: W("text").
#define W(s) u##s
// TEXT leaves its literal narrow whatever UNICODE says, so TEXT("x") is always a char string,
// while W("x") gives UTF-16.
#define TEXT(s) s

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned char UCHAR;
typedef unsigned short WORD;
// DWORD, LONG and ULONG use fixed-width types because long is 64 bits on common 64-bit Unix
// toolchains, and the layouts here need the 32-bit Windows sizes checked at the end of the file.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int INT;
typedef unsigned int UINT;
typedef int* LPINT;
typedef short SHORT;
typedef unsigned short USHORT;
typedef char CHAR;
// WCHAR is char16_t rather than wchar_t, which is 4 bytes on common Linux toolchains; a 2-byte
// unit keeps every wide string field at its Windows offset.
typedef char16_t WCHAR;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uint64_t DWORD64;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef LONG_PTR SSIZE_T;
typedef WORD LANGID;
typedef LONG_PTR LPARAM;
typedef LONG LSTATUS;
typedef LONG NTSTATUS;

typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef const CHAR* PCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef const BYTE* LPCBYTE;
typedef DWORD* LPDWORD;
typedef DWORD* PDWORD;
typedef LONG* LPLONG;
typedef LONG* PLONG;
typedef BOOL* LPBOOL;
typedef BOOL* PBOOL;
typedef WORD* LPWORD;

// Each handle kind is a pointer to its own incomplete struct, so an HKEY cannot be passed where an
// HWND is expected without a cast, while HMODULE and HINSTANCE stay interchangeable.
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
struct HKEY__;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
struct HWND__;
typedef HWND__* HWND;

typedef INT_PTR(WINAPI* FARPROC)();

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260
// All-ones pointer value, distinct from NULL; callers must compare against this rather than null
// where a function signals failure with it.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))

#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKEWORD(a, b) (static_cast<WORD>((static_cast<BYTE>(a)) | (static_cast<WORD>(static_cast<BYTE>(b)) << 8)))
// Worked example: MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT) = (1 << 10) | 0x09 = 0x0409, and
// PRIMARYLANGID(0x0409) = 0x09 and SUBLANGID(0x0409) = 1 recover both parts.
#define MAKELANGID(p, s) (static_cast<WORD>((static_cast<WORD>(s) << 10) | static_cast<WORD>(p)))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)
#define SUBLANGID(lgid) (static_cast<WORD>(lgid) >> 10)

#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define SUBLANG_DEFAULT 0x01

// On x64 the layout is nLength at 0, four bytes of padding, the pointer at 8, bInheritHandle at 16
// and padding up to 24; nLength is expected to hold that size.
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);
static_assert(sizeof(WCHAR) == 2 && sizeof(LONG) == 4 && sizeof(HANDLE) == 8);
