/*
 * Gives the shared settings-file load and save routines a hook table whose callback turns each
 * file event into the extension's log line.
 */
#include "extension_settings_files.h"

#include "fendra_log.h"
#include "settings/settings_files.h"

namespace {

// Maps an event and its value to a log text. An open failure logs different texts for file 1 and
// any other file, depending on whether it was reading or writing. The saved and loaded summaries
// log nothing.
void Note(const SettingsFileNote* note, void*) {
  switch (note->event) {
    case SETTINGS_FILE_READ: FendraLog("ui fread iRet = %d", note->value); break;
    case SETTINGS_FILE_WRITTEN: FendraLog(" ui fwrite iRet = %d", note->value); break;
    case SETTINGS_FILE_REWRITTEN:
      FendraLog(note->value == 0 ? "zunadrv_save(3): save ok = %d" : "zunadrv_save(3): save error = %d", note->value);
      break;
    case SETTINGS_FILE_OPEN_FAILED:
      if (note->writing) {
        FendraLog(note->file == 1 ? "UI: zunadrv_save(2): cfgv1 save error = %d" : "UI: zunadrv_save(2): cfgv2 save error = %d",
                  note->value);
      } else {
        FendraLog(note->file == 1 ? "zunadrv_load: load error = %d" : "zunadrv_load(3): load failed = %d", note->value);
      }
      break;
    case SETTINGS_FILES_SAVED:
    case SETTINGS_FILES_LOADED: break;
  }
}

// Note uses no context, so the context pointer is NULL.
const SettingsFileHooks kHooks = {TRUE, Note, NULL};

}  // namespace

int ExtensionSettingsLoad(DocumentSettings* record) { return LoadSettingsFiles(record, &kHooks); }

int ExtensionSettingsSave(const DocumentSettings* record) { return SaveSettingsFiles(record, &kHooks); }
