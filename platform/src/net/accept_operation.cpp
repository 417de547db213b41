/*
 * Runs each overlapped accept on a thread of its own: the thread polls the listening socket and
 * its own eventfd, accepts a connection, moves it onto the descriptor of the caller's target
 * socket, writes both addresses into the output buffer and, when asked, waits for the first data.
 * It then completes the overlapped record under the sync lock and marks itself finished. A
 * process-wide table owns the operations; AcceptStart sweeps out the finished ones, and
 * AcceptCancelFor signals and joins those involving a socket. Both destroy removed operations only
 * after letting go of the table lock.
 */
#include "net/accept_operation.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <mutex>
#include <thread>

#include "files/overlapped_record.h"
#include "kernel/wait.h"
#include "net/host_socket.h"
#include "net/machine_loopback.h"
#include "win32/errors.h"
#include "win32/winsock_errors.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

class AcceptOperation {
 public:
  AcceptOperation(AcceptRequest request, int wakeFd) : request_(std::move(request)), wakeFd_(wakeFd) {}
  ~AcceptOperation() {
    // Cancelling before the join keeps the join from waiting on a poll that may never end; the
    // eventfd is closed only once the thread can no longer poll it.
    Cancel();
    if (thread_.joinable()) thread_.join();
    close(wakeFd_);
  }
  AcceptOperation(const AcceptOperation&) = delete;
  AcceptOperation& operator=(const AcceptOperation&) = delete;

  void Start() {
    thread_ = std::thread([this] { Run(); });
  }
  void Cancel() {
    const uint64_t one = 1;
    // Nothing ever reads the counter, so the eventfd stays readable and every later wait of this
    // operation ends at once.
    [[maybe_unused]] ssize_t ignored = write(wakeFd_, &one, sizeof one);
  }
  bool Involves(const FileObject& socket) const { return request_.listener.get() == &socket || request_.target.get() == &socket; }
  bool Finished() const { return finished_.load(); }

