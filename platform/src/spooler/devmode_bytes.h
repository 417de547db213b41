// Device mode records as bytes: checking one handed in, and its 8-bit form for the A calls.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "win32/devmode.h"

namespace kelo::platform {

// The bytes of a DEVMODEW with its private part (dmSize + dmDriverExtra bytes), or nothing
// when the record is too short to hold its form name or implausibly large.
std::optional<std::vector<uint8_t>> DevModeCopy(const DEVMODEW* devMode);

// Whether stored bytes hold one whole DEVMODEW: long enough for its form name, and exactly
// dmSize + dmDriverExtra bytes, so that a reader that trusts those fields stays inside.
bool DevModeIsWhole(const std::vector<uint8_t>& bytes);

// The DEVMODEA form of stored DEVMODEW bytes: both names converted to the 8-bit code page,
// dmSize 64 bytes smaller, the private part unchanged.
std::vector<uint8_t> DevModeNarrow(const std::vector<uint8_t>& wide);

// The DEVMODEW form of a DEVMODEA with its private part (dmSize + dmDriverExtra bytes):
// both names converted from the 8-bit code page, dmSize 64 bytes larger. Nothing when the
// record is too short to hold its form name or implausibly large.
std::optional<std::vector<uint8_t>> DevModeWiden(const DEVMODEA* narrow);

}  // namespace kelo::platform
