// Where the spooler keeps things: Windows paths the calls report, and the host files of the
// stand-in's own bookkeeping under ROOT/spooler.
#pragma once

#include <string>
#include <string_view>

namespace kelo::platform {

inline constexpr std::u16string_view kEnvironmentX64 = u"Windows x64";
inline constexpr std::u16string_view kEnvironmentX86 = u"Windows NT x86";
inline constexpr std::u16string_view kDriverDirectoryX64 = u"C:\\Windows\\System32\\spool\\drivers\\x64";
inline constexpr std::u16string_view kDriverDirectoryX86 = u"C:\\Windows\\System32\\spool\\drivers\\W32X86";
// Version-3 (user-mode) drivers live in this subfolder of the driver directory.
inline constexpr std::u16string_view kDriverVersionFolder = u"3";
inline constexpr std::u16string_view kSpoolFolder = u"C:\\Windows\\System32\\spool\\PRINTERS";
inline constexpr std::u16string_view kSystemFolder = u"C:\\Windows\\System32";

// Host folder of the job files, created on first use; empty when it cannot be made.
std::string SpoolFolderHostPath();

// ROOT/spooler and the files in it, the folder created on first use.
std::string SpoolerStateHostPath(std::string_view fileName);

}  // namespace kelo::platform
