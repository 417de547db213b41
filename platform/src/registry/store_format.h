// The registry's store file (ROOT/registry/registry.dat): the whole tree, rewritten on every
// change. Numbers are little-endian; names are UTF-16LE without a terminating NUL.
//
//   header, 24 bytes
//      0   8  magic "KELO-REG"
//      8   4  format version, 1
//     12   4  CRC-32 of the header, taken with this field zero
//     16   8  next key id: ids are never reused, so a handle can tell that its key has gone
//   records to the end of the file, each
//      0   4  marker "KREC"
//      4   4  payload size n
//      8   4  CRC-32 of the payload
//     12   n  payload: a kind byte, then
//               1 key    id u64, parent id u64 (1-4 for the roots HKCR, HKCU, HKLM, HKU),
//                        last write time u64 (FILETIME), name length u32 (units), name
//               2 value  key id u64, type u32, name length u32 (units), name,
//                        data size u32, data (exact bytes, any type)
//
// Keys are written after their parents and values after their keys. Damage costs only the
// part it hits: a record with a bad frame or checksum is skipped and reading resumes at the
// next marker; a key whose parent is unknown, a value whose key is unknown and a name that is
// taken are dropped; a damaged header only loses the next key id, which the records give
// back. A sound header of another version is refused so that it is never overwritten.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "registry/registry_tree.h"

namespace kelo::platform {

struct StoreDecodeReport {
  bool headerDamaged = false;
  size_t partsSkipped = 0;  // records or runs of bytes that could not be used
};

// The store file's bytes for the tree.
std::vector<uint8_t> StoreEncode(const RegistryTree& tree);

// Fills a fresh tree with everything usable in the bytes; false (tree untouched) when the
// header is sound but of another version.
bool StoreDecode(std::span<const uint8_t> bytes, RegistryTree& tree, StoreDecodeReport& report);

}  // namespace kelo::platform
