#include "colour/clamp_table.h"

namespace {

ClampTable ClampTableBuild(void) {
  ClampTable table;
  for (int i = 0; i < CLAMP_TABLE_SIZE; ++i) {
    const int value = i - CLAMP_TABLE_ZERO;
    table.entries[i] = static_cast<BYTE>(value < 0 ? 0 : value > 255 ? 255 : value);
  }
  return table;
}

}  // namespace

const ClampTable* ClampTableGet(void) {
  // A function-local static is initialised exactly once; threads arriving meanwhile wait for it.
  static const ClampTable table = ClampTableBuild();
  return &table;
}
