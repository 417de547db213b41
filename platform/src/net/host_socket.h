// IPv4 sockets of the host, in terms free of both platforms' socket types: addresses and
// ports in network byte order, results as Winsock error codes (0 for success).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelo::platform {

struct Ipv4Endpoint {
  uint32_t address = 0;  // network byte order
  uint16_t port = 0;     // network byte order
};

// A non-blocking IPv4 stream (TCP) or datagram (UDP) socket; -1 with *error set.
int HostSocketOpen(bool stream, int* error);
int HostSocketBind(int fd, Ipv4Endpoint endpoint);
int HostSocketListen(int fd, int backlog);
// Connects and waits until the connection is made or refused.
int HostSocketConnect(int fd, Ipv4Endpoint endpoint);
int HostSocketShutdown(int fd, int how);
int HostSocketLocalName(int fd, Ipv4Endpoint* endpoint);
int HostSocketSetFlag(int fd, int option, bool on);  // option: SO_REUSEADDR or SO_BROADCAST of Winsock
int HostSocketSetMulticastTtl(int fd, int ttl);
// Sends one datagram without waiting (a full send buffer fails with WSAEWOULDBLOCK).
int HostSocketSendTo(int fd, const void* data, int length, Ipv4Endpoint endpoint);
// The IPv4 addresses of a host name or dotted address, in the resolver's order.
int HostResolveIpv4(const std::string& name, std::vector<uint32_t>* addresses);
// The Winsock error for an errno value.
int WinsockErrorFromErrno(int error);

}  // namespace kelo::platform
