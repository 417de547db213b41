// Device node numbers (DEVINST) of the process: each instance path the device calls hand
// out gets one number for the life of the process, so a number stays meaningful while its
// device comes and goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win32/cfgmgr.h"

namespace kelo::platform {

// The number of an instance path (ASCII case ignored); never 0.
DEVINST DevnodeTableIntern(std::u16string_view instance);

// The instance path of a number handed out before; nothing for any other number.
std::optional<std::u16string> DevnodeTableInstance(DEVINST devInst);

}  // namespace kelo::platform
