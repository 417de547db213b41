// Settings records and settings files as bytes at the offsets of their format, independently
// of the record's structure, and the test models the settings tests merge against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "model/model_record.h"
#include "model_file_builder.h"

namespace kelo::testing {

// Offsets of the record's fields.
enum SettingsOffset : size_t {
  kDmDeviceNameAt = 0,
  kSpecVersionAt = 64,
  kDriverVersionAt = 66,
  kSizeAt = 68,
  kDriverExtraAt = 70,
  kFieldsAt = 72,
  kOrientationAt = 76,
  kPaperSizeAt = 78,
  kPaperLengthAt = 80,
  kPaperWidthAt = 82,
  kScaleAt = 84,
  kCopiesAt = 86,
  kPrintQualityAt = 90,
  kColourAt = 92,
  kDuplexAt = 94,
  kYResolutionAt = 96,
  kFormNameAt = 102,
  kPelsWidthAt = 172,
  kPelsHeightAt = 176,
  kMediaTypeAt = 196,
  kExtAt = 220,  // KeloprnExtT, 596 bytes
  kCutPosAt = 220,
  kCutPagesAt = 224,
  kCutModeAt = 228,
  kPageKindsAt = 232,
  kPageGapAt = 236,
  kMarginAt = 240,  // four u32: top, bottom, left, right
  kUnitAt = 256,
  kMirrorAt = 260,
  kImg180At = 264,
  kScaleModeAt = 268,
  kColourRAt = 272,
  kColourGAt = 276,
  kColourBAt = 280,
  kBrightAt = 284,
  kContrastAt = 288,
  kMonoAt = 292,
  kQualityIdxAt = 296,
  kCmsModeAt = 300,
  kCmsProfileAt = 304,
  kPrivSignatureAt = 816,
  kPrivVersionAt = 820,
  kPrivFlagsAt = 824,
  kColourAdjAt = 828,  // twelve u16: size, flags, illuminant, r g b gamma, black, white, contrast, brightness, colourfulness, tint
  kReservedAt = 852,
};

constexpr size_t kRecordSize = 1008;
constexpr size_t kExtSize = 596;

// dmFields bits, as the standard numbers them.
constexpr uint32_t kOrientationBit = 0x1, kPaperSizeBit = 0x2, kPaperLengthBit = 0x4, kPaperWidthBit = 0x8;
constexpr uint32_t kScaleBit = 0x10, kCopiesBit = 0x100, kQualityBit = 0x400, kColourBit = 0x800;
constexpr uint32_t kYResolutionBit = 0x2000, kFormNameBit = 0x10000, kMediaTypeBit = 0x2000000;
constexpr uint32_t kPaperBits = kPaperSizeBit | kPaperLengthBit | kPaperWidthBit | kFormNameBit;
constexpr uint32_t kColourAdjRepaired = 0x20000000;

// A little-endian byte image of a record or file.
class Bytes {
 public:
  explicit Bytes(size_t size = kRecordSize) : bytes_(size, 0) {}
  explicit Bytes(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  uint32_t U16(size_t at) const { return bytes_.at(at) | (bytes_.at(at + 1) << 8); }
  int32_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_.at(at + i)) << (8 * i);
    return value;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  Bytes& Set16(size_t at, int32_t value) {
    Put16(bytes_, at, static_cast<uint32_t>(value));
    return *this;
  }
  Bytes& Set32(size_t at, int64_t value) {
    Put32(bytes_, at, static_cast<uint32_t>(value));
    return *this;
  }
  // UTF-16 text of `units` units at `at`, NUL-padded (no NUL when the text fills them).
  Bytes& SetText(size_t at, const std::u16string& text, size_t units = 32) {
    for (size_t i = 0; i < units; ++i) Set16(at + 2 * i, i < text.size() ? text[i] : 0);
    return *this;
  }
  std::u16string Text(size_t at, size_t units = 32) const {
    std::u16string text;
    for (size_t i = 0; i < units && U16(at + 2 * i) != 0; ++i) text.push_back(static_cast<char16_t>(U16(at + 2 * i)));
    return text;
  }
  std::vector<uint8_t> Slice(size_t at, size_t size) const {
    return std::vector<uint8_t>(bytes_.begin() + static_cast<ptrdiff_t>(at), bytes_.begin() + static_cast<ptrdiff_t>(at + size));
  }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& vector() { return bytes_; }
  const std::vector<uint8_t>& vector() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A record as this driver family writes it: sizes, the private header and a valid colour
// adjustment, with `fields` set and nothing else.
inline Bytes RecordWithFields(uint32_t fields) {
  Bytes record;
  record.Set16(kSpecVersionAt, 0x0401).Set16(kDriverVersionAt, 0x0500).Set16(kSizeAt, 220).Set16(kDriverExtraAt, 788);
  record.Set32(kFieldsAt, fields);
  std::memcpy(record.data() + kPrivSignatureAt, "MDEP", 4);
  record.Set32(kPrivVersionAt, 0x1000);
  const uint16_t adjustment[12] = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
  for (size_t i = 0; i < 12; ++i) record.Set16(kColourAdjAt + 2 * i, adjustment[i]);
  return record;
}

struct ModelFree {
  void operator()(ModelRecord* model) const { ModelRecordFree(model); }
};
using Model = std::unique_ptr<ModelRecord, ModelFree>;

// The test model's forms: the default (second) one is 100 mm square; the third has margins;
// the fourth rounds to 1016 × 508 tenths of a millimetre.
inline const std::vector<FormValues>& TestForms() {
  static const std::vector<FormValues> forms = {
      {"Roll Paper 100(mm)x150(mm)", 100000, 150000},
      {"Roll Paper 100(mm)x100(mm)", 100000, 100000},
      {"Roll Paper 80(mm)x50(mm)", 80000, 50000, 1000, 2000, 3000, 4000},
      {"Odd 101.55x50.849", 101550, 50849},
  };
  return forms;
}

// A colour raster model, 105.918 mm × 254 mm at most, scale to 400 %, 999 copies, four
// qualities, with `forms`; `adjust` may change its file first.
template <typename Adjust>
Model ModelMake(const std::vector<FormValues>& forms, Adjust adjust) {
  ModelFile file;
  if (!forms.empty()) file.Forms(forms);
  else file.Append(std::string(8, '\0'));  // a data file needs a variable part
  adjust(file);
  const std::vector<uint8_t> bytes = file.Bytes();
  Model model(ModelRecordLoadBytes(bytes.data(), bytes.size()));
  EXPECT_NE(model, nullptr);
  return model;
}

inline Model ModelMake(const std::vector<FormValues>& forms = TestForms()) {
  return ModelMake(forms, [](ModelFile&) {});
}

}  // namespace kelo::testing
