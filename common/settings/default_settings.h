// The default document settings of a printer model.
#pragma once

#include "model/model_record.h"
#include "settings/document_settings.h"

// Fills `out` with the defaults for `model`: the fixed default image, limited to what the
// model offers, with the model's second form as the paper (no paper, code 0, for a model
// with fewer than two forms). `name` is the model (driver) name; a name of at most 31
// characters also becomes the model record's device name. Without a name the record's
// device name is used. The render driver passes `paper` for the default form's size and
// imageable area; others pass NULL.
void SetDefaultSettings(ModelRecord* model, LPCWSTR name, DocumentSettings* out, SettingsPaper* paper = NULL);

// The same defaults under `name` (at most 31 characters; NULL leaves the device name empty),
// without touching the model record.
void DefaultSettingsForModel(const ModelRecord* model, LPCWSTR name, DocumentSettings* out, SettingsPaper* paper);
