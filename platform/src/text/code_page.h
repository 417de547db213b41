// The 8-bit code pages the stand-in converts: UTF-8 (the default system code page) and the
// Windows pages of Western Europe (1252), Japan (932), China (936) and Korea (949).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win32/base.h"

namespace kelo::platform {

// Whether codePage names a page of the list above (not CP_ACP and its aliases).
bool CodePageIsKnown(UINT codePage);

// The system's ANSI code page; CP_ACP, CP_OEMCP and CP_THREAD_ACP resolve to it.
UINT CodePageAnsi();
// FALSE for a page the stand-in does not convert; 0 returns to UTF-8.
bool CodePageSetAnsi(UINT codePage);
// The page a caller's code page means: the ANSI page for the aliases, else itself.
UINT CodePageResolve(UINT codePage);

// Text of a known page to UTF-16; a byte sequence the page does not define becomes U+FFFD
// and clears `wellFormed` when given.
std::u16string CodePageToUtf16(UINT codePage, std::string_view text, bool* wellFormed = nullptr);
// UTF-16 to a known page; a character the page lacks becomes `fallback` and sets `usedFallback`.
std::string CodePageFromUtf16(UINT codePage, std::u16string_view text, char fallback, bool* usedFallback = nullptr);

}  // namespace kelo::platform
