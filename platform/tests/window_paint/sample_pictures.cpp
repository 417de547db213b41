/*
 * Builds the sample pictures the paint tests render: a tabbed property sheet with many element
 * kinds, a wizard page and a small reference composition. Each builder sets the frame first and
 * takes its client rectangle from FrameClientRect. It then places every element at absolute
 * coordinates offset from that client origin, so the layout follows the frame's border and
 * caption. Two helpers give states with one flag changed, and another generates a small bitmap.
 */
#include "sample_pictures.h"

namespace kelo::platform::paint::samples {
namespace {

// A default-constructed state with only the enabled flag turned off.
State Disabled() {
  State state;
  state.enabled = false;
  return state;
}

State Checked() {
  State state;
  state.checked = true;
  return state;
}

// A gradient of 8 by 6 pixels, red across and blue down.
StaticBitmap Swatch(Rect rect) {
  // rgb starts empty and is filled row by row with three bytes per pixel, ending at 8 * 6 * 3 =
  // 144 bytes. Red runs from 0 to 252 across (x * 36 at x = 7), blue from 0 to 250 down (y * 50 at
  // y = 5), and green stays 160.
  StaticBitmap bitmap{rect, 8, 6, {}};
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) bitmap.rgb.insert(bitmap.rgb.end(), {static_cast<uint8_t>(x * 36), 160, static_cast<uint8_t>(y * 50)});
  }
  return bitmap;
}

}  // namespace

Picture PropertySheet() {
  Picture picture;
  picture.frame = {{0, 0, 440, 420}, "Label Printer Properties", true, true, true};
  // Every element below is placed from this client origin, so a change to the frame's rectangle
  // moves them all together.
  const Rect client = FrameClientRect(picture.frame.rect);
  const int x = client.x;
  const int y = client.y;

  // The third field is the active tab, so index 1 raises "Paper". The children are filled in
  // below, once the page origin is known.
  Element tabs{TabRow{{x + 7, y + 7, 420, 330}, {"General", "Paper", "Colour", "Maintenance"}, 1, {}}, {}};
  // The page content starts 8 pixels inside the tab row's left edge.
  const int px = x + 7 + 8;
  // The page content starts 8 pixels below the strip of tabs, whose height is kTabHeight.
  const int py = y + 7 + kTabHeight + 8;
  // The children carry absolute coordinates computed from px and py, not offsets inside the tab
  // row's rectangle.
  tabs.children = {
      {GroupBox{{px, py, 196, 92}, "Paper &source", {}}, {}},
      {RadioButton{{px + 10, py + 18, 170, 16}, "&Continuous roll", Checked()}, {}},
      {RadioButton{{px + 10, py + 38, 170, 16}, "&Die-cut labels", {}}, {}},
      {RadioButton{{px + 10, py + 58, 170, 16}, "Fan-fold", Disabled()}, {}},
      {StaticText{{px + 212, py, 60, 13}, "&Media:", TextAlign::kLeft, {}}, {}},
      {ComboBox{{px + 212, py + 16, 188, 21}, "Glossy paper", {}}, {}},
      {StaticText{{px + 212, py + 46, 60, 13}, "Copies:", TextAlign::kLeft, {}}, {}},
      {Edit{{px + 212, py + 62, 60, 21}, "12", false, {}}, {}},
      {UpDown{{px + 272, py + 62, 16, 21}, false, false, {}}, {}},
      {Edit{{px + 300, py + 62, 100, 21}, "Read only", true, Disabled()}, {}},
      {CheckBox{{px, py + 102, 190, 16}, "Print &borderless", Checked()}, {}},
      {CheckBox{{px, py + 122, 190, 16}, "Mirror image", {}}, {}},
      {CheckBox{{px, py + 142, 190, 16}, "High speed (not available)", Disabled()}, {}},
      {StaticText{{px + 212, py + 100, 120, 13}, "Print &density:", TextAlign::kLeft, {}}, {}},
      {Trackbar{{px + 206, py + 116, 200, 28}, -3, 3, 1, {-3, -2, -1, 0, 1, 2, 3}, {}}, {}},
      {StaticText{{px + 212, py + 146, 40, 13}, "Light", TextAlign::kLeft, {}}, {}},
      {StaticText{{px + 346, py + 146, 48, 13}, "Dark", TextAlign::kRight, {}}, {}},
      {ListView{
           {px, py + 166, 300, 100},
           {{"Label", 120, TextAlign::kLeft}, {"Width", 70, TextAlign::kRight}, {"Height", 70, TextAlign::kRight}},
           {{"Shipping", "102 mm", "152 mm"}, {"Address", "89 mm", "36 mm"}, {"Round", "50 mm", "50 mm"}, {"Product", "76 mm", "51 mm"}},
           1,
           [] {
             // The list view is the focused element, so its selected row (index 1, "Address") is
             // drawn with the focused selection look.
             State state;
             state.focused = true;
             return state;
           }()},
       {}},
      {Separator{{px + 310, py + 166, 94, 2}}, {}},
      {StaticBitmap{Swatch({px + 320, py + 176, 74, 52})}, {}},
      {ListBox{{px + 310, py + 236, 94, 44}, {"Cyan", "Magenta", "Yellow", "Black"}, 2, 0, {}}, {}},
      {StaticText{{px, py + 282, 400, 13}, "Settings on this page apply to every label printed from this computer.", TextAlign::kLeft, {}},
       {}},
  };
  picture.elements.push_back(std::move(tabs));
  // Only OK is marked as the default button, which draws the extra dark frame around its edge.
  State okState;
  okState.defaultButton = true;
  // The three buttons are 75 wide and step by 81, leaving 6 pixels between them. They sit at y +
  // 346, 9 pixels below the tab row, which ends at y + 337.
  picture.elements.push_back({PushButton{{x + 190, y + 346, 75, 23}, "OK", okState}, {}});
  picture.elements.push_back({PushButton{{x + 271, y + 346, 75, 23}, "Cancel", {}}, {}});
  picture.elements.push_back({PushButton{{x + 352, y + 346, 75, 23}, "&Apply", Disabled()}, {}});
  return picture;
}

