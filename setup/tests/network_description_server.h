// A device serving one description over a host socket, for the tests of the description
// request. Kept apart from the tests because the host's socket headers and the stand-in's
// Winsock names cannot meet in one source.
#pragma once

#include <string>
#include <thread>

#include "kelohost/unique_fd.h"

// Answers the first request on ADDRESS (a loopback address, any free port) with `answer`
// and closes the connection.
class DescriptionServer {
 public:
  DescriptionServer(const std::string& address, std::string answer);
  ~DescriptionServer();
  DescriptionServer(const DescriptionServer&) = delete;
  DescriptionServer& operator=(const DescriptionServer&) = delete;

  unsigned port() const { return port_; }
  // The request as received, once the server has ended.
  std::string Request();

 private:
  void Serve();

  std::string answer_;
  kelo::host::UniqueFd listener_;
  unsigned port_ = 0;
  std::thread thread_;
  std::string request_;
};
