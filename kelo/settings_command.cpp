// `kelo settings`: the machine's two settings files, which the driver's merge applies to every
// job of every printer of the driver (c:\temp\kelocfgv1.g, c:\temp\kelocfgv2.g), shown field
// by field as the merge reads them, or removed.
#include <cstdio>
#include <cstring>
#include <string>

#include "command_dispatch.h"
#include "settings/settings_files.h"
#include "subcommand.h"
#include "win32.h"

namespace kelo::cli {
namespace {

constexpr char kShowUsage[] = R"(usage: kelo settings show

What the two settings files hold, field by field, as the driver reads them: values the
driver will refuse are marked with what it uses instead.
)";

constexpr char kResetUsage[] = R"(usage: kelo settings reset

Removes both settings files, so that the next job prints with its own settings (and saves
them in the files again).
)";

// The file's size, or -1 when it is not there; `openable` tells whether the merge can open
// it (for reading and writing, as the driver does).
long long FileSize(const char* path, bool* openable) {
  *openable = false;
  // A missing file gives -1; a file that exists but cannot be opened gives 0 with openable left
  // false.
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return -1;
  // Opened for reading and writing with both kinds of sharing, as the merge opens it, so a file
  // that is only readable counts as not openable here too.
  HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  *openable = true;
  const DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  // Only the low 32 bits of the size are read; a failure is shown as 0 bytes.
  return size == INVALID_FILE_SIZE ? 0 : static_cast<long long>(size);
}

void FileHeadPrint(const char* path, long long size, size_t whole) {
  std::printf("%s: %lld bytes", path, size);
  // A file shorter than the record it feeds gets the note; for example, 10 bytes against a 16-byte
  // record prints "short of 16".
  if (size < static_cast<long long>(whole)) std::printf(" (short of %zu: the rest reads as zero)", whole);
  std::printf("\n");
}

void Field(const char* name, long long value, const std::string& meaning = "") {
  // The name is padded to 16 columns, and the meaning follows after two spaces only when it is
  // non-empty.
  std::printf("  %-16s %lld%s%s\n", name, value, meaning.empty() ? "" : "  ", meaning.c_str());
}

std::string Choice(long long value, std::initializer_list<const char*> names) {
  // The value indexes the names; for example, CutPos 1 gives "gap middle", while 3 or -1 gives the
  // not-valid text.
  if (value >= 0 && value < static_cast<long long>(names.size())) return names.begin()[value];
  return "not valid: the driver uses its default";
}

// An empty meaning marks a valid value from -100 to 100; anything outside that range is flagged.
std::string Balance(LONG value) { return value >= -100 && value <= 100 ? "" : "not valid: the driver uses 0"; }

