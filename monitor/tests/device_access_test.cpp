// The monitor's device layer against virtual printers through the stand-in's USB devices:
// finding the printer of a port, the command exchange and its result codes, and the bounded
// transfers.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device_lookup.h"
#include "device_transfer.h"
#include "monitor_log.h"
#include "monitor_state.h"
#include "device_lock_fixture.h"
#include "monitor_test_support.h"
#include "printer_command.h"
#include "protocol/device_packet.h"

namespace {

using kelo::monitor::testing::DeviceLockedPrinterTest;
using kelo::sim::Fault;
using kelo::sim::FaultKind;

class DeviceAccess : public DeviceLockedPrinterTest {
 protected:
  static LONG StartDocument(HANDLE device, PrinterStatusRecord* status) {
    return SendPrinterCmd(device, CMD_START_DOCUMENT, nullptr, 0, status, sizeof *status);
  }
};

TEST_F(DeviceAccess, ThePortNumberPicksTheMakersPrinterAndNeverAnotherMakers) {
  // Another maker's printer comes first in the device table and has the same port number.
  kelo::sim::VirtualPrinter* other = PrinterPlug(2, "AAOTHER", "Zentro Label 5");
  kelo::sim::VirtualPrinter* first = PrinterPlug(1, "SIM001");
  kelo::sim::VirtualPrinter* second = PrinterPlug(2, "SIM002");
  ASSERT_TRUE(other && first && second);

  HANDLE device = OpenPrinterDevice(u"USB002");
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  PrinterStatusRecord status{};
  EXPECT_EQ(StartDocument(device, &status), PRN_CMD_SUCCESS);
  CloseHandle(device);
  EXPECT_EQ(second->printer().Snapshot().documents, 1u);
  EXPECT_EQ(first->printer().Snapshot().documents, 0u);
  EXPECT_EQ(other->printer().Snapshot().documents, 0u);

  // The number after "USB" is decimal, with or without leading zeros.
  device = OpenPrinterDevice(u"USB1");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  EXPECT_EQ(StartDocument(device, &status), PRN_CMD_SUCCESS);
  CloseHandle(device);
  EXPECT_EQ(first->printer().Snapshot().documents, 1u);

  for (const char16_t* missing : {u"USB003", u"USB000", u"USB", u"USBX1"}) {
    EXPECT_EQ(OpenPrinterDevice(missing), INVALID_HANDLE_VALUE);
  }
}

TEST_F(DeviceAccess, TheInstancePathMatchesTheInterfacePathWithHashesInAnotherCase) {
  ASSERT_TRUE(PrinterPlug(7, "Sim007x"));
  // What the lookup compares: the instance path with backslashes and upper case letters in the
  // registry, the interface path with "#" in lower case and the class after it.
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}",
                          0, KEY_READ, &key),
            ERROR_SUCCESS);
  char16_t name[256];
  DWORD length = 256;
  ASSERT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  HKEY sub;
  ASSERT_EQ(RegOpenKeyExW(key, name, 0, KEY_READ, &sub), ERROR_SUCCESS);
  char16_t instance[256] = {};
  DWORD size = sizeof instance - 2;
  ASSERT_EQ(RegQueryValueExW(sub, u"DeviceInstance", nullptr, nullptr, reinterpret_cast<BYTE*>(instance), &size), ERROR_SUCCESS);
  RegCloseKey(sub);
  RegCloseKey(key);
  const std::u16string text(instance);
  EXPECT_NE(text.find(u'\\'), std::u16string::npos);
  EXPECT_NE(text.find(u"VID_4B45"), std::u16string::npos);

  HANDLE device = OpenPrinterDevice(u"USB007");
  ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
  PrinterStatusRecord status{};
  EXPECT_EQ(StartDocument(device, &status), PRN_CMD_SUCCESS);
  CloseHandle(device);
}

TEST_F(DeviceAccess, TheExchangeCopiesTheStatusRecordOfTheAnswer) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  printer->printer().SetCoverOpen(true);
  HANDLE device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  const DWORD argument = 256;
  PrinterStatusRecord status{};
  EXPECT_EQ(SendPrinterCmd(device, CMD_GET_PRN_STATUS, &argument, sizeof argument, &status, sizeof status), PRN_CMD_SUCCESS);
  CloseHandle(device);
  // Cover open: PaperStatus 2, and a printer with a paper fault is in error.
  EXPECT_EQ(status.PaperStatus, 2u);
  EXPECT_EQ(status.PrintStatus, PRINT_STATUS_ERROR);
  EXPECT_EQ(printer->printer().Snapshot().lastStatusArgument, 256u);
}

