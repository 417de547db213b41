// The programs the stand-in itself provides in C:\Windows\System32, as a Windows machine
// has them: each is a host program of the same name in the folder of the stand-in's library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelo::platform {

// The host path of the stand-in's own program `name`, beside its library; nothing when the
// library's place is unknown.
std::optional<std::string> PlatformProgramHostPath(std::string_view name);

// The host program that runs for `hostPath`, the host path of a drive path, when it names
// one of the system programs (with or without ".exe"); nothing otherwise.
std::optional<std::string> SystemProgramHostPath(const std::string& hostPath);

}  // namespace kelo::platform
