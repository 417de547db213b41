/*
 * Saves a settings record's private block and seven of its public fields to two fixed files, and
 * applies the files back to a record. Each file is opened, read or written in one pass, and closed
 * before the next file is opened. Every step reports through the caller's optional note hook, with
 * the file number (1 or 2, or 0 for both), the direction, and an item count or an error code. A
 * load that finds no first file saves the record instead, so both files exist for the next load.
 */
#include "settings/settings_files.h"

#include <string.h>

namespace {

void Note(const SettingsFileHooks* hooks, SettingsFileEvent event, int file, BOOL writing, int value, const DocumentSettings* record) {
  // With no hooks, or no note callback, the events are simply dropped.
  if (hooks == NULL || hooks->note == NULL) return;
  const SettingsFileNote note = {event, file, writing, value, record};
  hooks->note(&note, hooks->context);
}

// Both modes read and write the file as a whole: "wb+" creates or empties it, "rb+" needs it
// to exist and to be writable.
HANDLE SettingsFileOpen(LPCSTR path, BOOL create) {
  // Both sharing modes are given, so another process can have the same file open at the same time.
  return CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, create ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, NULL);
}

// Reads up to `size` bytes; 1 when all of them came, else 0 (what came is kept).
int SettingsFileRead(HANDLE file, void* buffer, DWORD size) {
  BYTE* at = static_cast<BYTE*>(buffer);
  DWORD total = 0;
  while (total < size) {
    DWORD read = 0;
    // ReadFile may return fewer bytes than asked for, so the loop continues; a read of 0 bytes
    // means end of file and stops it.
    if (!ReadFile(file, at + total, size - total, &read, NULL) || read == 0) break;
    total += read;
  }
  return total == size ? 1 : 0;
}

int SettingsFileWrite(HANDLE file, const void* data, DWORD size) {
  DWORD written = 0;
  // There is one WriteFile call; a partial write counts as 0 items.
  return WriteFile(file, data, size, &written, NULL) && written == size ? 1 : 0;
}

}  // namespace

int SaveSettingsFiles(const DocumentSettings* record, const SettingsFileHooks* hooks) {
  HANDLE file = SettingsFileOpen(SETTINGS_FILE_EXT_PATH, TRUE);
  if (file != INVALID_HANDLE_VALUE) {
    const int items = SettingsFileWrite(file, &record->ext, sizeof record->ext);
    CloseHandle(file);
    Note(hooks, SETTINGS_FILE_WRITTEN, 1, TRUE, items, record);
  } else {
    Note(hooks, SETTINGS_FILE_OPEN_FAILED, 1, TRUE, static_cast<int>(GetLastError()), record);
  }

  // Zeroed so that the reserved bytes are written as zeros. Colour, media and the other public
  // fields are not saved.
  CfgV2Record publicFields;
  memset(&publicFields, 0, sizeof publicFields);
  const DEVMODEW* dm = &record->dmPublic;
  publicFields.Version = 1;
  publicFields.orientation = dm->dmOrientation;
  publicFields.scale = dm->dmScale;
  publicFields.paperSize = dm->dmPaperSize;
  publicFields.paperLength = dm->dmPaperLength;
  publicFields.paperWidth = dm->dmPaperWidth;
  publicFields.copies = dm->dmCopies;
  publicFields.quality = dm->dmPrintQuality;

  int result = 1;
  file = SettingsFileOpen(SETTINGS_FILE_PUBLIC_PATH, TRUE);
  if (file != INVALID_HANDLE_VALUE) {
    const int items = SettingsFileWrite(file, &publicFields, sizeof publicFields);
    CloseHandle(file);
    Note(hooks, SETTINGS_FILE_WRITTEN, 2, TRUE, items, record);
    // The result depends only on whether the second file opened, not on how much was written.
    result = 0;
  } else {
    Note(hooks, SETTINGS_FILE_OPEN_FAILED, 2, TRUE, static_cast<int>(GetLastError()), record);
  }
  Note(hooks, SETTINGS_FILES_SAVED, 0, TRUE, result, record);
  return result;
}

int LoadSettingsFiles(DocumentSettings* record, const SettingsFileHooks* hooks) {
  KeloprnExtT ext;
  CfgV2Record publicFields;
  // Zeroed so that a short or missing file leaves zeros in place of the missing bytes.
  memset(&ext, 0, sizeof ext);
  memset(&publicFields, 0, sizeof publicFields);

  HANDLE file = SettingsFileOpen(SETTINGS_FILE_EXT_PATH, FALSE);
  if (file == INVALID_HANDLE_VALUE) {
    Note(hooks, SETTINGS_FILE_OPEN_FAILED, 1, FALSE, static_cast<int>(GetLastError()), record);
    // `record` is left unchanged; the save writes its current values to both files for later
    // loads.
    const int saved = SaveSettingsFiles(record, hooks);
    Note(hooks, SETTINGS_FILE_REWRITTEN, 1, TRUE, saved, record);
    return -1;
  }
  int items = SettingsFileRead(file, &ext, sizeof ext);
  CloseHandle(file);
  Note(hooks, SETTINGS_FILE_READ, 1, FALSE, items, record);

  file = SettingsFileOpen(SETTINGS_FILE_PUBLIC_PATH, FALSE);
  if (file != INVALID_HANDLE_VALUE) {
    items = SettingsFileRead(file, &publicFields, sizeof publicFields);
    CloseHandle(file);
    Note(hooks, SETTINGS_FILE_READ, 2, FALSE, items, record);
  } else {
    Note(hooks, SETTINGS_FILE_OPEN_FAILED, 2, FALSE, static_cast<int>(GetLastError()), record);
  }

  record->ext = ext;
  DEVMODEW* dm = &record->dmPublic;
  // Without the second file, publicFields is all zeros. A merge that asks for orientation then
  // sees 0, which OrientationMerge refuses.
  dm->dmOrientation = publicFields.orientation;
  dm->dmPaperSize = publicFields.paperSize;
  dm->dmPaperLength = publicFields.paperLength;
  dm->dmPaperWidth = publicFields.paperWidth;
  dm->dmPrintQuality = publicFields.quality;
  dm->dmScale = publicFields.scale;
  // Without hooks asking for it, dmCopies keeps the value the record already had.
  if (hooks != NULL && hooks->copiesFromFile) dm->dmCopies = publicFields.copies;
  Note(hooks, SETTINGS_FILES_LOADED, 0, FALSE, 0, record);
  return 0;
}
