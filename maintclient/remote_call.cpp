/*
 * Carries one maintenance request to the status server and takes back its reply. RemoteCall checks
 * the arguments, starts the socket library and reads the queue's port name. CallOverSocket then
 * opens, connects and handshakes a socket and hands it to PacketExchange, which builds the request
 * in one buffer, sends it, receives into the same buffer and copies the reply's payload out.
 * RemoteCall owns the PeerConnection and closes whatever was opened, whichever step failed.
 */
#include "remote_call.h"

#include <string.h>

#include "log/module_log.h"
#include "peer_connection.h"
#include "queue_port.h"

namespace {

// This is both the InLen the request announces and the only payload size that counts as success;
// it is logged as RecvLen 00000024, 36 bytes.
constexpr DWORD kReplyCapacity = sizeof(StatusReply);
// One buffer serves the echo, the request and the reply; RemoteCall's check on payloadLength keeps
// header plus payload within it.
constexpr DWORD kBufferSize = PEER_PACKET_MAX;

// Sends the request and takes its reply apart (the SendPacket step of a call).
BOOL PacketExchange(PeerConnection* connection, BYTE* buffer, DWORD command, const WCHAR* portName, const void* payload,
                    DWORD payloadLength, StatusReply* reply, DWORD* received) {
  DebugLogStamped("SendPacket RecvLen:%08x %ws\n", kReplyCapacity, portName);
  PeerPacket request;
  memset(&request, 0, sizeof request);
  request.Magic1 = PEER_REQUEST_MAGIC1;
  request.Magic2 = PEER_REQUEST_MAGIC2;
  request.Cmd = command;
  request.Length = PEER_HEADER_SIZE + payloadLength;
  request.InLen = kReplyCapacity;
  memcpy(request.PortName, portName, sizeof request.PortName);
  memset(buffer, 0, kBufferSize);
  memcpy(buffer, &request, sizeof request);
  if (payloadLength) memcpy(buffer + PEER_HEADER_SIZE, payload, payloadLength);

  DWORD count = 0;
  // A short send is not resumed: the whole request must go out in one transfer, or the call fails.
  if (!PeerSend(connection, buffer, request.Length, &count)) return FALSE;
  if (count != request.Length) {
    DebugLogStamped("Send Size MissMatch Count:%d pCount:%d\n", static_cast<int>(count), static_cast<int>(request.Length));
    return FALSE;
  }
  if (!PeerReceive(connection, buffer, kBufferSize, &count)) return FALSE;
  PeerPacket header;
  // A peer that closed gives 0 bytes and ends here, as does any reply cut off inside the header.
  if (count < PEER_HEADER_SIZE) {
    DebugLogStamped("PeerWorkerThread WSAGetOverlappedResult False\n");
    return FALSE;
  }
  if (!PeerReplyHeaderValid(buffer, count, &header)) {
    DebugLogStamped("Packet Magic Error\n");
    return FALSE;
  }
  // The header must describe exactly what arrived, because only one receive is made: 72 bytes
  // under a length field of 88 fail here.
  if (header.Length != count) {
    DebugLogStamped("PeerWorkerThread WSAGetOverlappedResult False\n");
    return FALSE;
  }
  // The reply's command is not checked: the connection carries this one request only.
  *received = count - PEER_HEADER_SIZE;
  // At most one StatusReply is copied, so a 44-byte payload copies 36 and leaves *received at 44
  // for the caller's log.
  memcpy(reply, buffer + PEER_HEADER_SIZE, *received < kReplyCapacity ? *received : kReplyCapacity);
  return TRUE;
}

// Everything of a call past the socket library and the port name.
BOOL CallOverSocket(PeerConnection* connection, DWORD command, const WCHAR* portName, const void* payload, DWORD payloadLength,
                    StatusReply* reply, RemoteCallResult* result) {
  if (!PeerSocketOpen(&connection->socket)) {
    DebugLogStamped("Error Can't Connect");
    return FALSE;
  }
  if (!PeerConnect(&connection->socket)) {
    DebugLogStamped("Error Can't Connect");
    return FALSE;
  }
  BYTE buffer[kBufferSize];
  // It is made only once connected, and RemoteCall closes it whichever later step fails.
  connection->event = CreateEventW(NULL, FALSE, FALSE, NULL);
  if (!connection->event || !PeerHandshake(connection, buffer, sizeof buffer)) {
    DebugLogStamped("Error Can't Connect");
    return FALSE;
  }
  result->replied = PacketExchange(connection, buffer, command, portName, payload, payloadLength, reply, &result->received);
  // A well-formed reply of another payload size still fails, though replied is TRUE and part of it
  // may already be in *reply.
  return result->replied && result->received == kReplyCapacity;
}

}  // namespace

BOOL RemoteCall(HANDLE printer, DWORD command, const void* payload, DWORD payloadLength, StatusReply* reply, RemoteCallResult* result) {
  result->replied = FALSE;
  result->received = 0;
  if (!reply || payloadLength > kBufferSize - PEER_HEADER_SIZE || (payloadLength && !payload)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The socket and events start empty, so the cleanup below closes only what was made.
  PeerConnection connection = {INVALID_SOCKET, NULL, NULL, PEER_TRANSFER_BOUND_MS};
  connection.cancelEvent = CreateEventW(NULL, TRUE, FALSE, NULL);
  if (!connection.cancelEvent) return FALSE;

  BOOL answered = FALSE;
  WSADATA socketLibrary;
  WCHAR portName[PEER_PORT_NAME_CHARS];
  if (WSAStartup(MAKEWORD(2, 2), &socketLibrary) != 0) {
    DebugLogStamped("Can't Initialize WinSock");
    CloseHandle(connection.cancelEvent);
    return FALSE;
  }
  if (QueuePortName(printer, portName)) {
    DebugLogStamped("-GetStatus Port:%ws Command = %d", portName, static_cast<int>(command));
    answered = CallOverSocket(&connection, command, portName, payload, payloadLength, reply, result);
  }
  if (connection.socket != INVALID_SOCKET) closesocket(connection.socket);
  if (connection.event) CloseHandle(connection.event);
  CloseHandle(connection.cancelEvent);
  // Each call starts the library for itself, so each ends its own start again.
  WSACleanup();
  return answered;
}
