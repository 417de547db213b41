/*
 * Builds the painter's picture of a top-level window: its frame, then elements for its shown
 * descendants in creation order. Positions are relative to the top-level window's screen
 * rectangle. Each child is matched to a paint element by its class name, compared without regard
 * to case. Its text, state and contents are read through exported calls and control messages. The
 * window lock is held only while class, style or drawing handles are copied out, and it is
 * released before any message is sent. Windows of no known class add no element of their own;
 * their drawings and descendants stand in their place.
 */
#include "window/window_snapshot.h"

#include <cstring>
#include <optional>

#include "win32/gdi_bitmap.h"

#include "text/utf.h"
#include "window/control_support.h"
#include "window/list_view_control.h"
#include "window/message_queue.h"
#include "window/tab_control.h"
#include "window/window_class.h"

namespace kelo::platform::window {
namespace {

std::string Utf8(const std::u16string& text) { return Utf8FromUtf16(text); }

// Converts a screen rectangle to x, y, width and height from the origin's top-left. A control at
// {120, 80, 195, 103} under an origin at (100, 50) gives {20, 30, 75, 23}.
paint::Rect RectIn(HWND hwnd, const RECT& origin) {
  const RECT rect = WindowScreenRect(hwnd);
  return {rect.left - origin.left, rect.top - origin.top, rect.right - rect.left, rect.bottom - rect.top};
}

paint::State StateOf(HWND hwnd) {
  paint::State state;
  state.enabled = IsWindowEnabled(hwnd) != FALSE;
  state.focused = GetFocus() == hwnd;
  return state;
}

// The pixels of a bitmap that GetObject describes with its bits (a DIB section, bottom row
// first), as rows of red, green and blue.
bool BitmapPixels(HBITMAP bitmap, paint::StaticBitmap& out) {
  // Fails in several cases: a null handle, a GetObjectW call that does not fill a whole BITMAP,
  // pixels other than 32-bit, no bits at hand, a width that is not positive, or a zero height.
  BITMAP description{};
  if (!bitmap || GetObjectW(bitmap, sizeof description, &description) != sizeof description) return false;
  if (!description.bmBits || description.bmBitsPixel != 32 || description.bmWidth <= 0 || description.bmHeight == 0) return false;
  // A positive height means bottom-up rows and a negative one top-down rows; the row count is the
  // magnitude either way.
  const int height = description.bmHeight < 0 ? -description.bmHeight : description.bmHeight;
  out.width = description.bmWidth;
  out.height = height;
  out.rgb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(height) * 3);
  const auto* bits = static_cast<const BYTE*>(description.bmBits);
  for (int y = 0; y < height; ++y) {
    // With 4 bottom-up rows, output row 0 comes from source row 3. Rows are bmWidthBytes apart,
    // which may be more than the width times 4.
    const int sourceRow = description.bmHeight > 0 ? height - 1 - y : y;
    const BYTE* row = bits + static_cast<size_t>(sourceRow) * static_cast<size_t>(description.bmWidthBytes);
    for (int x = 0; x < out.width; ++x) {
      uint8_t* pixel = &out.rgb[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 3];
      // Each source pixel is stored as blue, green, red and an unused byte, so the bytes are
      // reordered into red, green, blue.
      pixel[0] = row[x * 4 + 2];
      pixel[1] = row[x * 4 + 1];
      pixel[2] = row[x * 4 + 0];
    }
  }
  return true;
}

paint::TextAlign AlignOf(DWORD style) {
  // Any other static type, SS_LEFT included, aligns left.
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: return paint::TextAlign::kCenter;
    case SS_RIGHT: return paint::TextAlign::kRight;
    default: return paint::TextAlign::kLeft;
  }
}

