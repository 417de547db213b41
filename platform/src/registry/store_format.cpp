/*
 * Turns a RegistryTree into the store file's bytes and back. StoreEncode writes the header, then
 * the roots' values, then every key parent first, each followed by its values, each framed by
 * AppendRecord through a Writer. StoreDecode checks the header with ReadHeader, then walks the
 * records: FramedPayload checks each frame and checksum, ApplyRecord reads the payload through the
 * bounds-checked Reader and attaches it to the tree, and NextMarker finds where to resume after
 * damage. Decoding relies on that write order, since a record can only attach to a key already in
 * the tree.
 */
#include "registry/store_format.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "registry/registry_path.h"

namespace kelo::platform {
namespace {

constexpr uint32_t kStoreVersion = 1;
// 8 bytes of magic, then version, checksum and next key id: 4 + 4 + 8.
constexpr size_t kStoreHeaderSize = 24;
constexpr char kMagic[8] = {'K', 'E', 'L', 'O', '-', 'R', 'E', 'G'};
constexpr uint8_t kMarker[4] = {'K', 'R', 'E', 'C'};
// The marker, payload size and payload checksum that precede every payload: 4 + 4 + 4.
constexpr size_t kRecordFrameSize = 12;
constexpr size_t kChecksumOffset = 12;
constexpr uint8_t kKindKey = 1;
constexpr uint8_t kKindValue = 2;

// Built at compile time so the checksum can consume a byte per step: each entry is its index byte
// run through eight shift-and-xor steps.
constexpr std::array<uint32_t, 256> MakeChecksumTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kChecksumTable = MakeChecksumTable();

// CRC-32 with the polynomial of zip and PNG.
uint32_t StoreChecksum(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t byte : bytes) c = kChecksumTable[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends to the caller's vector, which must outlive the Writer; every integer goes low byte
// first, so U32(0x01020304) appends 04 03 02 01.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint8_t value) { out_.push_back(value); }
  void U32(uint32_t value) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  void U64(uint64_t value) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // The length counts UTF-16 units, not bytes: a 3-unit name takes 4 + 6 bytes.
  void Name(std::u16string_view name) {
    U32(static_cast<uint32_t>(name.size()));
    for (char16_t unit : name) {
      U8(static_cast<uint8_t>(unit));
      U8(static_cast<uint8_t>(unit >> 8));
    }
  }
  void Bytes(std::span<const uint8_t> bytes) { out_.insert(out_.end(), bytes.begin(), bytes.end()); }

 private:
  std::vector<uint8_t>& out_;
};

// Bounds-checked reading; every read fails once the bytes run out.
class Reader {
 public:
  // A failed integer read leaves the position where it was; a failed Name or Bytes has already
  // consumed its length, so callers drop the whole payload on any failure.
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool U8(uint8_t& value) {
    if (left() < 1) return false;
    value = bytes_[at_++];
    return true;
  }
  bool U32(uint32_t& value) {
    if (left() < 4) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool U64(uint64_t& value) {
    if (left() < 8) return false;
    value = 0;
    for (int i = 0; i < 8; ++i) value |= static_cast<uint64_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 8;
    return true;
  }
  bool Name(std::u16string& name, size_t maxUnits) {
    uint32_t units;
    // Comparing with half of what is left avoids computing units * 2: with 5 bytes left, 3 units
    // fail because 2 < 3.
    if (!U32(units) || units > maxUnits || left() / 2 < units) return false;
    name.resize(units);
    for (size_t i = 0; i < units; ++i, at_ += 2) {
      name[i] = static_cast<char16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    }
    return true;
  }
  bool Bytes(std::vector<uint8_t>& data, size_t maxSize) {
    uint32_t size;
    // The size is bounded by maxSize and by the bytes left before anything is allocated for it.
    if (!U32(size) || size > maxSize || left() < size) return false;
    data.assign(bytes_.begin() + static_cast<ptrdiff_t>(at_), bytes_.begin() + static_cast<ptrdiff_t>(at_ + size));
    at_ += size;
    return true;
  }
  size_t left() const { return bytes_.size() - at_; }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// Overwrites four bytes in place, for fields reserved with zeros and filled once their value is
// known; offset + 4 must lie within out.
void PutU32At(std::vector<uint8_t>& out, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32At(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

// Appends one framed record whose payload `fill` writes.
template <typename F>
void AppendRecord(std::vector<uint8_t>& out, F&& fill) {
  // Remembers where this frame starts so the size and checksum placeholders can be patched after
  // the payload is written.
  const size_t frame = out.size();
  out.insert(out.end(), std::begin(kMarker), std::end(kMarker));
  Writer writer(out);
  writer.U32(0);
  writer.U32(0);
  fill(writer);
  // Everything appended since the 12-byte frame is payload.
  const size_t payloadSize = out.size() - frame - kRecordFrameSize;
  PutU32At(out, frame + 4, static_cast<uint32_t>(payloadSize));
  // The checksum covers the payload only, not the marker or size.
  PutU32At(out, frame + 8, StoreChecksum(std::span(out).subspan(frame + kRecordFrameSize)));
}

// Value records carry their key's id so the decoder can find the key, which has to be decoded
// first.
void AppendValues(std::vector<uint8_t>& out, const RegistryKey& key) {
  for (const auto& value : key.values) {
    AppendRecord(out, [&](Writer& writer) {
      writer.U8(kKindValue);
      writer.U64(key.id);
      writer.U32(value.type);
      writer.Name(value.name);
      // Writer::Bytes writes no length, so the size goes first, matching the u32 that
      // Reader::Bytes expects.
      writer.U32(static_cast<uint32_t>(value.data.size()));
      writer.Bytes(value.data);
    });
  }
}

// sound is true only when the magic and checksum both match; version and nextKeyId mean nothing
// otherwise.
struct HeaderFields {
  bool sound = false;
  uint32_t version = 0;
  uint64_t nextKeyId = 0;
};

HeaderFields ReadHeader(std::span<const uint8_t> bytes) {
  HeaderFields header;
  if (bytes.size() < kStoreHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return header;
  // The checksum was taken while its own field was zero, so it is checked on a copy with that
  // field zeroed.
  std::array<uint8_t, kStoreHeaderSize> copy;
  std::memcpy(copy.data(), bytes.data(), kStoreHeaderSize);
  const uint32_t stored = GetU32At(copy, kChecksumOffset);
  std::memset(copy.data() + kChecksumOffset, 0, 4);
  if (StoreChecksum(copy) != stored) return header;
  // These 16 bytes exactly hold version, checksum and next key id, so none of the reads can fail.
  Reader reader(bytes.subspan(8, kStoreHeaderSize - 8));
  uint32_t ignored;
  reader.U32(header.version);
  reader.U32(ignored);
  reader.U64(header.nextKeyId);
  header.sound = true;
  return header;
}

// Applies one record's payload to the tree; false when it cannot be used.
bool ApplyRecord(std::span<const uint8_t> payload, RegistryTree& tree) {
  Reader reader(payload);
  uint8_t kind;
  if (!reader.U8(kind)) return false;
  if (kind == kKindKey) {
    uint64_t id, parentId, lastWriteTime;
    std::u16string name;
    if (!reader.U64(id) || !reader.U64(parentId) || !reader.U64(lastWriteTime) || !reader.Name(name, kRegistryMaxKeyName) ||
        reader.left() != 0 || !RegistryKeyNameIsValid(name)) {
      return false;
    }
    // A key whose parent is not in the tree yet is refused, which is why keys are written parent
    // first.
    RegistryKey* parent = tree.Find(parentId);
    return parent && tree.Attach(*parent, std::move(name), id, lastWriteTime);
  }
  if (kind == kKindValue) {
    uint64_t keyId;
    RegistryValue value;
    if (!reader.U64(keyId) || !reader.U32(value.type) || !reader.Name(value.name, kRegistryMaxValueName) ||
        !reader.Bytes(value.data, kRegistryMaxValueData) || reader.left() != 0) {
      return false;
    }
    RegistryKey* key = tree.Find(keyId);
    return key && tree.AttachValue(*key, std::move(value));
  }
  return false;
}

// The payload of the record framed at `at`, or nothing when the frame or checksum is wrong.
std::optional<std::span<const uint8_t>> FramedPayload(std::span<const uint8_t> bytes, size_t at) {
  // The caller's loop keeps at below bytes.size(), so the subtraction cannot wrap.
  if (bytes.size() - at < kRecordFrameSize || std::memcmp(bytes.data() + at, kMarker, sizeof kMarker) != 0) return std::nullopt;
  const uint32_t size = GetU32At(bytes, at + 4);
  // Compared against what is left rather than adding size to at, which could overflow.
  if (size > bytes.size() - at - kRecordFrameSize) return std::nullopt;
  auto payload = bytes.subspan(at + kRecordFrameSize, size);
  if (StoreChecksum(payload) != GetU32At(bytes, at + 8)) return std::nullopt;
  return payload;
}

// Returns bytes.size() when no marker follows, which ends the decoding loop.
size_t NextMarker(std::span<const uint8_t> bytes, size_t from) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const size_t found = text.find(std::string_view(reinterpret_cast<const char*>(kMarker), sizeof kMarker), from);
  return found == std::string_view::npos ? bytes.size() : found;
}

}  // namespace

std::vector<uint8_t> StoreEncode(const RegistryTree& tree) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  Writer writer(out);
  writer.U32(kStoreVersion);
  writer.U32(0);
  writer.U64(tree.nextKeyId());
  // The checksum is computed over the 24 header bytes while the field still holds the zero written
  // for it, then patched in.
  PutU32At(out, kChecksumOffset, StoreChecksum(out));

  // Roots have no key records, so their values come first and attach to keys the tree already has.
  for (size_t i = 0; i < kRegistryRootCount; ++i) AppendValues(out, tree.Root(static_cast<RegistryRoot>(i)));
  for (const RegistryKey* key : tree.KeysParentFirst()) {
    AppendRecord(out, [&](Writer& record) {
      record.U8(kKindKey);
      record.U64(key->id);
      record.U64(key->parent->id);
      record.U64(key->lastWriteTime);
      record.Name(key->name);
    });
    AppendValues(out, *key);
  }
  return out;
}

bool StoreDecode(std::span<const uint8_t> bytes, RegistryTree& tree, StoreDecodeReport& report) {
  const HeaderFields header = ReadHeader(bytes);
  // A sound header of another version stops decoding before the tree is touched; an unsound one
  // does not stop it.
  if (header.sound && header.version != kStoreVersion) return false;
  report.headerDamaged = !header.sound;
  if (header.sound) tree.RaiseNextKeyId(header.nextKeyId);

  // Without a trustworthy header its length is not relied on; decoding starts at the first marker
  // found anywhere.
  size_t at = header.sound ? kStoreHeaderSize : NextMarker(bytes, 0);
  while (at < bytes.size()) {
    auto payload = FramedPayload(bytes, at);
    if (payload) {
      if (!ApplyRecord(*payload, tree)) ++report.partsSkipped;
      // A well-framed record is stepped over whole, whether or not it could be applied.
      at += kRecordFrameSize + payload->size();
      continue;
    }
    ++report.partsSkipped;
    // Searching from at + 1 keeps the same bad marker from being found again; a run of garbage
    // between two markers counts as one skipped part.
    at = NextMarker(bytes, at + 1);
  }
  return true;
}

}  // namespace kelo::platform
