// Overlapped accepts: each pending accept waits on its own thread for a connection on the
// listening socket, moves it into the socket made for it, and completes the caller's record.
#pragma once

#include <cstddef>
#include <memory>

#include "files/file_object.h"
#include "kernel/sync_objects.h"
#include "win32/files.h"

namespace kelo::platform {

struct AcceptRequest {
  std::shared_ptr<FileObject> listener;
  std::shared_ptr<FileObject> target;  // the socket that becomes the connection
  OVERLAPPED* overlapped;
  std::shared_ptr<EventObject> event;  // null when the record names none
  std::byte* output;                   // first data, then the local and the remote address
  DWORD receiveLength;
  DWORD localLength;
  DWORD remoteLength;
};

// The size of the address areas as the accept writes them: the 16-byte IPv4 address and room.
constexpr DWORD kAcceptAddressMinimum = 32;

// Marks the record pending and starts the wait; a Winsock error when it cannot start.
int AcceptStart(AcceptRequest request);

// Ends, as aborted, every pending accept on `socket` or into it, and waits until their threads
// no longer touch either socket.
void AcceptCancelFor(const FileObject& socket);

}  // namespace kelo::platform
