// The extension's log: debugger output only, every line behind "--Fendra:".
#pragma once

// printf-style; the prefix and message are cut to 511 bytes and always terminated.
void FendraLog(const char* format, ...);
