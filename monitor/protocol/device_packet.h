// The printer's command packet on its USB channel, the status record it answers with, the
// command codes and the result codes of one exchange. Little-endian, as on the wire.
// The virtual printer (sim/) has its own codec of these packets, kept apart on purpose: two
// independent readings catch a mistake on either side (see common/job/page_record.h).
#pragma once

#include <bit>
#include <cstddef>

#include "win32.h"

static_assert(std::endian::native == std::endian::little, "the packets are laid out as they travel");

#define DEVICE_PACKET_SIZE 128
#define DEVICE_PACKET_HEADER_SIZE 16
#define DEVICE_PAYLOAD_MAX (DEVICE_PACKET_SIZE - DEVICE_PACKET_HEADER_SIZE)

#define DEVICE_MAGIC1 0xA5A5A5A5u
#define DEVICE_MAGIC2 0x5A5A5A5Au

// Command codes (Cmd).
#define CMD_GET_PRN_STATUS 0u
#define CMD_PRINT_PAGE 1u
#define CMD_PRN_HEAD_CLENING 2u
#define CMD_CHANGE_CARTRIDGE 3u
#define CMD_CHECK_STATUS 4u
#define CMD_EJECT_PAPER 5u
#define CMD_FW_UPDATE 6u
#define CMD_START_DOCUMENT 7u
#define CMD_END_DOCUMENT 8u

// Result codes of SendPrinterCmd; the same values reach local clients as ComStatus.
#define PRN_CMD_SUCCESS 1
#define PRN_CMD_NO_DEVICE (-1)
#define PRN_CMD_WRITE_FAILED (-2)
#define PRN_CMD_READ_FAILED (-3)
#define PRN_CMD_BAD_RESPONSE (-4)
#define PRN_CMD_RESPONSE_TOO_LONG (-5)
#define PRN_CMD_REQUEST_TOO_LONG (-6)

// PrintStatus values.
#define PRINT_STATUS_ERROR 0u
#define PRINT_STATUS_BUSY 2u
#define PRINT_STATUS_IDLE 4u
#define PRINT_STATUS_CHECKING 8u

typedef struct _DevicePacket {
  DWORD Magic1;
  DWORD Magic2;
  DWORD Cmd;
  DWORD pLen;  // 16 + payload length
  BYTE payload[DEVICE_PAYLOAD_MAX];
} DevicePacket;

typedef struct _PrinterStatusRecord {
  DWORD PrintStatus;
  DWORD QueueCount;
  DWORD PaperStatus;
  DWORD Reserved;
  DWORD InkRemaining;
  DWORD MagentaLevel;
  DWORD YellowLevel;
  DWORD FreeMemory;
} PrinterStatusRecord;

static_assert(sizeof(DevicePacket) == DEVICE_PACKET_SIZE);
static_assert(offsetof(DevicePacket, Magic2) == 4 && offsetof(DevicePacket, Cmd) == 8);
static_assert(offsetof(DevicePacket, pLen) == 12 && offsetof(DevicePacket, payload) == DEVICE_PACKET_HEADER_SIZE);

static_assert(sizeof(PrinterStatusRecord) == 32);
static_assert(offsetof(PrinterStatusRecord, QueueCount) == 4 && offsetof(PrinterStatusRecord, PaperStatus) == 8);
static_assert(offsetof(PrinterStatusRecord, Reserved) == 12 && offsetof(PrinterStatusRecord, InkRemaining) == 16);
static_assert(offsetof(PrinterStatusRecord, MagentaLevel) == 20 && offsetof(PrinterStatusRecord, YellowLevel) == 24);
static_assert(offsetof(PrinterStatusRecord, FreeMemory) == 28);
