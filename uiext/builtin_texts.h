// The English texts built into the extension, used when no language module has a text.
#pragma once

#include "win32.h"

constexpr UINT kBuiltinTextFirst = 101;
constexpr UINT kBuiltinTextLast = 217;
constexpr size_t kBuiltinTextSlot = 50;

// The built-in text of the number; "" for a number outside 101..217.
const char* BuiltinTextFind(UINT number);
