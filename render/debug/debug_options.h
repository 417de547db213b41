// The technician's debug switches, read once per process load from "C:\Temp\ZunaJet.ini",
// section "1000C". Every switch is off unless its value there is nonzero.
#pragma once

#include "win32.h"

typedef struct _DebugOptions {
  BOOL LogPrint;
  BOOL SaveOriginal;
  BOOL SaveColor;
  BOOL SaveImg180;
  BOOL SaveMirror;
  BOOL SaveCMS;
  BOOL SaveMargin;
  BOOL SaveLandScape;
} DebugOptions;

// The process-wide switches; written by DebugOptionsLoad only, read everywhere else.
extern DebugOptions g_debugOptions;

// Reads every switch from the ini file (a missing file or key leaves the switch off).
void DebugOptionsLoad(void);
