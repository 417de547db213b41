// How a Windows program's runtime splits its command line into argv, so that a host program
// started in its place receives the arguments a Windows program would.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelo::platform {

// argv of `commandLine`. The program name (argv[0]) ends at the first blank or tab outside
// double quotes, which group and are dropped; backslashes in it are plain characters. Each
// further argument ends at a blank or tab outside quotes; 2n backslashes before a quote are n
// backslashes and the quote opens or closes a quoted part, 2n+1 are n backslashes and a
// literal quote; "" inside a quoted part is a literal quote that keeps the part open;
// backslashes before anything else are plain. An empty quoted argument ("") is an argument.
std::vector<std::u16string> CommandLineSplit(std::u16string_view commandLine);

}  // namespace kelo::platform
