// Builds driver data files byte by byte at the offsets of the file layout, independently of
// the record's structure: a 256-byte header, then the tables in the order they are added.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kelo::testing {

// Header offsets of the data file.
enum ModelFileOffset : size_t {
  kSignatureAt = 0,
  kHeaderSizeAt = 8,
  kExtraSizeAt = 10,
  kDeviceNameAt = 12,
  kMaxWidthAt = 44,
  kMaxLengthAt = 48,
  kMarginLeftAt = 52,
  kMarginTopAt = 56,
  kMarginRightAt = 60,
  kMarginBottomAt = 64,
  kFlagsAt = 68,
  kPlotResolutionXAt = 72,
  kPlotResolutionYAt = 76,
  kRasterResolutionXAt = 80,
  kRasterResolutionYAt = 82,
  kDeviceLevelAt = 84,
  kMaxScaleAt = 86,
  kPenCountAt = 88,
  kMaxCopiesAt = 90,
  kPointLimitAt = 92,
  kMaxQualityAt = 94,
  kTrayWidthAt = 96,
  kTrayLengthAt = 100,
  kColourInfoAt = 104,  // 30 × i32: red x y Y, green, blue, cyan, magenta, yellow, white, gammas, dyes
  kCyanYAt = 104 + 11 * 4,
  kDevPelsDpiAt = 224,
  kHtPatternSizeAt = 228,
  kInitStringAt = 232,  // descriptors: u16 count, u16 entry size, u32 file position
  kFormsAt = 240,
  kPensAt = 248,
};

struct FormValues {
  std::string name;
  int32_t width;
  int32_t length;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

inline void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

class ModelFile {
 public:
  // A sane colour raster model with room for 105.918 × 254 mm labels and no tables.
  ModelFile() : bytes_(256, 0) {
    std::memcpy(bytes_.data(), "Plot", 4);
    Put16(bytes_, kHeaderSizeAt, 256);
    Name(kDeviceNameAt, "TEST MODEL");
    Put32(bytes_, kMaxWidthAt, 105918);
    Put32(bytes_, kMaxLengthAt, 254000);
    Put32(bytes_, kFlagsAt, 0x0083);  // raster, colour, roll paper
    Put32(bytes_, kPlotResolutionXAt, 300);
    Put32(bytes_, kPlotResolutionYAt, 300);
    Put16(bytes_, kRasterResolutionXAt, 300);
    Put16(bytes_, kRasterResolutionYAt, 300);
    Put16(bytes_, kMaxScaleAt, 400);
    Put16(bytes_, kMaxCopiesAt, 999);
    Put16(bytes_, kMaxQualityAt, 4);
    for (size_t i = 0; i < 30; ++i) Put32(bytes_, kColourInfoAt + 4 * i, static_cast<uint32_t>(1000 + i));
    Put32(bytes_, kDevPelsDpiAt, 300);
    Put32(bytes_, kHtPatternSizeAt, 5);
  }

  void Set16(size_t at, uint32_t value) { Put16(bytes_, at, value); }
  void Set32(size_t at, uint32_t value) { Put32(bytes_, at, value); }
  uint32_t Get32(size_t at) const {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_.at(at + i)) << (8 * i);
    return value;
  }

  // Writes up to 32 bytes of `name` at `at`, with no terminator when it fills all 32.
  void Name(size_t at, const std::string& name) {
    for (size_t i = 0; i < 32; ++i) bytes_.at(at + i) = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
  }

  // Appends a form table and points the form descriptor at it.
  void Forms(const std::vector<FormValues>& forms) {
    const size_t at = bytes_.size();
    Descriptor(kFormsAt, static_cast<uint32_t>(forms.size()), 56, static_cast<uint32_t>(at));
    bytes_.resize(at + 56 * forms.size(), 0);
    for (size_t i = 0; i < forms.size(); ++i) {
      const size_t entry = at + 56 * i;
      Name(entry, forms[i].name);
      const int32_t values[] = {forms[i].width, forms[i].length, forms[i].left, forms[i].top, forms[i].right, forms[i].bottom};
      for (size_t v = 0; v < 6; ++v) Put32(bytes_, entry + 32 + 4 * v, static_cast<uint32_t>(values[v]));
    }
  }

  // Appends a pen table and points the pen descriptor at it.
  void Pens(const std::vector<uint16_t>& pens) {
    const size_t at = bytes_.size();
    Descriptor(kPensAt, static_cast<uint32_t>(pens.size()), 2, static_cast<uint32_t>(at));
    for (const uint16_t pen : pens) {
      bytes_.push_back(static_cast<uint8_t>(pen));
      bytes_.push_back(static_cast<uint8_t>(pen >> 8));
    }
  }

  // Appends bytes to the variable part, for example an init string or padding.
  size_t Append(const std::string& data) {
    const size_t at = bytes_.size();
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return at;
  }

  void Descriptor(size_t at, uint32_t count, uint32_t size, uint32_t position) {
    Put16(bytes_, at, count);
    Put16(bytes_, at + 2, size);
    Put32(bytes_, at + 4, position);
  }

  // The file, its extra size counting everything behind the header.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes = bytes_;
    Put16(bytes, kExtraSizeAt, static_cast<uint32_t>(bytes.size() - 256));
    return bytes;
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace kelo::testing
