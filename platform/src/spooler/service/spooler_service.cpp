#include "spooler/service/spooler_service.h"

#include <cerrno>
#include <cstring>

#include "kelo_platform.h"
#include "spooler/service/job_queue_scan.h"
#include "spooler/service_kick.h"
#include "spooler/spool_paths.h"
#include "win32/debug.h"
#include "win32/errors.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kelo::platform {
namespace {

using kelo::host::UniqueFd;

constexpr int kScanIntervalMs = 2000;

// A datagram socket bound at `path`, or none (the service then finds work by looking).
UniqueFd SocketBind(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    OutputDebugStringA(("spooler: the socket path " + path + " is too long; jobs are found by looking\n").c_str());
    return UniqueFd();
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  unlink(path.c_str());  // one left by a service that died; this one holds the service lock
  UniqueFd fd(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd && bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) fd.Reset();
  return fd;
}

}  // namespace

SpoolerService::~SpoolerService() { Stop(); }

bool SpoolerService::Start() {
  const std::string lockPath = SpoolerStateHostPath("service.lock");
  serviceLock_.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
  if (!serviceLock_) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  if (flock(serviceLock_.get(), LOCK_EX | LOCK_NB) != 0) {
    serviceLock_.Reset();
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return false;
  }
  int stopFds[2];
  if (pipe2(stopFds, O_CLOEXEC) != 0) {
    Stop();
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  stopRead_.Reset(stopFds[0]);
  stopWrite_.Reset(stopFds[1]);
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  // The socket first, so that no job made ready after the recovery goes unnoticed.
  socket_ = SocketBind(ServiceSocketHostPath());
  JobQueueRecover();
  // As the system's spooler does: every monitor is up before the first job, and the
  // servers some of them run answer from the start.
  monitors_.LoadInstalled();
  loop_ = std::thread([this] { Loop(); });
  OutputDebugStringA("spooler: started\n");
  return true;
}

void SpoolerService::Stop() {
  if (loop_.joinable()) {
    const char stop = 's';
    while (write(stopWrite_.get(), &stop, 1) < 0 && errno == EINTR) {
    }
    loop_.join();
  }
  for (auto& [name, runner] : runners_) runner->Stop();
  if (serviceLock_) OutputDebugStringA("spooler: stopping; a job being sent is queued again\n");
  runners_.clear();  // each waits for its thread, which closes its port
  monitors_.ShutdownAll();
  if (socket_) {
    socket_.Reset();
    unlink(ServiceSocketHostPath().c_str());
  }
  stopRead_.Reset();
  stopWrite_.Reset();
  serviceLock_.Reset();  // releases the service lock
}

void SpoolerService::Loop() {
  while (true) {
    Scan();
    pollfd watched[2] = {{stopRead_.get(), POLLIN, 0}, {socket_.get(), POLLIN, 0}};
    const int ready = poll(watched, socket_ ? 2 : 1, kScanIntervalMs);
    if (ready < 0 && errno != EINTR) return;
    if (watched[0].revents) return;
    if (watched[1].revents) {
      char nudge[16];
      while (recv(socket_.get(), nudge, sizeof nudge, 0) > 0) {
      }
    }
  }
}

void SpoolerService::Scan() {
  monitors_.LoadInstalled();  // one installed since the last look
  for (auto it = runners_.begin(); it != runners_.end();) {
    it = it->second->finished() ? runners_.erase(it) : std::next(it);
  }
  for (const auto& printer : JobQueueScan()) {
    auto& runner = runners_[printer];
    if (!runner) runner = std::make_unique<JobRunner>(printer, monitors_, ports_, policy_);
    runner->Wake();
  }
}

}  // namespace kelo::platform

namespace {

std::mutex serviceLock;
kelo::platform::SpoolerService* service = nullptr;
kelo::platform::JobRetryPolicy retryPolicy;

}  // namespace

extern "C" {

KELO_IMPORT BOOL KeloSpoolerServiceStart(void) {
  std::lock_guard guard(serviceLock);
  if (service) {
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return FALSE;
  }
  auto* started = new kelo::platform::SpoolerService(retryPolicy);
  if (!started->Start()) {
    const DWORD error = GetLastError();
    delete started;
    SetLastError(error);
    return FALSE;
  }
  service = started;
  return TRUE;
}

KELO_IMPORT void KeloSpoolerServiceSetRetries(DWORD delaySeconds, DWORD retries) {
  std::lock_guard guard(serviceLock);
  retryPolicy = kelo::platform::JobRetryPolicy{delaySeconds, retries};
}

KELO_IMPORT void KeloSpoolerServiceStop(void) {
  std::lock_guard guard(serviceLock);
  delete service;
  service = nullptr;
}

}  // extern "C"
