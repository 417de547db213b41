/*
 * Sizes page data and builds, copies and checks the 128-byte page header whose layout
 * page_record.h asserts.
 */
#include "job/page_record.h"

#include <string.h>

BOOL PageDataLengthFor(LONG width, LONG height, DWORD* dataLength) {
  if (width <= 0 || height <= 0) return FALSE;
  // Done in 64 bits: even two maximal LONG sides times 3 stay below 2^64. Example: 1252 x 3000 x 3
  // = 11268096, already a multiple of 128. A 1 x 1 picture gives 3, which rounds to 128.
  const ULONGLONG picture = static_cast<ULONGLONG>(width) * static_cast<ULONGLONG>(height) * PAGE_BYTES_PER_PIXEL;
  const ULONGLONG length = (picture + PAGE_DATA_ALIGNMENT - 1) / PAGE_DATA_ALIGNMENT * PAGE_DATA_ALIGNMENT;
  if (length > 0xFFFFFFFFull) return FALSE;
  *dataLength = static_cast<DWORD>(length);
  return TRUE;
}

BOOL PageHeaderInit(PageHeader* header, LONG width, LONG height) {
  DWORD dataLength = 0;
  if (!PageDataLengthFor(width, height, &dataLength)) return FALSE;
  // Zeroing only after the size check keeps a failed call from touching the header, and leaves
  // every page parameter and the tail 0.
  memset(header, 0, sizeof *header);
  header->Magic1 = PAGE_MAGIC1;
  header->Magic2 = PAGE_MAGIC2;
  header->Cmd = PAGE_COMMAND;
  header->pLen = PAGE_HEADER_SIZE;
  header->ParamLength = PAGE_PARAM_LENGTH;
  header->Width = width;
  header->Height = height;
  header->DataLength = dataLength;
  header->Copies = 1;
  header->BytesPerPixel = PAGE_BYTES_PER_PIXEL;
  return TRUE;
}

// A plain copy suffices because the layout and little-endian order are asserted.
void PageHeaderEncode(const PageHeader* header, BYTE bytes[PAGE_HEADER_SIZE]) { memcpy(bytes, header, PAGE_HEADER_SIZE); }

// memcpy reads the bytes at any alignment.
void PageHeaderDecode(const BYTE bytes[PAGE_HEADER_SIZE], PageHeader* header) { memcpy(header, bytes, PAGE_HEADER_SIZE); }

BOOL PageHeaderHasMagic(const PageHeader* header) { return header->Magic1 == PAGE_MAGIC1 && header->Magic2 == PAGE_MAGIC2; }
