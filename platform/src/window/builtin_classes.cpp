/*
 * Lists the classes every process has as one static table of name, window procedure and extra
 * window bytes; the dialog class is the only entry that reserves extra bytes.
 */
#include "window/builtin_classes.h"

#include "win32/dialog.h"

namespace kelo::platform::window {

std::span<const BuiltinClass> BuiltinClasses() {
  static const BuiltinClass classes[] = {
      {u"#32770", DialogWindowProc, DLGWINDOWEXTRA},
      {u"Button", ButtonProc, 0},
      {u"Static", StaticProc, 0},
      {u"Edit", EditProc, 0},
      {u"ComboBox", ComboBoxProc, 0},
      {u"ListBox", ListBoxProc, 0},
      {u"SysListView32", ListViewProc, 0},
      {u"msctls_trackbar32", TrackbarProc, 0},
      {u"msctls_updown32", UpDownProc, 0},
      {u"SysTabControl32", TabControlProc, 0},
  };
  return classes;
}

}  // namespace kelo::platform::window