std::optional<paint::ElementKind> ButtonElement(HWND hwnd, DWORD style, const paint::Rect& rect) {
  const std::string text = Utf8(ControlText(hwnd));
  paint::State state = StateOf(hwnd);
  // One BM_GETSTATE answer supplies both the checked and the pushed bits.
  const LRESULT buttonState = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  state.checked = (buttonState & BST_CHECKED) != 0;
  state.pressed = (buttonState & BST_PUSHED) != 0;
  // Any type not listed, such as BS_PUSHBUTTON or BS_DEFPUSHBUTTON, draws as a push button, and
  // only BS_DEFPUSHBUTTON gets the default frame.
  switch (style & BS_TYPEMASK) {
    case BS_GROUPBOX: return paint::GroupBox{rect, text, state};
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: return paint::CheckBox{rect, text, state};
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return paint::RadioButton{rect, text, state};
    default: state.defaultButton = (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON; return paint::PushButton{rect, text, state};
  }
}

std::optional<paint::ElementKind> StaticElement(HWND hwnd, DWORD style, const paint::Rect& rect) {
  const DWORD kind = style & SS_TYPEMASK;
  if (kind == SS_ETCHEDHORZ) return paint::Separator{rect};
  if (kind == SS_BITMAP) {
    paint::StaticBitmap picture{rect, 0, 0, {}};
    auto image = reinterpret_cast<HBITMAP>(SendMessageW(hwnd, STM_GETIMAGE, IMAGE_BITMAP, 0));
    // A control without a usable 32-bit bitmap yields no element.
    if (!BitmapPixels(image, picture)) return std::nullopt;
    // A centred image keeps its size in the middle of the control; otherwise the control has
    // the image's size, or stretches it (SS_REALSIZECONTROL).
    if (style & SS_CENTERIMAGE) {
      // A 100 by 40 control with a 32 by 32 image places the image at x + 34, y + 4.
      picture.rect = {rect.x + (rect.width - picture.width) / 2, rect.y + (rect.height - picture.height) / 2, picture.width,
                      picture.height};
    }
    return picture;
  }
  if (kind == SS_ICON) {
    // The system's own icons, as message boxes show them; other icons are not drawn.
    const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, STM_GETICON, 0, 0));
    const std::pair<LPCWSTR, paint::IconKind> stock[] = {{MAKEINTRESOURCEW(32513), paint::IconKind::kError},
                                                         {MAKEINTRESOURCEW(32515), paint::IconKind::kWarning},
                                                         {MAKEINTRESOURCEW(32516), paint::IconKind::kInformation},
                                                         {MAKEINTRESOURCEW(32514), paint::IconKind::kQuestion}};
    // The first stock icon whose loaded handle equals the control's decides the kind; a null icon
    // matches none.
    for (const auto& [name, iconKind] : stock) {
      if (icon && icon == LoadIconW(nullptr, name)) return paint::Icon{rect, iconKind};
    }
    return std::nullopt;
  }
  return paint::StaticText{rect, Utf8(ControlText(hwnd)), AlignOf(style), StateOf(hwnd)};
}

