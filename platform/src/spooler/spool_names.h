// The names the spooler keeps (printers, drivers, monitors, forms) must show in a list and
// stand as registry keys: no control characters in any of them.
#pragma once

#include <string_view>

namespace kelo::platform {

// False when the name holds a C0 or C1 control character or DEL.
bool SpoolNameIsPrintable(std::u16string_view name);

}  // namespace kelo::platform
