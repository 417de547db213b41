// The language resource module: chosen by the system's default language, loaded at each
// sheet's initialisation and released at its destruction; texts by number come from it, or
// from the built-in English table.
#pragma once

#include "win32.h"

// Takes a reference on the language module for a sheet that is being initialised.
void LoadLanguageModule();
// Gives back a sheet's reference; the last one unloads the module.
void ReleaseLanguageModule();

// Fills `buffer` (at least 256 bytes) with the text of `number`, 101..217.
void getStrFromID(char* buffer, UINT number);

// The module's file name format for a language identifier (with "%s" for the system directory).
const char* LanguageModulePathFormat(LANGID langId);
