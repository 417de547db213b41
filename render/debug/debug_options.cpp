/*
 * Fills the process-wide debug switches from an ini file. Each switch becomes TRUE only when its
 * key holds a nonzero integer.
 */
#include "debug/debug_options.h"

DebugOptions g_debugOptions;

namespace {

const char kIniFile[] = "C:\\Temp\\ZunaJet.ini";
const char kSection[] = "1000C";

// GetPrivateProfileIntA returns the default 0 for a missing file or key.
BOOL SwitchRead(const char* key) { return GetPrivateProfileIntA(kSection, key, 0, kIniFile) != 0; }

}  // namespace

void DebugOptionsLoad(void) {
  g_debugOptions.LogPrint = SwitchRead("LogPrint");
  g_debugOptions.SaveOriginal = SwitchRead("SaveOriginal");
  g_debugOptions.SaveColor = SwitchRead("SaveColor");
  g_debugOptions.SaveImg180 = SwitchRead("SaveImg180");
  g_debugOptions.SaveMirror = SwitchRead("SaveMirror");
  g_debugOptions.SaveCMS = SwitchRead("SaveCMS");
  g_debugOptions.SaveMargin = SwitchRead("SaveMargin");
  g_debugOptions.SaveLandScape = SwitchRead("SaveLandScape");
}
