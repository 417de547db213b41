/*
 * Reads each direct child window of a property page into a PageControl and formats the shown ones
 * as a text listing. PageControlsRead gathers the children through CollectChild. ControlRead fills
 * the fields every control has (id, text without mnemonics, visibility, enablement) and picks a
 * kind from the window class. It then asks the control for its state through the control's own
 * messages: check state for buttons, the image for bitmap statics, the chosen item for combo
 * boxes, position and range for trackbars and up-down controls, and the item count for list views.
 * PageListing then prints one aligned line for each shown control.
 */
#include "sheet_page_controls.h"

#include <cstdio>

#include "wide_text.h"

namespace kelo::cli {
namespace {

// These masks keep only the type bits of a button's or a static's style, so that the switch and
// the SS_BITMAP test compare the type and ignore the other style flags.
constexpr LONG kButtonTypeMask = 0x0F;
constexpr LONG kStaticTypeMask = 0x1F;

std::string ClassOf(HWND hwnd) {
  WCHAR name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return Utf8FromWide(name);
}

// Each '&' is dropped and the character after it is kept as it is, so "&Clean" becomes "Clean" and
// "A&&B" becomes "A&B"; a lone '&' at the very end stays.
std::string WithoutMnemonic(std::string text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

// For example, ("position", 5, 0, 10) gives "position 5 (0..10)".
std::string Range(const char* what, long value, long low, long high) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %ld (%ld..%ld)", what, value, low, high);
  return text;
}

// Any other button type, push buttons included, counts as a plain button. Every button is asked
// for its check state, but the state is stored only for check boxes and radio buttons, and any
// value other than BST_CHECKED reads as "unchecked" or "not chosen".
void ButtonRead(PageControl* control, LONG style) {
  switch (style & kButtonTypeMask) {
    case BS_GROUPBOX: control->kind = ControlKind::kGroup; break;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: control->kind = ControlKind::kCheckBox; break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: control->kind = ControlKind::kRadioButton; break;
    default: control->kind = ControlKind::kButton; break;
  }
  const LRESULT check = SendMessageW(control->hwnd, BM_GETCHECK, 0, 0);
  if (control->kind == ControlKind::kCheckBox) control->state = check == BST_CHECKED ? "checked" : "unchecked";
  if (control->kind == ControlKind::kRadioButton) control->state = check == BST_CHECKED ? "chosen" : "not chosen";
}

// Only a bitmap static becomes a picture, with its size taken from the bitmap it holds, e.g.
// "32x16 picture"; any other static is text with no state.
void StaticRead(PageControl* control, LONG style) {
  if ((style & kStaticTypeMask) != SS_BITMAP) {
    control->kind = ControlKind::kText;
    return;
  }
  control->kind = ControlKind::kPicture;
  auto bitmap = reinterpret_cast<HBITMAP>(SendMessageW(control->hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
  BITMAP size{};
  if (bitmap && GetObjectW(bitmap, sizeof size, &size)) {
    control->state = std::to_string(size.bmWidth) + "x" + std::to_string(size.bmHeight) + " picture";
  } else {
    control->state = "no picture";
  }
}

// The control's window text is replaced with the chosen item's text. A negative CB_GETCURSEL
// (nothing chosen) gives "none of 12"; otherwise the zero-based index gives "item 2 of 12". The
// buffer has one extra unit for the terminator, and a negative item length leaves the text empty.
void ComboRead(PageControl* control) {
  control->kind = ControlKind::kList;
  const auto count = static_cast<long>(SendMessageW(control->hwnd, CB_GETCOUNT, 0, 0));
  const auto chosen = static_cast<long>(SendMessageW(control->hwnd, CB_GETCURSEL, 0, 0));
  control->text.clear();
  if (chosen >= 0) {
    const auto length = static_cast<long>(SendMessageW(control->hwnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0));
    if (length >= 0) {
      std::u16string item(static_cast<size_t>(length) + 1, u'\0');
      SendMessageW(control->hwnd, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(item.data()));
      control->text = Utf8FromWide(item.c_str());
    }
  }
  control->state = chosen >= 0 ? "item " + std::to_string(chosen) + " of " + std::to_string(count) : "none of " + std::to_string(count);
}

// A class not matched below keeps kind kOther and an empty state.
PageControl ControlRead(HWND hwnd) {
  PageControl control;
  control.hwnd = hwnd;
  control.id = GetDlgCtrlID(hwnd);
  control.text = WithoutMnemonic(WindowText(hwnd));
  control.shown = IsWindowVisible(hwnd) != FALSE;
  control.enabled = IsWindowEnabled(hwnd) != FALSE;
  const auto style = static_cast<LONG>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const std::string className = ClassOf(hwnd);
  if (className == "Button") {
    ButtonRead(&control, style);
  } else if (className == "Static") {
    StaticRead(&control, style);
  } else if (className == "Edit") {
    control.kind = ControlKind::kEdit;
  } else if (className == "ComboBox") {
    ComboRead(&control);
  } else if (className == "msctls_trackbar32") {
    control.kind = ControlKind::kSlider;
    control.state =
        Range("position", static_cast<long>(SendMessageW(hwnd, TBM_GETPOS, 0, 0)),
              static_cast<long>(SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)), static_cast<long>(SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0)));
  } else if (className == "msctls_updown32") {
    control.kind = ControlKind::kArrows;
    INT low = 0, high = 0;
    SendMessageW(hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    control.state = Range("position", static_cast<long>(SendMessageW(hwnd, UDM_GETPOS32, 0, 0)), low, high);
  } else if (className == "SysListView32") {
    control.kind = ControlKind::kListView;
    control.state = std::to_string(SendMessageW(hwnd, LVM_GETITEMCOUNT, 0, 0)) + " items";
  }
  // The array is indexed by the enum's value, so its order must follow ControlKind. kOther, the
  // last kind, has no entry and shows the window class name instead.
  static constexpr const char* kNames[] = {"button", "check box", "radio button", "group",  "text",     "picture",
                                           "edit",   "list",      "slider",       "arrows", "list view"};
  control.kindName = control.kind == ControlKind::kOther ? className : kNames[static_cast<int>(control.kind)];
  return control;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
  return TRUE;
}

}  // namespace

// The string is resized to the count GetWindowTextW actually copied, which can be less than the
// length reported first.
std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return Utf8FromWide(text.c_str());
}

// EnumChildWindows visits descendants at every depth, so the GetParent test keeps only the page's
// direct children.
std::vector<PageControl> PageControlsRead(HWND page) {
  std::vector<HWND> children;
  EnumChildWindows(page, CollectChild, reinterpret_cast<LPARAM>(&children));
  std::vector<PageControl> controls;
  for (HWND child : children) {
    if (GetParent(child) == page) controls.push_back(ControlRead(child));
  }
  return controls;
}

// Hidden controls are skipped. A line looks like   check box     1037  "Clean"  checked, with
// "(disabled)" added at the end for a disabled control.
std::string PageListing(int number, const std::string& title, const std::vector<PageControl>& controls) {
  std::string listing = "page " + std::to_string(number) + ": " + title + "\n";
  for (const PageControl& control : controls) {
    if (!control.shown) continue;
    char line[160];
    std::snprintf(line, sizeof line, "  %-12s %5d  ", control.kindName.c_str(), control.id);
    listing += line;
    listing += "\"" + control.text + "\"";
    if (!control.state.empty()) listing += "  " + control.state;
    if (!control.enabled) listing += "  (disabled)";
    listing += "\n";
  }
  return listing;
}

}  // namespace kelo::cli