void ExtPrint(const KeloprnExtT& ext) {
  Field("CutPos", ext.CutPos, Choice(ext.CutPos, {"gap start", "gap middle", "gap end"}));
  Field("cutPages", ext.cutPages, ext.cutPages <= 1000 ? "labels between cuts" : "not valid: the driver uses 1");
  Field("CutMode", ext.CutMode, Choice(ext.CutMode, {"cutter off", "cut every cutPages labels", "cut at job end"}));
  Field("PageKinds", ext.PageKinds, Choice(ext.PageKinds, {"continuous", "gap", "black mark"}));
  Field("PageGap", ext.PageGap, ext.PageGap <= 10000 ? "micrometres" : "not valid: the driver uses 0");
  const char* margins[] = {"Margin top", "Margin bottom", "Margin left", "Margin right"};
  for (int i = 0; i < 4; ++i) Field(margins[i], ext.Margin[i], "1/100 mm");
  Field("Unit", ext.Unit, Choice(ext.Unit, {"mm", "inches"}));
  Field("Mirror", ext.Mirror, Choice(ext.Mirror, {"off", "mirror image"}));
  Field("Img_180", ext.Img_180, Choice(ext.Img_180, {"off", "turned by 180 degrees"}));
  // Only 0, 2 and 50 to 100 are accepted; for example, 75 is shown as percent, and 1 or 30 as not
  // valid.
  const bool scaleValid = ext.ScaleMode == 0 || ext.ScaleMode == 2 || (ext.ScaleMode >= 50 && ext.ScaleMode <= 100);
  Field("ScaleMode", ext.ScaleMode,
        !scaleValid          ? "not valid: the driver uses 0 (unscaled)"
        : ext.ScaleMode == 0 ? "unscaled"
        : ext.ScaleMode == 2 ? "fit to paper"
                             : "percent");
  Field("ColorR", ext.ColorR, Balance(ext.ColorR));
  Field("ColorG", ext.ColorG, Balance(ext.ColorG));
  Field("ColorB", ext.ColorB, Balance(ext.ColorB));
  Field("Bright", ext.Bright, Balance(ext.Bright));
  Field("Contrast", ext.Contrast, Balance(ext.Contrast));
  Field("Mono", ext.Mono, ext.Mono <= 1 ? "follows the job's colour choice" : "not valid: the driver uses 0");
  Field("QualityIdx", ext.QualityIdx);
  Field("CmsMode", ext.CmsMode, Choice(ext.CmsMode, {"profile by material", "no colour management", "the profile CmsProfile"}));
  // CmsProfile may fill its array with no terminator, so strnlen bounds the read to the array's
  // size.
  std::printf("  %-16s \"%s\"\n", "CmsProfile", std::string(ext.CmsProfile, strnlen(ext.CmsProfile, sizeof ext.CmsProfile)).c_str());
}

std::string PaperCodeText(SHORT code) {
  if (code == DMPAPER_USER) return "custom size";
  // Codes below the first form code, other than DMPAPER_USER, get no meaning.
  if (code < static_cast<SHORT>(SETTINGS_FIRST_FORM_CODE)) return "";
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(static_cast<WORD>(code)));
  // A code of SETTINGS_FIRST_FORM_CODE + 3 is shown as entry 3 of the form list.
  return std::string(hex) + ": entry " + std::to_string(code - SETTINGS_FIRST_FORM_CODE) + " of the printer's form list, counted from 0";
}

void PublicPrint(const DEVMODEW& dm) {
  Field("orientation", dm.dmOrientation,
        dm.dmOrientation == DMORIENT_PORTRAIT    ? "portrait"
        : dm.dmOrientation == DMORIENT_LANDSCAPE ? "landscape"
                                                 : "not valid: the driver uses portrait");
  Field("scale", dm.dmScale, "percent");
  Field("paper code", dm.dmPaperSize, PaperCodeText(dm.dmPaperSize));
  Field("paper length", dm.dmPaperLength, "0.1 mm");
  Field("paper width", dm.dmPaperWidth, "0.1 mm");
  Field("copies", dm.dmCopies, "not applied: copies always come from the job");
  // The DMRES values run from DMRES_DRAFT (-1) to DMRES_HIGH (-4), so -value-1 maps them to
  // indexes 0 to 3; a positive resolution gives a negative index and the not-valid text.
  Field("quality", dm.dmPrintQuality, Choice(-dm.dmPrintQuality - 1, {"draft", "low", "medium", "high"}));
}

// What a load tells: how many whole items each file gave, and whether the second opened.
struct LoadNotes {
  // Indexed by the note's file number, 1 or 2; slot 0 is unused.
  int items[3] = {0, 0, 0};
  bool publicMissing = false;
};

void LoadNote(const SettingsFileNote* note, void* context) {
  auto* notes = static_cast<LoadNotes*>(context);
  if (note->event == SETTINGS_FILE_READ && note->file >= 1 && note->file <= 2) notes->items[note->file] = note->value;
  // Only a failed read-open of the second file marks it missing; failed write-opens are ignored.
  if (note->event == SETTINGS_FILE_OPEN_FAILED && note->file == 2 && !note->writing) notes->publicMissing = true;
}

