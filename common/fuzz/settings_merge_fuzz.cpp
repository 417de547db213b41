// Fuzz target: the settings merge over arbitrary records and settings files, against models of
// several kinds, with and without the spooler's forms. Every merged record must be complete
// and within the rules, and no byte past the record handed in may be read.
//
// Input: one byte of switches (first file present, second file present, spooler forms, model),
// the first file's length (two bytes) and the second's (one byte), both files' bytes, then
// the record's bytes; the record buffer is exactly as long as its header says.
//
// The settings files stay in memory (the stand-in's memory folder for "c:\temp"): the
// target rewrites them for every input, and on disk that alone bounds it to about a
// thousand inputs a second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "kelo_platform.h"
#include "settings/convert_settings.h"
#include "settings/form_list.h"
#include "settings/merge_settings.h"
#include "settings/settings_files.h"
#include "tests/model_file_builder.h"

namespace {

using kelo::testing::FormValues;
using kelo::testing::ModelFile;

void Require(bool condition) {
  if (!condition) std::abort();
}

ModelRecord* ModelBuild(const std::vector<FormValues>& forms, uint32_t flags, uint16_t maxScale, uint16_t maxCopies, uint16_t maxQuality,
                        int32_t maxLength) {
  ModelFile file;
  file.Set32(kelo::testing::kFlagsAt, flags);
  file.Set16(kelo::testing::kMaxScaleAt, maxScale);
  file.Set16(kelo::testing::kMaxCopiesAt, maxCopies);
  file.Set16(kelo::testing::kMaxQualityAt, maxQuality);
  file.Set32(kelo::testing::kMaxLengthAt, static_cast<uint32_t>(maxLength));
  if (forms.empty()) file.Append(std::string(8, '\0'));
  else file.Forms(forms);
  const std::vector<uint8_t> bytes = file.Bytes();
  ModelRecord* model = ModelRecordLoadBytes(bytes.data(), bytes.size());
  Require(model != nullptr);
  return model;
}

struct Machine {
  HANDLE server = nullptr;
  std::vector<ModelRecord*> models;
  std::vector<uint8_t> forms;  // the spooler's level-1 form records, names behind them
  DWORD formCount = 0;
};

Machine& MachineGet();

}  // namespace

extern "C" BOOL WINAPI __real_EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed, LPDWORD returned);

