/*
 * Serves one TCP connection on a loopback address for tests. The constructor binds a free port and
 * starts a thread that accepts once, reads the request up to its blank line and sends the fixed
 * answer. Request and the destructor join that thread, so request_ is read only after the thread
 * has ended.
 */
#include "network_description_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Port 0 lets the system choose and getsockname reads the choice back; on any failure port_ stays
// 0 and no thread starts.
DescriptionServer::DescriptionServer(const std::string& address, std::string answer) : answer_(std::move(answer)) {
  listener_ = kelo::host::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in name{};
  name.sin_family = AF_INET;
  name.sin_addr.s_addr = ::inet_addr(address.c_str());
  socklen_t length = sizeof name;
  if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&name), sizeof name) != 0 || ::listen(listener_.get(), 1) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&name), &length) != 0) {
    return;
  }
  port_ = ntohs(name.sin_port);
  thread_ = std::thread([this] { Serve(); });
}
// The shutdown wakes a thread still blocked in accept, so the join returns even when no client
// came.
DescriptionServer::~DescriptionServer() {
  ::shutdown(listener_.get(), SHUT_RDWR);
  if (thread_.joinable()) thread_.join();
}

std::string DescriptionServer::Request() {
  if (thread_.joinable()) thread_.join();
  return request_;
}

void DescriptionServer::Serve() {
  kelo::host::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (connection.get() < 0) return;
  char piece[512];
  // Reads until the blank line ending the headers or 8192 bytes; a closed or failed connection
  // ends without an answer.
  while (request_.find("\r\n\r\n") == std::string::npos && request_.size() < 8192) {
    const ssize_t got = ::recv(connection.get(), piece, sizeof piece, 0);
    if (got <= 0) return;
    request_.append(piece, static_cast<size_t>(got));
  }
  ::send(connection.get(), answer_.data(), answer_.size(), MSG_NOSIGNAL);
}