std::optional<paint::ElementKind> ListBoxElement(HWND hwnd, const paint::Rect& rect) {
  // The selection is whatever LB_GETCURSEL answers, narrowed to int.
  paint::ListBox list{rect, {}, static_cast<int>(SendMessageW(hwnd, LB_GETCURSEL, 0, 0)), 0, StateOf(hwnd)};
  const auto count = SendMessageW(hwnd, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    // The buffer has room for the text and its terminator, and is then cut to the length
    // LB_GETTEXT reports.
    std::u16string text(static_cast<size_t>(SendMessageW(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1, u'\0');
    text.resize(static_cast<size_t>(SendMessageW(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()))));
    list.items.push_back(Utf8(text));
  }
  return list;
}

std::optional<paint::ElementKind> ListViewElement(HWND hwnd, const paint::Rect& rect) {
  const ListViewView view = ListViewRead(hwnd);
  paint::ListView list{rect, {}, {}, -1, StateOf(hwnd)};
  for (const auto& column : view.columns) {
    // LVCFMT_CENTER is tested first, so a column carrying both flags is centred.
    const auto align = column.format & LVCFMT_CENTER  ? paint::TextAlign::kCenter
                       : column.format & LVCFMT_RIGHT ? paint::TextAlign::kRight
                                                      : paint::TextAlign::kLeft;
    list.columns.push_back({Utf8(column.text), column.width, align});
  }
  for (size_t row = 0; row < view.rows.size(); ++row) {
    std::vector<std::string> cells;
    for (const auto& cell : view.rows[row]) cells.push_back(Utf8(cell));
    list.rows.push_back(std::move(cells));
    // Only the first selected row is kept, and the selection stays -1 when no row has
    // LVIS_SELECTED.
    if (list.selected < 0 && (view.states[row] & LVIS_SELECTED)) list.selected = static_cast<int>(row);
  }
  return list;
}

std::optional<paint::ElementKind> TrackbarElement(HWND hwnd, DWORD style, const paint::Rect& rect) {
  paint::Trackbar bar{rect,
                      static_cast<int>(SendMessageW(hwnd, TBM_GETRANGEMIN, 0, 0)),
                      static_cast<int>(SendMessageW(hwnd, TBM_GETRANGEMAX, 0, 0)),
                      static_cast<int>(SendMessageW(hwnd, TBM_GETPOS, 0, 0)),
                      {},
                      StateOf(hwnd)};
  // The ticks are the minimum, then what TBM_GETTIC returns for indices 0, 1, 2 and on until its
  // first negative answer, then the maximum. With TBS_NOTICKS the list stays empty.
  if (!(style & TBS_NOTICKS)) {
    bar.ticks.push_back(bar.minimum);
    for (WPARAM i = 0;; ++i) {
      const LRESULT tick = SendMessageW(hwnd, TBM_GETTIC, i, 0);
      if (tick < 0) break;
      bar.ticks.push_back(static_cast<int>(tick));
    }
    bar.ticks.push_back(bar.maximum);
  }
  return bar;
}

std::optional<paint::ElementKind> ElementOf(HWND hwnd, const RECT& origin) {
  std::u16string className;
  DWORD style;
  {
    // The class name and style are copied under the lock so the messages below run without it; a
    // window that is gone by then gives no element.
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(hwnd);
    if (!window) return std::nullopt;
    className = window->windowClass->name;
    style = window->style;
  }
  const paint::Rect rect = RectIn(hwnd, origin);
  auto is = [&](std::u16string_view name) { return Utf16EqualsIgnoringCase(className, name); };
  if (is(u"Button")) return ButtonElement(hwnd, style, rect);
  if (is(u"Static")) return StaticElement(hwnd, style, rect);
  if (is(u"Edit")) {
    // ES_RIGHT is tested before ES_CENTER.
    const paint::TextAlign align = (style & ES_RIGHT)    ? paint::TextAlign::kRight
                                   : (style & ES_CENTER) ? paint::TextAlign::kCenter
                                                         : paint::TextAlign::kLeft;
    // A password field shows one asterisk per UTF-16 unit of its text, so only the text's length
    // reaches the picture.
    return paint::Edit{rect, Utf8((style & ES_PASSWORD) ? std::u16string(ControlText(hwnd).size(), u'*') : ControlText(hwnd)),
                       (style & ES_READONLY) != 0, StateOf(hwnd), align};
  }
  if (is(u"ComboBox")) return paint::ComboBox{rect, Utf8(ControlText(hwnd)), StateOf(hwnd)};
  if (is(u"ListBox")) return ListBoxElement(hwnd, rect);
  if (is(u"SysListView32")) return ListViewElement(hwnd, rect);
  if (is(u"msctls_trackbar32")) return TrackbarElement(hwnd, style, rect);
  if (is(u"msctls_updown32")) return paint::UpDown{rect, false, false, StateOf(hwnd)};
  if (is(u"SysTabControl32")) {
    // Passed to TabLabels to receive the selected index together with the labels.
    int selection = 0;
    std::vector<std::string> titles;
    for (const auto& label : TabLabels(hwnd, &selection)) titles.push_back(Utf8(label));
    return paint::TabRow{rect, titles, selection, StateOf(hwnd)};
  }
  return std::nullopt;  // a container (a page): its controls are drawn in its place
}

// What GetDC's contexts drew on the window, over its client area.
std::optional<paint::Element> DrawingOf(HWND hwnd, const RECT& origin) {
  HBITMAP drawing;
  {
    std::lock_guard guard(WindowLock());
    auto window = WindowFind(hwnd);
    if (!window || !window->drawing) return std::nullopt;
    drawing = window->drawing;
  }
  // The bitmap covers the client area. It sits at the client origin relative to the top-level
  // window and takes its size from GetClientRect, whose left and top are 0.
  RECT client{};
  GetClientRect(hwnd, &client);
  const POINT at = WindowClientOrigin(hwnd);
  paint::StaticBitmap picture{{at.x - origin.left, at.y - origin.top, client.right, client.bottom}, 0, 0, {}};
  if (!BitmapPixels(drawing, picture)) return std::nullopt;
  return paint::Element{picture, {}};
}

// The shown descendants in drawing order; containers give their controls in their place.
void Collect(HWND parent, const RECT& origin, std::vector<paint::Element>& elements) {
  // A hidden child is skipped along with its whole subtree. A recognised control's drawing and
  // descendants become children of its element, while a container's go straight into the caller's
  // list.
  for (HWND child : WindowChildren(parent)) {
    if (!WindowIsShown(child)) continue;
    if (auto kind = ElementOf(child, origin)) {
      paint::Element element{*kind, {}};
      if (auto drawing = DrawingOf(child, origin)) element.children.push_back(std::move(*drawing));
      Collect(child, origin, element.children);
      elements.push_back(std::move(element));
    } else {
      if (auto drawing = DrawingOf(child, origin)) elements.push_back(std::move(*drawing));
      Collect(child, origin, elements);
    }
  }
}

}  // namespace

paint::Picture WindowSnapshot(HWND topLevel) {
  paint::Picture picture;
  // Every element is placed relative to this rectangle's top-left, so the frame starts at (0, 0).
  const RECT origin = WindowScreenRect(topLevel);
  DWORD style = 0;
  {
    std::lock_guard guard(WindowLock());
    if (auto window = WindowFind(topLevel)) style = window->style;
  }
  picture.frame.rect = {0, 0, origin.right - origin.left, origin.bottom - origin.top};
  picture.frame.title = Utf8(ControlText(topLevel));
  // The frame also counts as active when no window is active.
  picture.frame.active = GetActiveWindow() == topLevel || GetActiveWindow() == nullptr;
  picture.frame.closeButton = (style & WS_SYSMENU) != 0;
  // The top-level window's own drawing comes before its controls in the list.
  if (auto drawing = DrawingOf(topLevel, origin)) picture.elements.push_back(std::move(*drawing));
  Collect(topLevel, origin, picture.elements);
  return picture;
}

}  // namespace kelo::platform::window
