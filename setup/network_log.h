// The search's log lines, through the debugger output.
#pragma once

void NetworkLog(const char* format, ...)
#ifdef __GNUC__
    __attribute__((format(printf, 1, 2)))
#endif
    ;
