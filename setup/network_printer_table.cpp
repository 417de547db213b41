#include "network_printer_table.h"

#include <string.h>

NetworkPrinterTable& NetworkPrinters() {
  static NetworkPrinterTable table{};
  return table;
}

void NetworkPrinterLockInit() {
  // Called by the page thread that starts the searches, never by two threads at once.
  static bool initialised = false;
  if (initialised) return;
  InitializeCriticalSection(&NetworkPrinters().lock);
  initialised = true;
}

bool NetworkFieldCopy(char* field, size_t capacity, const char* text, size_t length) {
  if (length >= capacity) return false;
  memcpy(field, text, length);
  field[length] = '\0';
  return true;
}
