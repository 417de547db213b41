// The rules of the settings record's private part: the driver's block and the colour
// adjustment. Each field outside its range takes its replacement value.
#pragma once

#include "settings/document_settings.h"

// The default colour adjustment: size 24, gammas and reference white 10000, all else 0.
void SettingsColourAdjustmentDefault(SettingsColourAdjustment* adjustment);

// Repairs the colour adjustment: a wrong size replaces it whole, a member out of range takes
// its default (the flags are not checked). TRUE when nothing had to be repaired.
BOOL SettingsColourAdjustmentCheck(SettingsColourAdjustment* adjustment);

// Applies the block's rules in place. The margins are held within the paper of the record,
// `paperWidth` × `paperLength` in tenths of a millimetre; CmsProfile always ends in a NUL.
void SettingsExtCheck(KeloprnExtT* ext, SHORT paperWidth, SHORT paperLength);
