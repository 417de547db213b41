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
KELO_IMPORT BOOL WINAPI FreeLibrary(HMODULE hLibModule);
KELO_IMPORT FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
KELO_IMPORT HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
KELO_IMPORT HMODULE WINAPI GetModuleHandleW(LPCWSTR lpModuleName);
KELO_IMPORT DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
KELO_IMPORT DWORD WINAPI GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize);
KELO_IMPORT BOOL WINAPI DisableThreadLibraryCalls(HMODULE hLibModule);

#ifdef UNICODE
#  define LoadLibrary LoadLibraryW
#  define GetModuleHandle GetModuleHandleW
#  define GetModuleFileName GetModuleFileNameW
#else
#  define LoadLibrary LoadLibraryA
#  define GetModuleHandle GetModuleHandleA
#  define GetModuleFileName GetModuleFileNameA
#endif
