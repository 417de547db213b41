// Loading libraries of the system by their Windows names, and module file names.
#pragma once

#include "win32/base.h"

#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1
#define DLL_THREAD_ATTACH 2
#define DLL_THREAD_DETACH 3

// Every library of the system exports this entry, as on Windows.
typedef BOOL(WINAPI* DLLMAIN_ROUTINE)(HINSTANCE hinstDLL, DWORD fdwReason, LPVOID lpvReserved);

KELO_IMPORT HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
KELO_IMPORT HMODULE WINAPI LoadLibraryW(LPCWSTR lpLibFileName);
// Flags of LoadLibraryEx. A module loaded as a data file only serves its resources: none of
// its code runs, DllMain included; FreeLibrary lets it go.
#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

KELO_IMPORT HMODULE WINAPI LoadLibraryExA(LPCSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
KELO_IMPORT HMODULE WINAPI LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD dwFlags);
KELO_IMPORT BOOL WINAPI FreeLibrary(HMODULE hLibModule);
KELO_IMPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
KELO_IMPORT HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
KELO_IMPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
KELO_IMPORT DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
KELO_IMPORT DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
KELO_IMPORT BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

#ifdef UNICODE
#  define LoadLibrary LoadLibraryW
#  define LoadLibraryEx LoadLibraryExW
#  define GetModuleHandle GetModuleHandleW
#  define GetModuleFileName GetModuleFileNameW
#else
#  define LoadLibrary LoadLibraryA
#  define LoadLibraryEx LoadLibraryExA
#  define GetModuleHandle GetModuleHandleA
#  define GetModuleFileName GetModuleFileNameA
#endif