int ShowMain(Args args) {
  if (!args.empty()) return UsageError("settings show", "takes no arguments");
  bool extOpenable = false, publicOpenable = false;
  const long long extSize = FileSize(SETTINGS_FILE_EXT_PATH, &extOpenable);
  const long long publicSize = FileSize(SETTINGS_FILE_PUBLIC_PATH, &publicOpenable);
  // Without an openable first file, nothing is loaded, because the driver then reads neither file.
  if (extSize < 0 || !extOpenable) {
    std::printf("%s: %s, so the driver overrides no job's settings; the next job's settings will be saved in both files\n",
                SETTINGS_FILE_EXT_PATH,
                extSize < 0 ? "not there" : "cannot be opened for reading and writing, which the driver takes as missing");
    if (publicSize >= 0) std::printf("%s: %lld bytes, not read while the first file is missing\n", SETTINGS_FILE_PUBLIC_PATH, publicSize);
    return kExitOk;
  }
  // The driver's own reading of the files, applied to an empty record.
  DocumentSettings record;
  // Zeroing the record means any field the files do not supply shows as 0, matching the "reads as
  // zero" note.
  std::memset(&record, 0, sizeof record);
  LoadNotes notes;
  const SettingsFileHooks hooks = {TRUE, LoadNote, &notes};
  // Both files were just found openable, so a failed load is reported as the first file
  // disappearing in between.
  if (LoadSettingsFiles(&record, &hooks) != 0) {
    std::fprintf(stderr, "kelo settings: %s went away while it was read\n", SETTINGS_FILE_EXT_PATH);
    return kExitFailure;
  }
  std::printf("The driver applies these to every job.\n");
  FileHeadPrint(SETTINGS_FILE_EXT_PATH, extSize, sizeof(KeloprnExtT));
  ExtPrint(record.ext);
  if (notes.publicMissing) {
    std::printf("%s: %s, so orientation, scale, paper and quality read as 0 (the driver then uses its defaults)\n",
                SETTINGS_FILE_PUBLIC_PATH, publicSize < 0 ? "not there" : "cannot be opened for reading and writing");
    return kExitOk;
  }
  FileHeadPrint(SETTINGS_FILE_PUBLIC_PATH, publicSize, sizeof(CfgV2Record));
  PublicPrint(record.dmPublic);
  return kExitOk;
}

int ResetMain(Args args) {
  if (!args.empty()) return UsageError("settings reset", "takes no arguments");
  bool failed = false;
  for (const char* path : {SETTINGS_FILE_EXT_PATH, SETTINGS_FILE_PUBLIC_PATH}) {
    // Both paths are tried even if the first removal fails; a file that is already absent does not
    // count as a failure.
    if (DeleteFileA(path)) {
      std::printf("removed %s\n", path);
    } else if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND) {
      std::printf("%s was not there\n", path);
    } else {
      std::fprintf(stderr, "kelo settings: cannot remove %s (error %lu)\n", path, static_cast<unsigned long>(GetLastError()));
      failed = true;
    }
  }
  return failed ? kExitFailure : kExitOk;
}

// The action names that the settings command dispatches on, each with its usage text and entry
// point.
constexpr Action kActions[] = {
    {"show", kShowUsage, ShowMain},
    {"reset", kResetUsage, ResetMain},
};

}  // namespace

extern const char kSettingsUsage[] = R"(usage: kelo settings show
       kelo settings reset

The printer's property pages save the last confirmed settings in two files of the machine,
c:\temp\kelocfgv1.g (the driver's settings block) and c:\temp\kelocfgv2.g (orientation,
scale, paper, copies and quality). While the first exists, the driver applies both to every
job, whatever the job asked for; while it is missing, the driver saves the next job's
settings in both.

  show    what the two files hold, field by field, as the driver reads them
  reset   removes both files, so that the next job prints with its own settings

`kelo settings ACTION --help` tells about one action.
)";
extern const std::span<const Action> kSettingsActions = kActions;

}  // namespace kelo::cli