TEST_F(DeviceAccess, PayloadsBeyond112BytesFailWithoutDeviceIo) {
  // A plain file stands in for the device: any I/O would show in its size.
  CreateDirectoryA("c:\\temp", nullptr);
  HANDLE file = CreateFileA("c:\\temp\\probe", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BYTE request[113] = {};
  BYTE response[113];
  std::memset(response, 0xCC, sizeof response);
  EXPECT_EQ(SendPrinterCmd(file, CMD_CHECK_STATUS, nullptr, 0, response, 113), PRN_CMD_RESPONSE_TOO_LONG);
  EXPECT_EQ(SendPrinterCmd(file, CMD_PRN_HEAD_CLENING, request, 113, response, 32), PRN_CMD_REQUEST_TOO_LONG);
  // Both too long: the response length is checked first.
  EXPECT_EQ(SendPrinterCmd(file, CMD_PRN_HEAD_CLENING, request, 113, response, 113), PRN_CMD_RESPONSE_TOO_LONG);
  EXPECT_EQ(GetFileSize(file, nullptr), 0u);
  CloseHandle(file);
  for (BYTE byte : response) ASSERT_EQ(byte, 0xCC);
}

struct AnswerFaultCase {
  const char* name;
  Fault fault;
  LONG expected;
};

class AnswerFaults : public DeviceAccess, public ::testing::WithParamInterface<AnswerFaultCase> {};

TEST_P(AnswerFaults, AMalformedOrShortAnswerFailsAndLeavesTheResponseAlone) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  std::string error;
  ASSERT_TRUE(printer->faults().SetForNext(1, GetParam().fault, &error)) << error;
  HANDLE device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  PrinterStatusRecord status;
  std::memset(&status, 0xCC, sizeof status);
  EXPECT_EQ(SendPrinterCmd(device, CMD_CHECK_STATUS, nullptr, 0, &status, sizeof status), GetParam().expected);
  const auto* bytes = reinterpret_cast<const BYTE*>(&status);
  for (size_t i = 0; i < sizeof status; ++i) ASSERT_EQ(bytes[i], 0xCC) << i;
  // The fault was for one exchange: the next one on the same handle is whole again.
  EXPECT_EQ(SendPrinterCmd(device, CMD_CHECK_STATUS, nullptr, 0, &status, sizeof status), PRN_CMD_SUCCESS);
  CloseHandle(device);
}

INSTANTIATE_TEST_SUITE_P(Exchange, AnswerFaults,
                         ::testing::Values(AnswerFaultCase{"PLenOfNoPayload", Fault{FaultKind::kBadPLen, 16u}, PRN_CMD_BAD_RESPONSE},
                                           AnswerFaultCase{"PLenOneTooLong", Fault{FaultKind::kBadPLen, 16u + 33u}, PRN_CMD_BAD_RESPONSE},
                                           AnswerFaultCase{"PLenOneTooShort", Fault{FaultKind::kBadPLen, 16u + 31u}, PRN_CMD_BAD_RESPONSE},
                                           AnswerFaultCase{"EchoOfAnotherCommand", Fault{FaultKind::kBadEcho, std::nullopt},
                                                           PRN_CMD_BAD_RESPONSE},
                                           AnswerFaultCase{"SwappedMagic", Fault{FaultKind::kBadMagic, std::nullopt}, PRN_CMD_BAD_RESPONSE},
                                           AnswerFaultCase{"ReadOf127Bytes", Fault{FaultKind::kShortRead, 127u}, PRN_CMD_READ_FAILED}),
                         [](const ::testing::TestParamInfo<AnswerFaultCase>& param) { return std::string(param.param.name); });