 private:
  // Waits until `fd` is readable; false when cancelled or the wait fails.
  bool WaitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      // The wake descriptor is checked first, so a cancel wins even when a connection is ready at
      // the same moment.
      if (fds[1].revents) return false;
      if (fds[0].revents) return true;
    }
  }

  // Writes an address in the Windows layout into an area of the output buffer, zero-padded.
  static void AddressStore(std::byte* area, DWORD areaSize, const sockaddr_in& address) {
    std::memset(area, 0, areaSize);
    const uint16_t family = AF_INET;
    // Layout: a 2-byte family in host order, the port as sin_port holds it in network order, 4
    // address bytes mapped by MachineAddressFromHost, and zeros up to areaSize.
    std::memcpy(area, &family, 2);
    std::memcpy(area + 2, &address.sin_port, 2);
    const uint32_t shown = MachineAddressFromHost(address.sin_addr.s_addr);
    std::memcpy(area + 4, &shown, 4);
  }

  DWORD Accept(size_t* received) {
    const int listenFd = request_.listener->descriptor;
    for (;;) {
      if (!WaitReadable(listenFd)) return ERROR_OPERATION_ABORTED;
      sockaddr_in remote{};
      socklen_t remoteSize = sizeof remote;
      const int connection = accept4(listenFd, reinterpret_cast<sockaddr*>(&remote), &remoteSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (connection < 0) {
        // Another accept on the same listener may take the connection after the poll, and a
        // connection may abort before it is accepted; either way the thread waits again.
        if (errno == EAGAIN || errno == EINTR || errno == ECONNABORTED) continue;
        return static_cast<DWORD>(WinsockErrorFromErrno(errno));
      }
      // The socket made for the connection keeps its handle and becomes the connection.
      const int moved = dup3(connection, request_.target->descriptor, O_CLOEXEC);
      // Saved before close, which may change errno.
      const int moveError = errno;
      close(connection);
      if (moved < 0) return static_cast<DWORD>(WinsockErrorFromErrno(moveError));
      sockaddr_in local{};
      socklen_t localSize = sizeof local;
      getsockname(request_.target->descriptor, reinterpret_cast<sockaddr*>(&local), &localSize);
      std::byte* areas = request_.output + request_.receiveLength;
      AddressStore(areas, request_.localLength, local);
      AddressStore(areas + request_.localLength, request_.remoteLength, remote);
      return ReceiveFirst(received);
    }
  }

  // The first data, when the caller asked for some: the accept completes once it arrived.
  DWORD ReceiveFirst(size_t* received) {
    *received = 0;
    if (request_.receiveLength == 0) return ERROR_SUCCESS;
    for (;;) {
      if (!WaitReadable(request_.target->descriptor)) return ERROR_OPERATION_ABORTED;
      // The first data goes to the start of the output buffer, before the address areas. A return
      // of 0 means the peer closed and completes the accept with 0 bytes.
      const ssize_t got = recv(request_.target->descriptor, request_.output, request_.receiveLength, 0);
      if (got >= 0) {
        *received = static_cast<size_t>(got);
        return ERROR_SUCCESS;
      }
      if (errno != EAGAIN && errno != EINTR) return static_cast<DWORD>(WinsockErrorFromErrno(errno));
    }
  }

  void Run() {
    size_t received = 0;
    const DWORD error = Accept(&received);
    {
      std::lock_guard sync(SyncLock());
      // Under the sync lock, like the pending mark set in AcceptStart.
      OverlappedCompleteLocked(*request_.overlapped, request_.event.get(), *request_.listener, error, received);
    }
    // Set only after the completion, so the sweep in AcceptStart never destroys an operation still
    // touching the record; the destructor joins all the same.
    finished_ = true;
  }

  AcceptRequest request_;
  const int wakeFd_;
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

struct AcceptTable {
  std::mutex lock;
  std::list<std::unique_ptr<AcceptOperation>> operations;
};

AcceptTable& Table() {
  // Never deleted, so threads still running at exit never find the table destroyed.
  static auto* table = new AcceptTable;
  return *table;
}

}  // namespace

int AcceptStart(AcceptRequest request) {
  const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Checked before the record is marked pending, so this failure leaves the record untouched.
  if (wakeFd < 0) return WSAENOBUFS;
  {
    std::lock_guard sync(SyncLock());
    // Marked pending before the thread exists, so the completion cannot come before the pending
    // mark.
    OverlappedStartLocked(*request.overlapped, request.event.get(), *request.listener);
  }
  auto operation = std::make_unique<AcceptOperation>(std::move(request), wakeFd);
  // Finished operations moved here are destroyed, and their threads joined, when this list goes
  // out of scope after the table lock is released.
  std::list<std::unique_ptr<AcceptOperation>> finished;
  {
    std::lock_guard guard(Table().lock);
    auto& operations = Table().operations;
    for (auto it = operations.begin(); it != operations.end();) {
      auto next = std::next(it);
      if ((*it)->Finished()) finished.splice(finished.end(), operations, it);
      it = next;
    }
    operations.push_back(std::move(operation));
    operations.back()->Start();
  }
  return 0;  // `finished` joins the ended threads outside the lock
}

void AcceptCancelFor(const FileObject& socket) {
  std::list<std::unique_ptr<AcceptOperation>> ending;
  {
    std::lock_guard guard(Table().lock);
    auto& operations = Table().operations;
    for (auto it = operations.begin(); it != operations.end();) {
      auto next = std::next(it);
      // Moved out under the lock and destroyed after it is released, so joining the threads does
      // not hold up other starts and cancels.
      if ((*it)->Involves(socket)) ending.splice(ending.end(), operations, it);
      it = next;
    }
  }
  // Destroying an operation cancels it and joins its thread, which completes the record.
  ending.clear();
}

}  // namespace kelo::platform
