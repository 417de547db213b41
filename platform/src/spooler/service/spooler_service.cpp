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

constexpr int kScanIntervalMs = 2000;

// A datagram socket bound at `path`, or -1 (the service then finds work by looking).
int SocketBind(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) {
    OutputDebugStringA(("spooler: the socket path " + path + " is too long; jobs are found by looking\n").c_str());
    return -1;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  unlink(path.c_str());  // one left by a service that died; this one holds the service lock
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SpoolerService::~SpoolerService() { Stop(); }

bool SpoolerService::Start() {
  const std::string lockPath = SpoolerStateHostPath("service.lock");
  serviceLockFd_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (serviceLockFd_ < 0) {
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  if (flock(serviceLockFd_, LOCK_EX | LOCK_NB) != 0) {
    close(serviceLockFd_);
    serviceLockFd_ = -1;
    SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
    return false;
  }
  if (pipe2(stopFds_, O_CLOEXEC) != 0) {
    Stop();
    SetLastError(ERROR_GEN_FAILURE);
    return false;
  }
  KeloPlatformSetProcessImage("C:\\Windows\\System32\\spoolsv.exe");
  // The socket first, so that no job made ready after the recovery goes unnoticed.
  socketFd_ = SocketBind(ServiceSocketHostPath());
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
    while (write(stopFds_[1], &stop, 1) < 0 && errno == EINTR) {
    }
    loop_.join();
  }
  for (auto& [name, runner] : runners_) runner->Stop();
  if (serviceLockFd_ >= 0) OutputDebugStringA("spooler: stopping; a job being sent is queued again\n");
  runners_.clear();  // each waits for its thread, which closes its port
  monitors_.ShutdownAll();
  if (socketFd_ >= 0) {
    close(socketFd_);
    unlink(ServiceSocketHostPath().c_str());
    socketFd_ = -1;
  }
  for (int& fd : stopFds_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  if (serviceLockFd_ >= 0) close(serviceLockFd_);
  serviceLockFd_ = -1;
}

void SpoolerService::Loop() {
  while (true) {
    Scan();
    pollfd watched[2] = {{stopFds_[0], POLLIN, 0}, {socketFd_, POLLIN, 0}};
    const int ready = poll(watched, socketFd_ >= 0 ? 2 : 1, kScanIntervalMs);
    if (ready < 0 && errno != EINTR) return;
    if (watched[0].revents) return;
    if (watched[1].revents) {
      char nudge[16];
      while (recv(socketFd_, nudge, sizeof nudge, 0) > 0) {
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
