/*
 * Drives overlapped reads and writes through the Win32 layer against host FIFOs, Unix stream
 * sockets and disk files under the test machine's drive root, and checks pending state,
 * cancellation, completion counts and error codes. Small owning wrappers hold Win32 handles,
 * OVERLAPPED records with their events, and host descriptors. The fixture maps drive paths to host
 * paths, creates FIFOs and listening sockets there, and opens them as devices. Each test starts a
 * request, acts on the host side by writing, reading slowly or closing, then collects the outcome
 * through ResultOf. ResultOf waits on the record's event with a bound, so a completion that never
 * comes fails the test instead of hanging it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kelo_test_support.h"
#include "win32.h"

namespace {

// Generous bound for things that must happen; no test relies on it being short.
constexpr DWORD kSoon = 10000;
// The device flags of a printer port: shared for reading, open-always, overlapped.
constexpr DWORD kDeviceFlags = FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;

// Owns one Win32 handle and closes it at most once, either through an explicit Close or in the
// destructor.
struct Handle {
  HANDLE value;
  explicit Handle(HANDLE h) : value(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  operator HANDLE() const { return value; }
  void Close() {
    if (value != INVALID_HANDLE_VALUE) CloseHandle(value);
    // Marking the value invalid after closing makes the later destructor call do nothing, so an
    // early Close, as in ClosingAHandleCancelsItsPendingRead, does not close the value twice.
    value = INVALID_HANDLE_VALUE;
  }
};

// An OVERLAPPED record with its own manual-reset event.
struct Request {
  OVERLAPPED record{};
  // Manual reset and initially unsignalled, so once a request completes the event stays set and
  // every later Wait on it returns WAIT_OBJECT_0.
  Request() { record.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  ~Request() { CloseHandle(record.hEvent); }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // Overloading unary & lets a test pass &request wherever an OVERLAPPED* is expected; the Request
  // object's own address can then only be had through std::addressof.
  OVERLAPPED* operator&() { return &record; }
  // Returns the raw WaitForSingleObject result, so callers compare it with WAIT_OBJECT_0 or
  // WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds) const { return WaitForSingleObject(record.hEvent, milliseconds); }
};

// A negative value, such as a failed open or accept4 returns, is never passed to close.
struct HostFd {
  int fd;
  explicit HostFd(int f) : fd(f) {}
  ~HostFd() {
    if (fd >= 0) close(fd);
  }
  HostFd(const HostFd&) = delete;
  HostFd& operator=(const HostFd&) = delete;
};

// A fatal assertion in a void helper returns only from the helper, so a short write records a
// failure while the calling test goes on.
void HostWrite(int fd, const std::string& text) { ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size())); }

// Reads exactly `size` bytes from a host descriptor, a little at a time.
std::vector<char> HostReadSlowly(int fd, size_t size) {
  std::vector<char> data(size);
  size_t done = 0;
  // Stops early when nothing arrives within kSoon or the writer closes, so the result can be
  // shorter than size; callers compare the whole vector, which shows that as a mismatch.
  for (int pieces = 0; done < size; ++pieces) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(kSoon)) != 1) break;
    // At most 4096 bytes per read, so 1 MiB takes at least 256 reads and 8 MiB at least 2048.
    const ssize_t got = read(fd, data.data() + done, std::min<size_t>(4096, size - done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
    // Sleeps 1 ms on pieces 0, 64, 128 and so on, keeping the host side slower than the device
    // writer, which must then wait for room.
    if (pieces % 64 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Trimmed to the bytes actually received.
  data.resize(done);
  return data;
}

std::vector<char> Pattern(size_t size) {
  std::vector<char> data(size);
  // Each byte depends on its position: i=0 gives 0, i=1 gives 131, i=2 gives 262 & 0xFF = 6. The
  // i/251 term changes by 1 or 2 between i and i+256, so those two bytes always differ and a
  // shifted copy cannot match.
  for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return data;
}

class OverlappedIoTest : public kelo::testing::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Every test puts its FIFO, socket or file under c:\temp, so the mapped host directory must
    // exist before mkfifo, bind or CreateFileA.
    std::filesystem::create_directories(HostPath("c:\\temp"));
  }

  std::string MakeFifo(const char* windowsPath) {
    std::string host = HostPath(windowsPath);
    // The host path is returned so the test can open the other end of the FIFO with plain POSIX
    // calls.
    EXPECT_EQ(mkfifo(host.c_str(), 0600), 0);
    return host;
  }

  // A Unix stream socket listening at a drive path, as a virtual printer would.
  int Listen(const char* windowsPath) {
    const std::string host = HostPath(windowsPath);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating zero, which the memcpy copies as size() + 1
    // bytes.
    EXPECT_LT(host.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, host.c_str(), host.size() + 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Backlog 4 is enough, since each test connects a single device.
    EXPECT_EQ(listen(fd, 4), 0);
    return fd;
  }

  static HANDLE OpenDevice(const char* path, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD flags = kDeviceFlags) {
    // The FIFO or socket already exists at the path when this is called, so OPEN_ALWAYS opens it;
    // the access and flags defaults suit a port that both sends and receives.
    return CreateFileA(path, access, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, flags, nullptr);
  }

  // Starts an overlapped read that must pend.
  static void StartRead(HANDLE file, void* buffer, DWORD size, Request& request) {
    // The only outcome accepted is FALSE with ERROR_IO_PENDING; callers use this only while no
    // data is waiting for the read.
    EXPECT_FALSE(ReadFile(file, buffer, size, nullptr, &request));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  }

  // An overlapped transfer may pend or be done at once.
  static void Started(BOOL doneAtOnce) {
    // TRUE means the transfer finished during the call. Either way the tests then read the count
    // through ResultOf, which finds the event already set.
    if (!doneAtOnce) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    }
  }

  // The outcome of a request that must complete (failing, not hanging, when it does not).
  static DWORD ResultOf(HANDLE file, Request& request, DWORD* error) {
    *error = ERROR_TIMEOUT;
    // Waiting on the event first keeps the blocking GetOverlappedResult below from hanging the
    // test. On timeout the count is 0 and the error stays ERROR_TIMEOUT.
    if (request.Wait(kSoon) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the request did not complete";
      return 0;
    }
    // The count and the last error are preset to values no test expects, so a call that leaves
    // either untouched shows up in the comparisons.
    DWORD count = 12345;
    SetLastError(ERROR_SUCCESS);
    *error = GetOverlappedResult(file, &request, &count, TRUE) ? ERROR_SUCCESS : GetLastError();
    return count;
  }
};

TEST_F(OverlappedIoTest, TimedOutReadIsCancelledAndLeavesNothingPending) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  Handle device(OpenDevice("C:\\Temp\\Printer"));
  ASSERT_NE(device.value, INVALID_HANDLE_VALUE) << GetLastError();
  HostFd printer(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_GE(printer.fd, 0);

  Request request;
  // Setting the event beforehand checks that starting a read resets it; otherwise the 50 ms wait
  // below would report WAIT_OBJECT_0.
  SetEvent(request.record.hEvent);  // starting resets it
  char cancelled[128];
  // The '#' fill lets the end of the test prove that no byte reached this buffer after
  // cancellation.
  std::memset(cancelled, '#', sizeof cancelled);
  StartRead(device, cancelled, sizeof cancelled, request);
  EXPECT_EQ(request.record.Internal, static_cast<ULONG_PTR>(STATUS_PENDING));
  EXPECT_EQ(request.Wait(50), static_cast<DWORD>(WAIT_TIMEOUT));
  // The device handle is not signalled while its read pends, and is signalled again once the next
  // read has completed, as the last check shows.
  EXPECT_EQ(WaitForSingleObject(device, 0), static_cast<DWORD>(WAIT_TIMEOUT));

  DWORD count;
  // With bWait FALSE a pending request returns at once with ERROR_IO_INCOMPLETE instead of
  // blocking.
  EXPECT_FALSE(GetOverlappedResult(device, &request, &count, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));

  EXPECT_TRUE(CancelIo(device));
  DWORD error;
  // A cancelled read reports 0 bytes, ERROR_OPERATION_ABORTED and STATUS_CANCELLED in Internal,
  // and sets its event.
  EXPECT_EQ(ResultOf(device, request, &error), 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_EQ(request.record.Internal, static_cast<ULONG_PTR>(STATUS_CANCELLED));
  EXPECT_EQ(request.Wait(0), static_cast<DWORD>(WAIT_OBJECT_0));

  // What the printer sends next goes whole to the next read, none of it to the cancelled one.
  HostWrite(printer.fd, "status reply");
  char next[128];
  // The same Request is reused; starting it again resets its event and record.
  StartRead(device, next, sizeof next, request);
  ASSERT_EQ(request.Wait(kSoon), static_cast<DWORD>(WAIT_OBJECT_0));
  // 12 is the length of "status reply", all of which arrives in this one read.
  EXPECT_EQ(ResultOf(device, request, &error), 12u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::string(next, 12), "status reply");
  EXPECT_EQ(std::string(cancelled, sizeof cancelled), std::string(sizeof cancelled, '#'));
  EXPECT_EQ(WaitForSingleObject(device, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(OverlappedIoTest, CancelSelectsByThreadOrByRecord) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  Handle device(OpenDevice("c:\\temp\\printer"));
  HostFd printer(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  Request first, second;
  char firstBuffer[16], secondBuffer[16];
  StartRead(device, firstBuffer, sizeof firstBuffer, first);
  StartRead(device, secondBuffer, sizeof secondBuffer, second);

  // CancelIo only reaches the requests the calling thread started.
  BOOL otherThreadCancel = FALSE;
  // CancelIo from a different thread still returns TRUE, yet cancels neither read, because both
  // were started on the test thread.
  std::thread([&] { otherThreadCancel = CancelIo(device); }).join();
  EXPECT_TRUE(otherThreadCancel);
  EXPECT_FALSE(HasOverlappedIoCompleted(&first));
  EXPECT_FALSE(HasOverlappedIoCompleted(&second));

  // A zeroed record that never started a request matches nothing on the handle.
  OVERLAPPED unknown{};
  EXPECT_FALSE(CancelIoEx(device, &unknown));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
  // CancelIoEx with a record cancels only the request started with it, so second keeps pending.
  EXPECT_TRUE(CancelIoEx(device, &first));
  DWORD error;
  ResultOf(device, first, &error);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  EXPECT_FALSE(HasOverlappedIoCompleted(&second));

  HostWrite(printer.fd, "ok");
  EXPECT_EQ(ResultOf(device, second, &error), 2u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(std::string(secondBuffer, 2), "ok");
  // With a null record CancelIoEx targets every pending request of the handle; none is left after
  // second completed, hence ERROR_NOT_FOUND.
  EXPECT_FALSE(CancelIoEx(device, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_FOUND));
}

TEST_F(OverlappedIoTest, PendingReadDoesNotHoldUpAWriteOnASocket) {
  HostFd listener(Listen("c:\\temp\\printer.sock"));
  Handle device(OpenDevice("c:\\temp\\printer.sock"));
  ASSERT_NE(device.value, INVALID_HANDLE_VALUE) << GetLastError();
  HostFd printer(accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_GE(printer.fd, 0);

  Request reading, writing;
  char reply[128];
  // This read pends on the socket for the whole test; the 1 MiB write started next must complete
  // without waiting for it.
  StartRead(device, reply, sizeof reply, reading);
  const std::vector<char> page = Pattern(1 << 20);
  Started(WriteFile(device, page.data(), static_cast<DWORD>(page.size()), nullptr, &writing));
  EXPECT_EQ(HostReadSlowly(printer.fd, page.size()), page);
  DWORD error;
  EXPECT_EQ(ResultOf(device, writing, &error), page.size());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  // The write's own data did not complete the pending read; only the later reply does.
  EXPECT_FALSE(HasOverlappedIoCompleted(&reading));

  HostWrite(printer.fd, "done");
  EXPECT_EQ(ResultOf(device, reading, &error), 4u);
  EXPECT_EQ(std::string(reply, 4), "done");
}

TEST_F(OverlappedIoTest, LargeWriteToASlowReaderCompletesWhole) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  // Opening the read end non-blocking first gives the FIFO a reader, so the device open for
  // writing below has someone to connect to.
  HostFd printer(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  Handle device(OpenDevice("c:\\temp\\printer", GENERIC_WRITE));
  ASSERT_NE(device.value, INVALID_HANDLE_VALUE) << GetLastError();

  const std::vector<char> job = Pattern(8 << 20);
  Request writing;
  // 8 MiB is far more than the FIFO can buffer, so the write pends until the slow reader has
  // drained it.
  EXPECT_FALSE(WriteFile(device, job.data(), static_cast<DWORD>(job.size()), nullptr, &writing));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  std::vector<char> received;
  std::thread reader([&] { received = HostReadSlowly(printer.fd, job.size()); });
  // Three times kSoon, because the reader needs at least 2048 reads and sleeps on at least 32 of
  // them.
  ASSERT_EQ(writing.Wait(kSoon * 3), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD error;
  EXPECT_EQ(ResultOf(device, writing, &error), job.size());
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
  reader.join();
  // Compared inside EXPECT_TRUE so a mismatch does not print two 8 MiB vectors.
  EXPECT_TRUE(received == job);
}

TEST_F(OverlappedIoTest, ClosingAHandleCancelsItsPendingRead) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  Handle device(OpenDevice("c:\\temp\\printer"));
  HostFd printer(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  Request request;
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  StartRead(device, buffer, sizeof buffer, request);

  // The raw value is kept to ask for the result after Close has marked the wrapper invalid.
  const HANDLE closed = device.value;
  device.Close();
  // Closing the handle by itself completes the pending read as cancelled, with no call to
  // CancelIo.
  EXPECT_EQ(request.record.Internal, static_cast<ULONG_PTR>(STATUS_CANCELLED));
  EXPECT_EQ(request.Wait(0), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD error;
  // The outcome of the cancelled read is still obtained through the closed handle value.
  EXPECT_EQ(ResultOf(closed, request, &error), 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_OPERATION_ABORTED));

  Handle reopened(OpenDevice("c:\\temp\\printer"));
  HostWrite(printer.fd, "later");
  char next[64];
  // The reused request on the new handle receives "later", written before it started, and the
  // cancelled buffer still holds only '#'.
  StartRead(reopened, next, sizeof next, request);
  EXPECT_EQ(ResultOf(reopened, request, &error), 5u);
  EXPECT_EQ(std::string(next, 5), "later");
  EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
}

TEST_F(OverlappedIoTest, DeviceReadTakesWhatArrivesThenReportsTheEnd) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  // Opened only for reading; the blocking open of the write end below then returns, because the
  // device is already the FIFO's reader.
  Handle device(OpenDevice("c:\\temp\\printer", GENERIC_READ));
  {
    // The writer closes at the end of this block, so after its two bytes the FIFO has no writer
    // left.
    HostFd printer(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    HostWrite(printer.fd, "ab");
  }
  Request request;
  char buffer[128];
  DWORD error;
  Started(ReadFile(device, buffer, sizeof buffer, nullptr, &request));
  EXPECT_EQ(ResultOf(device, request, &error), 2u);
  EXPECT_EQ(std::string(buffer, 2), "ab");
  // With no writer and no data, the second read completes with 0 bytes, ERROR_HANDLE_EOF and
  // STATUS_END_OF_FILE.
  Started(ReadFile(device, buffer, sizeof buffer, nullptr, &request));
  EXPECT_EQ(ResultOf(device, request, &error), 0u);
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_EQ(request.record.Internal, static_cast<ULONG_PTR>(STATUS_END_OF_FILE));
}

TEST_F(OverlappedIoTest, WaitingForAResultWithoutAnEvent) {
  const std::string fifo = MakeFifo("c:\\temp\\printer");
  Handle device(OpenDevice("c:\\temp\\printer"));
  HostFd printer(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  // hEvent is null, so no event is set; GetOverlappedResult with bWait TRUE below waits on the
  // device handle instead.
  OVERLAPPED record{};
  char buffer[16];
  EXPECT_FALSE(ReadFile(device, buffer, sizeof buffer, nullptr, &record));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  std::thread printerThread([&] {
    // The 20 ms delay lets the main thread enter the wait before the three bytes arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    HostWrite(printer.fd, "xyz");
  });
  DWORD count = 0;
  EXPECT_TRUE(GetOverlappedResult(device, &record, &count, TRUE));
  EXPECT_EQ(count, 3u);
  printerThread.join();
}

TEST_F(OverlappedIoTest, DiskFilesUseTheRecordsOffset) {
  Handle file(CreateFileA("c:\\temp\\data", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OVERLAPPED, nullptr));
  Request request;
  DWORD error;
  const std::string digits = "0123456789";
  // Writing at offset 4 of a new file leaves bytes 0 to 3 as zeros, so the file holds 14 bytes:
  // four zeros then the ten digits.
  request.record.Offset = 4;
  Started(WriteFile(file, digits.data(), 10, nullptr, &request));
  EXPECT_EQ(ResultOf(file, request, &error), 10u);
  EXPECT_EQ(kelo::testing::ReadHostFile(HostPath("c:\\temp\\data")), std::string(4, '\0') + digits);

  // Offsets count file bytes: offset 7 holds '3' (7 minus 4), so four bytes give "3456"; offset 12
  // with size 8 stops at the end, 14, giving "89"; at or past 14 nothing is read and the error is
  // ERROR_HANDLE_EOF.
  const struct {
    DWORD offset;
    DWORD size;
    const char* expected;
    DWORD error;
  } reads[] = {
      {7, 4, "3456", ERROR_SUCCESS},
      {12, 8, "89", ERROR_SUCCESS},
      {14, 1, "", ERROR_HANDLE_EOF},
      {40, 1, "", ERROR_HANDLE_EOF},
  };
  for (const auto& r : reads) {
    char buffer[16];
    request.record.Offset = r.offset;
    Started(ReadFile(file, buffer, r.size, nullptr, &request));
    const DWORD count = ResultOf(file, request, &error);
    // On end of file the count is 0, so none of the uninitialized buffer is compared.
    EXPECT_EQ(std::string(buffer, count), r.expected) << r.offset;
    EXPECT_EQ(error, r.error) << r.offset;
  }
  // After its requests complete, the disk file handle is signalled.
  EXPECT_EQ(WaitForSingleObject(file, 0), static_cast<DWORD>(WAIT_OBJECT_0));
}

TEST_F(OverlappedIoTest, OverlappedHandlesNeedAValidRecord) {
  Handle file(CreateFileA("c:\\temp\\data", GENERIC_READ, 0, nullptr, CREATE_NEW, FILE_FLAG_OVERLAPPED, nullptr));
  char byte;
  DWORD count;
  // A handle opened with FILE_FLAG_OVERLAPPED refuses a read with no record.
  EXPECT_FALSE(ReadFile(file, &byte, 1, &count, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  OVERLAPPED record{};
  // A file handle where an event is expected makes ReadFile fail with ERROR_INVALID_HANDLE rather
  // than start a read.
  record.hEvent = file;  // not an event
  EXPECT_FALSE(ReadFile(file, &byte, 1, &count, &record));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // A null record is refused as ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(GetOverlappedResult(file, nullptr, &count, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(OverlappedIoTest, SynchronousSocketHandle) {
  HostFd listener(Listen("c:\\temp\\printer.sock"));
  // Without FILE_FLAG_OVERLAPPED the socket handle is synchronous: WriteFile and ReadFile take no
  // record, block, and return the count directly.
  Handle device(OpenDevice("c:\\temp\\printer.sock", GENERIC_READ | GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL));
  ASSERT_NE(device.value, INVALID_HANDLE_VALUE);
  HostFd printer(accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC));
  DWORD count = 0;
  EXPECT_TRUE(WriteFile(device, "ping", 4, &count, nullptr));
  EXPECT_EQ(count, 4u);
  char received[4];
  ASSERT_EQ(read(printer.fd, received, 4), 4);
  EXPECT_EQ(std::string(received, 4), "ping");

  HostWrite(printer.fd, "pong");
  char reply[64];
  // The read returns what has arrived, the four bytes of "pong", without filling the 64-byte
  // buffer.
  EXPECT_TRUE(ReadFile(device, reply, sizeof reply, &count, nullptr));
  EXPECT_EQ(std::string(reply, count), "pong");
}

TEST_F(OverlappedIoTest, SocketWithoutAListenerIsNotReady) {
  const int listener = Listen("c:\\temp\\printer.sock");
  close(listener);  // the socket file stays, nobody answers
  // A socket path with nobody listening does not open: the result is INVALID_HANDLE_VALUE with
  // ERROR_NOT_READY.
  EXPECT_EQ(OpenDevice("c:\\temp\\printer.sock"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_READY));
}

}  // namespace
