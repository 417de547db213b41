// Windows Sockets for the system's code that talks over the network: the SDK's headers on
// Windows, the stand-in's elsewhere. Kept apart from win32.h because the stand-in's names
// would meet the host C library's socket declarations in its own Linux sources.
#pragma once

#ifdef _WIN32
#  include "win32.h"
#  include <winsock2.h>
#  include <ws2tcpip.h>
#  include <mswsock.h>
#else
#  include "win32.h"
#  include "win32/winsock.h"
#endif
