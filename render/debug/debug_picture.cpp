/*
 * Writes a 24-bit bottom-up BMP of a page for inspection. It builds the 54 header bytes
 * little-endian by hand, then writes the headers and the pixel rows to a numbered file under
 * c:\temp.
 */
#include "debug/debug_picture.h"

#include <atomic>
#include <stdio.h>

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
// 14 + 40 = 54 bytes, which is also the offset of the pixel data.
constexpr DWORD kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// Concurrent pages get distinct numbers.
std::atomic<unsigned> g_pictureCounter{0};

void Put16(BYTE* at, DWORD value) {
  at[0] = static_cast<BYTE>(value);
  at[1] = static_cast<BYTE>(value >> 8);
}

void Put32(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

// The file and information headers of a 24-bit bottom-up picture, little-endian.
void HeadersFill(BYTE* headers, DWORD imageSize, LONG width, LONG height) {
  BYTE* file = headers;
  file[0] = 'B';
  file[1] = 'M';
  // The file size is the image size plus 54. A 3000-byte row × 1000 rows gives 3,000,054.
  Put32(file + 2, imageSize + kHeadersSize);
  Put16(file + 6, 0);
  Put16(file + 8, 0);
  Put32(file + 10, kHeadersSize);
  BYTE* info = headers + kFileHeaderSize;
  Put32(info + 0, kInfoHeaderSize);
  Put32(info + 4, static_cast<DWORD>(width));
  Put32(info + 8, static_cast<DWORD>(height));  // positive: rows bottom-up
  Put16(info + 12, 1);                          // planes
  Put16(info + 14, 24);                         // bits per pixel
  Put32(info + 16, 0);                          // no compression
  Put32(info + 20, imageSize);
  // Offsets 24..39 hold the two resolutions and the two colour counts, all zero.
  for (DWORD at = 24; at < kInfoHeaderSize; at += 4) Put32(info + at, 0);  // resolutions, colour counts
}

BOOL FileWrite(HANDLE file, const BYTE* data, DWORD size) {
  DWORD written = 0;
  return WriteFile(file, data, size, &written, NULL) && written == size;
}

}  // namespace

void DebugPictureWrite(const BYTE* pixels, DWORD rowBytes, LONG width, LONG height) {
  // The number is taken before any check, so even a skipped call uses one up.
  const unsigned number = g_pictureCounter.fetch_add(1);
  // A negative height counts as zero rows.
  const ULONGLONG imageSize = static_cast<ULONGLONG>(rowBytes) * static_cast<ULONGLONG>(height > 0 ? height : 0);
  // The file's size field is 32 bits wide.
  if (width <= 0 || height <= 0 || imageSize > 0xFFFFFFFFull - kHeadersSize) return;

  char name[32];
  // The name is at most 27 characters even with a ten-digit number, so it fits in 32.
  snprintf(name, sizeof name, "c:\\temp\\kelo_%03u.bmp", number);
  CreateDirectoryA("c:\\temp", NULL);
  // CREATE_ALWAYS replaces an existing file with the same number.
  HANDLE file = CreateFileA(name, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  BYTE headers[kHeadersSize];
  HeadersFill(headers, static_cast<DWORD>(imageSize), width, height);
  // The pixels are written only after the headers were written in full.
  if (FileWrite(file, headers, sizeof headers)) FileWrite(file, pixels, static_cast<DWORD>(imageSize));
  CloseHandle(file);
}
