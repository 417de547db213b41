// A resource type or name as a program passes it: a number below 64K in the pointer, a
// "#123" string, or a name.
#pragma once

#include "resources/res_format.h"

namespace kelo::platform {

ResName ResNameFromWide(const WCHAR* name);
ResName ResNameFromNarrow(const CHAR* name);

}  // namespace kelo::platform
