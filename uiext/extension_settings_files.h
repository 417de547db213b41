// keloext's way with the two settings files: the shared routines with the extension's log
// lines, and the copies value read from the second file too.
#pragma once

#include "settings/document_settings.h"

int ExtensionSettingsLoad(DocumentSettings* record);
int ExtensionSettingsSave(const DocumentSettings* record);