// The spooler's answer for the machine's server handle, copied with its name pointers moved
// into the caller's buffer; any other question goes to the spooler.
extern "C" BOOL WINAPI __wrap_EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed, LPDWORD returned) {
  const Machine& machine = MachineGet();
  if (printer != machine.server || level != 1 || machine.forms.empty()) {
    return __real_EnumFormsW(printer, level, forms, size, needed, returned);
  }
  *needed = static_cast<DWORD>(machine.forms.size());
  *returned = 0;
  if (forms == nullptr || size < machine.forms.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(forms, machine.forms.data(), machine.forms.size());
  auto* records = reinterpret_cast<FORM_INFO_1W*>(forms);
  for (DWORD i = 0; i < machine.formCount; ++i) {
    const auto offset = reinterpret_cast<const uint8_t*>(records[i].pName) - machine.forms.data();
    records[i].pName = reinterpret_cast<LPWSTR>(forms + offset);
  }
  *returned = machine.formCount;
  return TRUE;
}

namespace {

Machine& MachineGet() {
  static Machine* machine = [] {
    auto* made = new Machine;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("kelo-settings-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root);
    KeloPlatformSetRoot(root.string().c_str());
    std::atexit([] { std::filesystem::remove_all(KeloPlatformGetRoot()); });
    Require(KeloPlatformSetMemoryFolder("c:\\temp"));

    Require(OpenPrinterW(nullptr, &made->server, nullptr));
    struct Form {
      std::u16string name;
      SIZEL size;
    };
    for (Form form : {Form{u"User 60x40", {60000, 40000}}, Form{u"User 2in x 1in", {50800, 25400}}, Form{u"User wide", {300000, 40000}},
                      Form{u"User roll 5m", {80000, 5000000}}}) {
      FORM_INFO_1W info = {FORM_USER, form.name.data(), form.size, {0, 0, form.size.cx, form.size.cy}};
      Require(AddFormW(made->server, 1, reinterpret_cast<LPBYTE>(&info)));
    }
    DWORD needed = 0;
    __real_EnumFormsW(made->server, 1, nullptr, 0, &needed, &made->formCount);
    made->forms.resize(needed);
    Require(__real_EnumFormsW(made->server, 1, made->forms.data(), needed, &needed, &made->formCount));
    // The names must lie inside the answer to be moved with it.
    for (DWORD i = 0; i < made->formCount; ++i) {
      const auto* name = reinterpret_cast<const uint8_t*>(reinterpret_cast<const FORM_INFO_1W*>(made->forms.data())[i].pName);
      Require(name >= made->forms.data() && name < made->forms.data() + made->forms.size());
    }

    const std::vector<FormValues> forms = {{"Roll Paper 100(mm)x150(mm)", 100000, 150000},
                                           {"Roll Paper 100(mm)x100(mm)", 100000, 100000},
                                           {"Roll Paper 80(mm)x50(mm)", 80000, 50000, 1000, 2000, 3000, 4000},
                                           {"Odd 101.55x50.849", 101550, 50849}};
    made->models = {
        ModelBuild(forms, 0x83, 400, 999, 4, 254000),                                                   // colour raster roll printer
        ModelBuild({forms[0]}, 0x83, 400, 999, 4, 254000),                                              // one form only
        ModelBuild({}, 0x83, 400, 999, 4, 254000),                                                      // no forms
        ModelBuild(forms, 0x89, 0, 1, 0, 254000),                                                       // monochrome, nothing offered
        ModelBuild(forms, 0x80, 100, 5, 2, 254000),                                                     // pen plotter
        ModelBuild({forms[1], {"Roll 5m", 100000, 5000000}, forms[2]}, 0x83, 10000, 999, 4, 15240000),  // beyond 16 bits
    };
    return made;
  }();
  return *machine;
}

void FileSet(LPCSTR path, bool present, const uint8_t* data, size_t size) {
  DeleteFileA(path);
  if (!present) return;
  HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
  Require(file != INVALID_HANDLE_VALUE);
  DWORD written = 0;
  Require(WriteFile(file, data, static_cast<DWORD>(size), &written, NULL) && written == size);
  CloseHandle(file);
}

LONGLONG Tenths(LONG micrometres) { return (static_cast<LONGLONG>(micrometres) + 50) / 100; }

// A merged record: complete, within the model's limits and the record's rules.
void Check(const DocumentSettings& out, DWORD result, const ModelRecord* model, const FormList* list, WORD inputExtra) {
  const DEVMODEW& dm = out.dmPublic;
  const DWORD complete = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_SCALE | DM_COPIES | DM_YRESOLUTION |
                         DM_PRINTQUALITY | DM_COLOR | DM_MEDIATYPE;
  const DWORD reportable = complete | DM_FORMNAME | SETTINGS_COLOUR_ADJ_REPAIRED;
  Require((dm.dmFields & complete) == complete && (result & ~reportable) == 0);
  Require(dm.dmSize == SETTINGS_PUBLIC_SIZE && dm.dmDriverExtra == SETTINGS_PRIVATE_SIZE);
  Require(dm.dmDeviceName[CCHDEVICENAME - 1] == 0 && dm.dmFormName[CCHFORMNAME - 1] == 0);
  Require(dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE);
  Require(dm.dmScale == 100 || (dm.dmScale >= 1 && dm.dmScale <= model->maxScale));
  Require(dm.dmCopies == 1 || (dm.dmCopies >= 1 && dm.dmCopies <= model->maxCopies));
  Require(dm.dmYResolution == 300 && dm.dmPrintQuality >= -4 && dm.dmPrintQuality <= -1);
  Require((model->flags & MODEL_FLAG_COLOUR) ? dm.dmColor == 1 || dm.dmColor == 2 : dm.dmColor == 1);
  Require(dm.dmMediaType >= 1 && dm.dmMediaType <= 11);

  if (dm.dmPaperSize == DMPAPER_USER) {
    Require(dm.dmPaperWidth >= 508 && dm.dmPaperWidth <= Tenths(model->maxWidth));
    Require(dm.dmPaperLength >= 254 && dm.dmPaperLength <= Tenths(model->maxLength));
  } else if (dm.dmPaperSize == 0) {
    Require(list->count < 2 && dm.dmPaperWidth == 0 && dm.dmPaperLength == 0 && dm.dmFormName[0] == 0);
  } else {
    const LONG index = dm.dmPaperSize - SETTINGS_FIRST_FORM_CODE;
    Require(index >= 0 && static_cast<DWORD>(index) < list->count);
    const FormListEntry& entry = list->entries[index];
    Require(dm.dmPaperWidth == FormTenths(entry.size.cx) && dm.dmPaperLength == FormTenths(entry.size.cy));
    Require((dm.dmFields & DM_FORMNAME) != 0 && std::memcmp(dm.dmFormName, entry.name, 31 * sizeof(WCHAR)) == 0);
  }

  const KeloprnExtT& ext = out.ext;
  Require(ext.CutPos <= 2 && ext.cutPages <= 1000 && ext.CutMode <= 2 && ext.PageKinds <= 2 && ext.PageGap <= 10000);
  const LONG shorter = dm.dmPaperWidth < dm.dmPaperLength ? dm.dmPaperWidth : dm.dmPaperLength;
  for (DWORD margin : ext.Margin) Require(margin == 0 || static_cast<LONGLONG>(margin) * 3 <= static_cast<LONGLONG>(shorter) * 10);
  Require(ext.Unit <= 1 && ext.Mirror <= 1 && ext.Img_180 <= 1);
  Require(ext.ScaleMode == 0 || ext.ScaleMode == 2 || (ext.ScaleMode >= 50 && ext.ScaleMode <= 100));
  for (LONG value : {ext.ColorR, ext.ColorG, ext.ColorB, ext.Bright, ext.Contrast}) Require(value >= -100 && value <= 100);
  Require(ext.Mono <= 1 && ext.CmsMode <= 2 && ext.CmsProfile[sizeof ext.CmsProfile - 1] == '\0');

  if (inputExtra == SETTINGS_PRIVATE_SIZE && out.PrivSignature == SETTINGS_PRIV_SIGNATURE && out.PrivVersion == SETTINGS_PRIV_VERSION) {
    const SettingsColourAdjustment& adjustment = out.ColorAdj;
    Require(out.PrivFlags <= 7 && adjustment.caSize == 24 && adjustment.caIlluminantIndex <= 8);
    for (WORD gamma : {adjustment.caRedGamma, adjustment.caGreenGamma, adjustment.caBlueGamma}) Require(gamma >= 1344 && gamma <= 65000);
    Require(adjustment.caReferenceBlack <= 4000 && adjustment.caReferenceWhite >= 6000 && adjustment.caReferenceWhite <= 10000);
    for (SHORT value : {adjustment.caContrast, adjustment.caBrightness, adjustment.caColorfulness, adjustment.caRedGreenTint}) {
      Require(value >= -100 && value <= 100);
    }
  }
}

WORD Get16(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  Machine& machine = MachineGet();
  const uint8_t switches = data[0];
  const size_t extSize = std::min<size_t>((data[1] | (data[2] << 8)) % 700, size - 4);
  const size_t publicSize = std::min<size_t>(data[3] % 80, size - 4 - extSize);
  const uint8_t* ext = data + 4;
  const uint8_t* publicFields = ext + extSize;
  const uint8_t* record = publicFields + publicSize;
  const size_t recordSize = size - 4 - extSize - publicSize;

  FileSet(SETTINGS_FILE_EXT_PATH, switches & 1, ext, extSize);
  FileSet(SETTINGS_FILE_PUBLIC_PATH, switches & 2, publicFields, publicSize);
  HANDLE printer = (switches & 4) ? machine.server : nullptr;
  const ModelRecord* model = machine.models[(switches >> 3) % machine.models.size()];

  // The record as long as its header says: the merge may read exactly that much. One buffer
  // of the largest size serves every input, the bytes behind the record poisoned, since a
  // fresh allocation of up to 128 KiB per input costs more than the merges.
  std::vector<uint8_t> header(72, 0);
  std::memcpy(header.data(), record, std::min<size_t>(recordSize, header.size()));
  const size_t declared = std::max<size_t>(header.size(), size_t{Get16(header, 68)} + Get16(header, 70));
  static std::vector<uint8_t> buffer(size_t{0xFFFF} * 2);
  ASAN_UNPOISON_MEMORY_REGION(buffer.data(), buffer.size());
  std::memset(buffer.data(), 0, declared);
  std::memcpy(buffer.data(), record, std::min(recordSize, declared));
  ASAN_POISON_MEMORY_REGION(buffer.data() + declared, buffer.size() - declared);
  const uint8_t* in = buffer.data();

  FormList* list = FormListBuild(printer, model, TRUE);
  Require(list != nullptr);
  DocumentSettings out;
  const DWORD result = MergeSettings(printer, model, reinterpret_cast<const DEVMODEW*>(in), &out);
  Check(out, result, model, list, Get16(header, 70));
  Require(GetFileAttributesA(SETTINGS_FILE_EXT_PATH) != INVALID_FILE_ATTRIBUTES);

  // A merged record merges again into one that is as sound.
  DocumentSettings again;
  Check(again, MergeSettings(printer, model, &out.dmPublic, &again), model, list, SETTINGS_PRIVATE_SIZE);

  // The same bytes converted into a full record first.
  DocumentSettings converted;
  std::memcpy(&converted, &out, sizeof converted);
  if (ConvertSettings(reinterpret_cast<const DEVMODEW*>(in), &converted.dmPublic) > 0) {
    Require(converted.dmPublic.dmSize == SETTINGS_PUBLIC_SIZE && converted.dmPublic.dmDriverExtra == SETTINGS_PRIVATE_SIZE);
    Check(again, MergeSettings(printer, model, &converted.dmPublic, &again), model, list, SETTINGS_PRIVATE_SIZE);
  }
  FormListFree(list);
  return 0;
}
