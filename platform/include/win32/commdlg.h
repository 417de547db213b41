// The file-open dialog.
#pragma once

#include "win32/window.h"

// The hook has the window-procedure shape and is used only when lpfnHook is set.
typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

// lStructSize has to be set to sizeof(OPENFILENAMEA), 152 on x64, before the call; a wrong size is
// reported as CDERR_STRUCTSIZE.
typedef struct tagOFNA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;
  LPSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  // lpstrFile is both the initial name and the result, and nMaxFile is its capacity in characters;
  // too small a buffer gives FNERR_BUFFERTOOSMALL from CommDlgExtendedError.
  LPSTR lpstrFile;
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;
  LPCSTR lpstrTitle;
  DWORD Flags;
  // Character offsets into lpstrFile of the file name and of its extension, filled in on success.
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEA, *LPOPENFILENAMEA;

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  LPWSTR lpstrFile;
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;

// The offsets follow from padding after the first DWORD: hwndOwner sits at 8, so lpstrFile lands
// at 48; Flags at 96 is followed directly by the two WORDs at 100 and 102.
static_assert(sizeof(OPENFILENAMEA) == 152 && offsetof(OPENFILENAMEA, lpstrFile) == 48 && offsetof(OPENFILENAMEA, Flags) == 96 &&
              offsetof(OPENFILENAMEA, nFileOffset) == 100);
static_assert(sizeof(OPENFILENAMEW) == 152);

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

// FALSE covers both cancel and failure; CommDlgExtendedError then returns 0 for a plain cancel and
// a CDERR_ or FNERR_ code otherwise.
KELO_IMPORT BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn);
KELO_IMPORT BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn);
KELO_IMPORT DWORD WINAPI CommDlgExtendedError(void);

#ifdef UNICODE
#  define OPENFILENAME OPENFILENAMEW
#  define GetOpenFileName GetOpenFileNameW
#else
#  define OPENFILENAME OPENFILENAMEA
#  define GetOpenFileName GetOpenFileNameA
#endif
