// The network printers the search found: one process-wide table, read by the printer page and
// filled by the search thread, both under the list lock.
#pragma once

#include <stddef.h>

#include "win32.h"

struct NetworkPrinterEntry {
  char host[32];  // the IP address text
  char port[32];  // decimal text
  char location[64];
  char friendlyName[64];
};

static_assert(sizeof(NetworkPrinterEntry) == 192);
static_assert(offsetof(NetworkPrinterEntry, port) == 32 && offsetof(NetworkPrinterEntry, location) == 64 &&
              offsetof(NetworkPrinterEntry, friendlyName) == 128);

inline constexpr int kNetworkPrinterSlots = 16;
inline constexpr int kNetworkPrinterCountMax = 15;

struct NetworkPrinterTable {
  CRITICAL_SECTION lock;  // the list lock, see NetworkPrinterLockInit
  NetworkPrinterEntry entries[kNetworkPrinterSlots];
  int count;
};

NetworkPrinterTable& NetworkPrinters();

// Initialises the list lock on the first call only.
void NetworkPrinterLockInit();

// Copies `text` (NUL-terminated) into a field of `capacity` bytes; false, leaving the field
// untouched, when it does not fit.
bool NetworkFieldCopy(char* field, size_t capacity, const char* text, size_t length);
