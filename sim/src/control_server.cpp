/*
 * Runs the control channel on one background thread. Start opens the Unix listening socket and
 * spawns Run, which polls the stop descriptor, the listener and every client together. Bytes
 * received from a client pile up in its pending buffer. ServeLines cuts out each whole line, hands
 * it to ControlExecute and writes the reply back, so requests from all clients are carried out one
 * after another on this thread. Stop wakes the stop descriptor and joins the thread before it
 * closes the listener and removes the socket file, so Run never polls a closed listener.
 */
#include "control_server.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace kelo::sim {
namespace {

// A connection accepted while this many clients are served gets one error line and is then closed.
constexpr std::size_t kMaxClients = 16;
// The longest request a client may send, not counting its line end.
constexpr std::size_t kMaxLine = 255;

// True only when SocketWriteAll reports kDone for the whole text.
bool Send(int fd, std::string_view text, int stopFd, int timeoutMs) {
  return SocketWriteAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), stopFd, timeoutMs) == IoStatus::kDone;
}

}  // namespace

bool ControlServer::ServeLines(Client& client, int stopFd) {
  for (;;) {
    std::size_t end = client.pending.find('\n');
    // A carriage return before the line end is allowed and not counted.
    if ((end == std::string::npos ? client.pending.size() : end) > kMaxLine + 1) {
      Send(client.fd.get(), "error request longer than 255 bytes\n", stopFd, ioTimeoutMs_);
      // Returning false makes Run drop the client, together with anything else it has sent.
      return false;
    }
    // An incomplete line stays in pending until more bytes arrive.
    if (end == std::string::npos) return true;
    std::string line = client.pending.substr(0, end);
    // The line end is erased too, so the next pass starts at the next request.
    client.pending.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // With any carriage return gone, a 256-byte line that did not end in one is refused here.
    if (line.size() > kMaxLine) {
      Send(client.fd.get(), "error request longer than 255 bytes\n", stopFd, ioTimeoutMs_);
      return false;
    }
    std::string reply = ControlExecute(line, target_);
    // An empty reply sends nothing. A failed send disconnects the client.
    if (!reply.empty() && !Send(client.fd.get(), reply, stopFd, ioTimeoutMs_)) return false;
  }
}

ControlServer::ControlServer(const ControlTarget& target, Logger& log, int ioTimeoutMs)
    : target_(target), log_(log), ioTimeoutMs_(ioTimeoutMs) {}

// Run uses stop_, listener_ and target_, so the thread must be joined before these members are
// destroyed.
ControlServer::~ControlServer() { Stop(); }

bool ControlServer::Start(const std::string& path, std::string* error) {
  // Without a working stop descriptor, Run could never be told to end.
  if (!stop_.ok()) {
    *error = "out of file descriptors";
    return false;
  }
  listener_ = UnixListen(path, error);
  if (!listener_) return false;
  path_ = path;
  thread_ = std::thread([this] { Run(); });
  log_.Write("control socket %s", path.c_str());
  return true;
}

void ControlServer::Stop() {
  // The wake lets the blocked poll in Run return. Stop may run twice (once from the destructor),
  // because the join and the unlink each check their state first.
  stop_.Wake();
  if (thread_.joinable()) thread_.join();
  if (listener_) {
    listener_.Reset();
    unlink(path_.c_str());
  }
}

void ControlServer::Run() {
  std::vector<Client> clients;
  std::vector<pollfd> fds;
  for (;;) {
    // The stop descriptor and the listener always sit at indexes 0 and 1, so client i is at index
    // i + 2.
    fds.assign({{stop_.fd(), POLLIN, 0}, {listener_.get(), POLLIN, 0}});
    for (const Client& client : clients) fds.push_back({client.fd.get(), POLLIN, 0});
    // A failed poll, such as one interrupted by a signal, rebuilds the list and waits again.
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    // Stop wins over any client data. Returning destroys clients, which closes every connection.
    if (fds[0].revents != 0) return;

    // Clients first: indexes in `fds` follow `clients` as it was before any change.
    std::vector<bool> done(clients.size(), false);
    for (std::size_t i = 0; i < clients.size(); ++i) {
      if (fds[i + 2].revents == 0) continue;
      Client& client = clients[i];
      char buffer[1024];
      // MSG_DONTWAIT keeps a spurious readiness from blocking the one thread that serves every
      // client.
      ssize_t n = recv(client.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // Zero means the client closed. Any other error drops the client as well.
      if (n <= 0) {
        done[i] = true;
        continue;
      }
      client.pending.append(buffer, static_cast<std::size_t>(n));
      done[i] = !ServeLines(client, stop_.fd());
    }
    // Erasing from the back keeps the lower indexes of done aligned with clients.
    for (std::size_t i = clients.size(); i-- > 0;) {
      if (done[i]) clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
    }

    if (fds[1].revents != 0) {
      UniqueFd fd = UnixAccept(listener_.get());
      // At the limit, the new descriptor is closed when fd goes out of scope, right after the
      // error line.
      if (fd && clients.size() >= kMaxClients) {
        Send(fd.get(), "error too many control clients\n", stop_.fd(), ioTimeoutMs_);
      } else if (fd) {
        clients.push_back(Client{std::move(fd), {}});
      }
    }
  }
}

}  // namespace kelo::sim