Picture Wizard() {
  Picture picture;
  // The wizard's frame differs from the property sheet's only in its last flag.
  picture.frame = {{0, 0, 420, 300}, "Add Label Printer", true, true, false};
  const Rect client = FrameClientRect(picture.frame.rect);
  const int x = client.x;
  const int y = client.y;
  // The separator spans the whole client width at y + 218, above the row of navigation buttons.
  picture.elements = {
      {StaticText{{x + 20, y + 16, 370, 13}, "Choose how the printer is connected", TextAlign::kLeft, {}}, {}},
      {RadioButton{{x + 30, y + 44, 300, 16}, "&USB cable", Checked()}, {}},
      {RadioButton{{x + 30, y + 66, 300, 16}, "&Network", {}}, {}},
      {Icon{{x + 20, y + 100, 32, 32}, IconKind::kInformation}, {}},
      {StaticText{{x + 64, y + 104, 320, 40}, "Connect the printer and turn it on before you continue.", TextAlign::kLeft, {}}, {}},
      {Separator{{x, y + 218, client.width, 2}}, {}},
      {PushButton{{x + 149, y + 231, 75, 23}, "< &Back", Disabled()}, {}},
      {PushButton{{x + 224, y + 231, 75, 23},
                  "&Next >",
                  [] {
                    // "Next" is both the default button and the focused one, while "Back" is
                    // disabled on this page.
                    State state;
                    state.defaultButton = true;
                    state.focused = true;
                    return state;
                  }()},
       {}},
      {PushButton{{x + 311, y + 231, 75, 23}, "Cancel", {}}, {}},
  };
  return picture;
}

Picture Reference() {
  Picture picture;
  // MatchesTheReferencePicture compares the render of this picture with a stored PNG, so any
  // change here means the reference picture must be made again.
  picture.frame = {{0, 0, 200, 120}, "Reference", false, true, false};
  const Rect client = FrameClientRect(picture.frame.rect);
  State pressed;
  // A state with only pressed set, which draws the sunken black-and-grey edge.
  pressed.pressed = true;
  picture.elements = {
      {CheckBox{{client.x + 8, client.y + 8, 90, 16}, "Check", Checked()}, {}},
      {Edit{{client.x + 100, client.y + 6, 80, 21}, "Text", false, {}}, {}},
      {PushButton{{client.x + 8, client.y + 40, 75, 23}, "Pressed", pressed}, {}},
      {UpDown{{client.x + 100, client.y + 40, 16, 23}, true, false, {}}, {}},
      {Icon{{client.x + 140, client.y + 36, 32, 32}, IconKind::kWarning}, {}},
  };
  return picture;
}

}  // namespace kelo::platform::paint::samples
