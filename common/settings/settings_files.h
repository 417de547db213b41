// The two settings files that carry the last confirmed settings to every merge, on every
// printer of the driver: the driver's block of the record, and seven public fields. No
// header, no check, no lock: the last writer wins, and readers take what they find.
#pragma once

#include "settings/document_settings.h"

#define SETTINGS_FILE_EXT_PATH "c:\\temp\\kelocfgv1.g"
#define SETTINGS_FILE_PUBLIC_PATH "c:\\temp\\kelocfgv2.g"

// The second file (66 bytes).
typedef struct _CfgV2Record {
  WORD Version;  // 1 when written; not checked when read
  SHORT orientation;
  SHORT scale;
  SHORT paperSize;
  SHORT paperLength;
  SHORT paperWidth;
  SHORT copies;
  SHORT quality;
  BYTE reserved[50];
} CfgV2Record;

static_assert(sizeof(CfgV2Record) == 66 && offsetof(CfgV2Record, paperSize) == 6);
static_assert(offsetof(CfgV2Record, copies) == 12 && offsetof(CfgV2Record, reserved) == 16);

// What the routines tell a caller that logs them.
typedef enum _SettingsFileEvent {
  SETTINGS_FILE_OPEN_FAILED,  // `file` could not be opened (`writing` or reading); value: the error
  SETTINGS_FILE_READ,         // value: whole items read from `file` (0 or 1)
  SETTINGS_FILE_WRITTEN,      // value: whole items written to `file` (0 or 1)
  SETTINGS_FILE_REWRITTEN,    // a load found no first file and saved; value: the save's result
  SETTINGS_FILES_SAVED,       // record: the record just saved
  SETTINGS_FILES_LOADED,      // record: the record the files were just applied to
} SettingsFileEvent;

typedef struct _SettingsFileNote {
  SettingsFileEvent event;
  int file;  // 1 or 2; 0 in the notes about both files
  BOOL writing;
  int value;
  const DocumentSettings* record;
} SettingsFileNote;

// A component's own way with the files: keloui and keloprn pass none.
typedef struct _SettingsFileHooks {
  BOOL copiesFromFile;  // dmCopies is read from the second file too
  void (*note)(const SettingsFileNote* note, void* context);
  void* context;
} SettingsFileHooks;

// Writes both files from `record` (each created or emptied first). 0 when the second file
// was written, 1 when it could not be opened; the first file does not change the result.
int SaveSettingsFiles(const DocumentSettings* record, const SettingsFileHooks* hooks = NULL);

// Applies the files to `record`: the first file replaces the driver's block, the second the
// orientation, paper code, length, width, quality and scale (0 without it); dmFields and,
// unless the hooks ask, dmCopies stay. A short file counts as read with zeros behind its
// end. 0 when the first file was read; -1 when it could not be opened for reading and
// writing, and then `record` is unchanged and has been saved to both files.
int LoadSettingsFiles(DocumentSettings* record, const SettingsFileHooks* hooks = NULL);
