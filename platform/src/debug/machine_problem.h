// Problems of the machine itself, such as a damaged or unreadable data file under its root,
// told where a person sees them: every process of the stand-in says them once on its
// standard error (a command's message, a service's log), besides the debugger output.
#pragma once

#include <string>

namespace kelo::platform {

// `text` names the file and what is wrong with it; a text said before is not said again.
void MachineProblemReport(const std::string& text);

}  // namespace kelo::platform
