// The Win32 surface the system is written against. On a Windows toolchain this is the
// SDK itself; elsewhere it is the platform stand-in's declarations of the same names,
// signatures and layouts (x64 Windows sizes).
#pragma once

#ifdef _WIN32
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  include <windows.h>
#  include <winsvc.h>
#  include <winspool.h>
#  include <winddi.h>
#  include <setupapi.h>
#  include <newdev.h>
#  include <cfgmgr32.h>
#  include <winsplp.h>
#  include <commctrl.h>
#  include <prsht.h>
#  include <commdlg.h>
#  include <compstui.h>
#  include <winddiui.h>
#  include <stdio.h>
#  include "win32/printer_interface.h"
#  define W(s) L##s
#else
#  include "win32/base.h"
#  include "win32/errors.h"
#  include "win32/strings.h"
#  include "win32/format.h"
#  include "win32/sync.h"
#  include "win32/time.h"
#  include "win32/files.h"
#  include "win32/pipes.h"
#  include "win32/process.h"
#  include "win32/modules.h"
#  include "win32/registry.h"
#  include "win32/guid.h"
#  include "win32/setupapi.h"
#  include "win32/newdev.h"
#  include "win32/cfgmgr.h"
#  include "win32/profile.h"
#  include "win32/sysinfo.h"
#  include "win32/local_memory.h"
#  include "win32/debug.h"
#  include "win32/security.h"
#  include "win32/services.h"
#  include "win32/geometry.h"
#  include "win32/devmode.h"
#  include "win32/spool.h"
#  include "win32/print_monitor.h"
#  include "win32/xcv.h"
#  include "win32/color_info.h"
#  include "win32/gdi.h"
#  include "win32/ddi.h"
#  include "win32/resources.h"
#  include "win32/gdi_bitmap.h"
#  include "win32/window.h"
#  include "win32/dialog.h"
#  include "win32/controls.h"
#  include "win32/prsht.h"
#  include "win32/compstui.h"
#  include "win32/commdlg.h"
#  include "win32/printer_interface.h"
#endif
