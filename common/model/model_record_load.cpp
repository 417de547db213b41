#include "model/model_record.h"

#include <bit>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "model/model_record_rules.h"

static_assert(std::endian::native == std::endian::little, "the data file's integers are read in place");

namespace {

// Header offsets beyond the fields the record keeps in place.
constexpr size_t kKeptHeaderBytes = offsetof(ModelRecord, initString);
constexpr size_t kInitStringDescriptor = 232;
constexpr size_t kFormDescriptor = 240;
constexpr size_t kPenDescriptor = 248;
static_assert(kKeptHeaderBytes == kInitStringDescriptor);

// Reads exactly `size` bytes from a data source; FALSE with the last error set otherwise.
typedef BOOL (*ModelDataRead)(void* source, void* buffer, DWORD size);

WORD ReadWord(const BYTE* at) {
  WORD value;
  memcpy(&value, at, sizeof value);
  return value;
}

DWORD ReadDword(const BYTE* at) {
  DWORD value;
  memcpy(&value, at, sizeof value);
  return value;
}

// A descriptor of the header as stored: count, entry size, file position.
struct Descriptor {
  WORD count;
  WORD size;
  DWORD position;
};

Descriptor DescriptorAt(const BYTE* header, size_t offset) {
  return Descriptor{ReadWord(header + offset), ReadWord(header + offset + 2), ReadDword(header + offset + 4)};
}

// The address of a usable descriptor's entries in the record's variable part, or NULL when
// they do not lie wholly inside it at an offset aligned for `alignment`.
BYTE* DescriptorEntries(ModelRecord* model, const Descriptor& descriptor, size_t alignment) {
  if (descriptor.position < MODEL_HEADER_SIZE) return NULL;
  const uint64_t offset = descriptor.position - MODEL_HEADER_SIZE;
  const uint64_t bytes = static_cast<uint64_t>(descriptor.count) * descriptor.size;
  if (offset > model->extraSize || bytes > model->extraSize - offset) return NULL;
  if (offset % alignment != 0) return NULL;
  return ModelVariablePart(model) + offset;
}

// Points a table at the entries of a usable descriptor. FALSE when they do not lie wholly
// inside the variable part at an offset aligned for their type.
template <typename Table, typename Entry>
BOOL TableBind(ModelRecord* model, const Descriptor& descriptor, Table* table, Entry** entries) {
  BYTE* at = DescriptorEntries(model, descriptor, alignof(Entry));
  if (at == NULL) return FALSE;
  *entries = static_cast<Entry*>(static_cast<void*>(at));
  table->count = descriptor.count;
  table->size = descriptor.size;
  return TRUE;
}

ModelRecord* ModelRecordRead(ModelDataRead read, void* source) {
  BYTE header[MODEL_HEADER_SIZE];
  if (!read(source, header, sizeof header)) return NULL;
  if (ReadDword(header) != MODEL_SIGNATURE || ReadWord(header + offsetof(ModelRecord, headerSize)) != MODEL_HEADER_SIZE) {
    SetLastError(ERROR_INVALID_DATA);
    return NULL;
  }
  // The variable part's size is a u16, so what the header asks for stays below 64 KiB.
  const WORD extraSize = ReadWord(header + offsetof(ModelRecord, extraSize));
  if (extraSize == 0) {
    SetLastError(ERROR_INVALID_DATA);
    return NULL;
  }

  ModelRecord* model = static_cast<ModelRecord*>(calloc(1, sizeof(ModelRecord) + extraSize));
  if (model == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  memcpy(model, header, kKeptHeaderBytes);
  if (!read(source, ModelVariablePart(model), extraSize) || !ModelTablesBind(model, header) || !ModelRecordApplyRules(model)) {
    const DWORD error = GetLastError();
    free(model);
    SetLastError(error);
    return NULL;
  }
  return model;
}

BOOL FileRead(void* source, void* buffer, DWORD size) {
  HANDLE file = *static_cast<HANDLE*>(source);
  BYTE* at = static_cast<BYTE*>(buffer);
  while (size > 0) {
    DWORD done = 0;
    if (!ReadFile(file, at, size, &done, NULL)) return FALSE;
    if (done == 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    at += done;
    size -= done;
  }
  return TRUE;
}

struct Bytes {
  const BYTE* data;
  SIZE_T left;
};

BOOL BytesRead(void* source, void* buffer, DWORD size) {
  Bytes* bytes = static_cast<Bytes*>(source);
  if (bytes->left < size) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  memcpy(buffer, bytes->data, size);
  bytes->data += size;
  bytes->left -= size;
  return TRUE;
}

}  // namespace

BOOL ModelTablesBind(ModelRecord* model, const BYTE* header) {
  const Descriptor init = DescriptorAt(header, kInitStringDescriptor);
  const Descriptor forms = DescriptorAt(header, kFormDescriptor);
  const Descriptor pens = DescriptorAt(header, kPenDescriptor);
  BOOL inside = TRUE;
  if (init.count == 1 && init.size != 0 && init.position != 0) {
    inside = inside && TableBind(model, init, &model->initString, &model->initString.data);
  }
  if (forms.count != 0 && forms.size == MODEL_FORM_SIZE && forms.position != 0) {
    inside = inside && TableBind(model, forms, &model->forms, &model->forms.entries);
  }
  if (pens.count != 0 && pens.size == MODEL_PEN_SIZE && pens.position != 0) {
    inside = inside && TableBind(model, pens, &model->pens, &model->pens.entries);
  }
  if (!inside) SetLastError(ERROR_INVALID_DATA);
  return inside;
}

ModelRecord* ModelRecordLoad(LPCWSTR dataFile) {
  HANDLE file = CreateFileW(dataFile, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return NULL;
  ModelRecord* model = ModelRecordRead(FileRead, &file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  SetLastError(error);
  return model;
}

ModelRecord* ModelRecordLoadBytes(const BYTE* data, SIZE_T size) {
  Bytes bytes{data, size};
  return ModelRecordRead(BytesRead, &bytes);
}
