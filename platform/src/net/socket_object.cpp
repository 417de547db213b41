/*
 * Turns a SOCKET back into its file object through the handle table. It accepts the handle only
 * while the library is started and only when the object is a socket file. SocketFail and
 * SocketResult report Winsock errors through the last error.
 */
#include "net/socket_object.h"

#include "kernel/handle_table.h"
#include "net/socket_library.h"

namespace kelo::platform {

std::shared_ptr<FileObject> SocketFile(SOCKET s) {
  if (!SocketLibraryStarted()) {
    SetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  auto file = std::dynamic_pointer_cast<FileObject>(HandleTableGet(reinterpret_cast<HANDLE>(s)));
  if (!file || file->kind != FileKind::Socket) {
    SetLastError(WSAENOTSOCK);
    return nullptr;
  }
  return file;
}

int SocketFail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

int SocketResult(int error) { return error == 0 ? 0 : SocketFail(error); }

}  // namespace kelo::platform
