// The one merge through which every incoming settings record becomes one the system trusts.
#pragma once

#include "model/model_record.h"
#include "settings/document_settings.h"

// Merges `in` into `out` (1008 bytes): the settings files are applied, every field is checked
// against the model and the record's rules, and orientation, paper, scale, copies,
// resolution, quality, colour and material are always set. `out` describes itself as a full
// record (dmSize 220, dmDriverExtra 788).
// `in` is read for its header (up to dmDriverExtra) and then at most dmSize + dmDriverExtra
// bytes: its public part and its private part, wherever dmSize puts it; whatever it lacks
// comes from the model's defaults. `printer` only lends its form database.
// Returns the dmFields bits of the requests that were refused, plus
// SETTINGS_COLOUR_ADJ_REPAIRED; 0 without doing anything when `in`, `out` or `model` is NULL.
// The render driver passes `paper` for the selected paper's size and imageable area.
DWORD MergeSettings(HANDLE printer, const ModelRecord* model, const DEVMODEW* in, DocumentSettings* out, SettingsPaper* paper = NULL);
