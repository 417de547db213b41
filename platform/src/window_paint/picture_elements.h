// What a picture of a window is made of: plain descriptions of the frame and of each
// control, in the classic Windows look. The window system maps its windows onto them; the
// painter draws them.
//
// Contract: every rectangle is in pixels, with the origin at the top-left corner of the
// top-level window (not of its client area, and not of the parent control). A picture is the
// frame and its elements in drawing order; an element's children are drawn after it, clipped
// to it. Hidden windows are left out by the caller; disabled ones are drawn greyed.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kelo::platform::paint {

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// The state a person would see. Not every element uses every field.
struct State {
  bool enabled = true;
  bool focused = false;  // dotted focus rectangle (buttons), highlighted selection (combo box)
  bool pressed = false;  // push button held down: sunken
  bool checked = false;  // check box, radio button
  bool defaultButton = false;
};

enum class TextAlign { kLeft, kCenter, kRight };

// The window's outside: 3-D border, caption bar with the title (active: blue, inactive:
// grey) and a close button. The frame's rectangle is the whole picture.
struct Frame {
  Rect rect;
  std::string title;
  bool active = true;
  bool closeButton = true;
  bool helpButton = false;  // the "?" left of the close button, as property sheets have
};

// Metrics of the frame, so that a caller can place client coordinates.
inline constexpr int kFrameBorder = 3;
inline constexpr int kCaptionHeight = 19;  // including the line under the bar
// The client area of a frame of that rectangle.
Rect FrameClientRect(const Rect& frame);

struct PushButton {
  Rect rect;
  std::string text;
  State state;
};

struct CheckBox {
  Rect rect;
  std::string text;
  State state;
};

struct RadioButton {
  Rect rect;
  std::string text;
  State state;
};

// An etched frame with its caption at the top-left.
struct GroupBox {
  Rect rect;
  std::string text;
  State state;
};

// Text word-wrapped to the rectangle's width, with "\n" starting a new line.
struct StaticText {
  Rect rect;
  std::string text;
  TextAlign align = TextAlign::kLeft;
  State state;
};

// A picture given as 24-bit rows (red, green, blue; top row first, no padding), zoomed to fill
// the rectangle.
struct StaticBitmap {
  Rect rect;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// A single-line edit field: sunken, white (the face colour when disabled or read-only).
struct Edit {
  Rect rect;
  std::string text;
  bool readOnly = false;
  State state;
  TextAlign align = TextAlign::kLeft;  // ES_CENTER, ES_RIGHT
};

// A drop-down list combo box, closed: the chosen text and the arrow button. rect is the
// closed field only.
struct ComboBox {
  Rect rect;
  std::string text;
  State state;
};

struct ListBox {
  Rect rect;
  std::vector<std::string> items;
  int selected = -1;
  int topIndex = 0;
  State state;
};

struct ListViewColumn {
  std::string title;
  int width = 0;
  TextAlign align = TextAlign::kLeft;
};

// A list view in report mode: the header row, then one row per item (its cells one per
// column); the selected row is highlighted across.
struct ListView {
  Rect rect;
  std::vector<ListViewColumn> columns;
  std::vector<std::vector<std::string>> rows;
  int selected = -1;
  State state;
};

// A horizontal trackbar with the ticks below the channel. The thumb's centre is at
//   channelLeft + (position - minimum) * (channelRight - channelLeft) / (maximum - minimum)
// (rounded down) with channelLeft = rect.x + kTrackbarInset and
// channelRight = rect.x + rect.width - 1 - kTrackbarInset; ticks are placed the same way.
struct Trackbar {
  Rect rect;
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  std::vector<int> ticks;  // positions, in the same units
  State state;
};
inline constexpr int kTrackbarInset = 13;
// The x of a position on a trackbar, by the formula above.
int TrackbarX(const Trackbar& trackbar, int position);

// Up and down arrow buttons, stacked; one of them may be shown pressed.
struct UpDown {
  Rect rect;
  bool upPressed = false;
  bool downPressed = false;
  State state;
};

// The tabs of a property sheet and the page area under them: the active tab raised and
// joined to the page. rect holds both; tabs are kTabHeight high.
struct TabRow {
  Rect rect;
  std::vector<std::string> titles;
  int active = 0;
  State state;
};
inline constexpr int kTabHeight = 20;

enum class IconKind { kError, kWarning, kInformation, kQuestion };

// A 32x32 message box icon with its top-left at rect's.
struct Icon {
  Rect rect;
  IconKind kind = IconKind::kInformation;
};

// An etched horizontal line, as between a wizard's page and its buttons.
struct Separator {
  Rect rect;
};

struct Element;

using ElementKind = std::variant<PushButton, CheckBox, RadioButton, GroupBox, StaticText, StaticBitmap, Edit, ComboBox, ListBox, ListView,
                                 Trackbar, UpDown, TabRow, Icon, Separator>;

struct Element {
  ElementKind kind;
  std::vector<Element> children;
};

// A top-level window: the frame, with the dialog face filling its client area, and its
// elements in drawing order.
struct Picture {
  Frame frame;
  std::vector<Element> elements;
};

}  // namespace kelo::platform::paint