TEST_F(DeviceAccess, APrinterThatNeverAnswersTimesOutWithNothingLeftPending) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  std::string error;
  ASSERT_TRUE(printer->faults().SetForNext(1, Fault{FaultKind::kNoAnswer, std::nullopt}, &error)) << error;
  HANDLE device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  DevicePacket request{};
  request.Magic1 = DEVICE_MAGIC1;
  request.Magic2 = DEVICE_MAGIC2;
  request.Cmd = CMD_CHECK_STATUS;
  request.pLen = DEVICE_PACKET_HEADER_SIZE;
  DWORD moved = 99;
  ASSERT_EQ(WritePortAct(device, event, reinterpret_cast<BYTE*>(&request), sizeof request, &moved), 1u);
  EXPECT_EQ(moved, sizeof request);
  DevicePacket answer;
  moved = 99;
  EXPECT_EQ(ReadExact(device, event, reinterpret_cast<BYTE*>(&answer), &moved), 0u);
  EXPECT_EQ(moved, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));

  // No read of the timed-out transfer is still waiting: the next exchange gets its own answer whole.
  PrinterStatusRecord status{};
  EXPECT_EQ(SendPrinterCmd(device, CMD_CHECK_STATUS, nullptr, 0, &status, sizeof status), PRN_CMD_SUCCESS);
  CloseHandle(event);
  CloseHandle(device);
}

TEST_F(DeviceAccess, AWriteThatCompletesShortReportsNoBytes) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  kelo::testing::DebugCapture debug;
  MonitorLogOpen();
  HANDLE device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Far more than the printer takes of a packet that is not one: it hangs up after the first
  // bytes, so the write ends with part of the data gone and no error.
  std::vector<BYTE> data(64u << 20, 0x11);
  DWORD written = 99;
  EXPECT_EQ(WritePortAct(device, event, data.data(), static_cast<DWORD>(data.size()), &written), 0u);
  EXPECT_EQ(written, 0u);
  CloseHandle(event);
  CloseHandle(device);
  MonitorLogClose();

  unsigned wentOut = 0;
  unsigned asked = 0;
  bool mismatchLogged = false;
  for (const std::string& text : debug.Texts()) {
    const std::size_t at = text.find("Send Size Missmatch ");
    if (at == std::string::npos) continue;
    mismatchLogged = std::sscanf(text.c_str() + at, "Send Size Missmatch %x %x", &wentOut, &asked) == 2;
  }
  ASSERT_TRUE(mismatchLogged) << ::testing::PrintToString(debug.Texts());
  EXPECT_EQ(asked, data.size());
  EXPECT_GT(wentOut, 0u);
  EXPECT_LT(wentOut, data.size());
}

TEST_F(DeviceAccess, AResponsePayloadOfExactly112BytesIsAccepted) {
  kelo::sim::VirtualPrinter* printer = PrinterPlug(1, "SIM001");
  ASSERT_TRUE(printer);
  std::string error;
  // The printer answers with the largest payload a packet holds: its status record, then zeros.
  ASSERT_TRUE(printer->faults().SetForNext(1, Fault{FaultKind::kBadPLen, 16u + 112u}, &error)) << error;
  HANDLE device = OpenPrinterDevice(u"USB001");
  ASSERT_NE(device, INVALID_HANDLE_VALUE);
  BYTE response[112];
  std::memset(response, 0xCC, sizeof response);
  const DWORD argument = 256;
  EXPECT_EQ(SendPrinterCmd(device, CMD_GET_PRN_STATUS, &argument, sizeof argument, response, sizeof response), PRN_CMD_SUCCESS);
  CloseHandle(device);
  PrinterStatusRecord status;
  std::memcpy(&status, response, sizeof status);
  EXPECT_EQ(status.PrintStatus, PRINT_STATUS_IDLE);
  for (std::size_t i = sizeof status; i < sizeof response; ++i) ASSERT_EQ(response[i], 0) << "byte " << i;
}

TEST_F(DeviceAccess, AFailedWriteReportsNoBytes) {
  CreateDirectoryA("c:\\temp", nullptr);
  HANDLE file = CreateFileA("c:\\temp\\readonly", GENERIC_READ, 0, nullptr, CREATE_ALWAYS, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  BYTE data[128] = {};
  DWORD written = 99;
  EXPECT_EQ(WritePortAct(file, event, data, sizeof data, &written), 0u);
  EXPECT_EQ(written, 0u);
  // A read that ends early (the file holds nothing) is a failure with nothing reported either.
  DWORD read = 99;
  EXPECT_EQ(ReadPortAct(file, event, data, sizeof data, &read), 0u);
  EXPECT_EQ(read, 0u);
  CloseHandle(event);
  CloseHandle(file);
}

}  // namespace
