/*
 * Turns `--set CONTROL=VALUE` words into actions on a property page's controls, carried out
 * through the scripted user as a person would. ControlSettingParse splits the word.
 * ControlSettingFind picks the control by numeric id or by text, preferring a shown one.
 * ControlSettingApply refuses hidden or disabled controls and then dispatches on the control's
 * kind. Before acting, it checks the value against the range or item count that the control itself
 * reports through messages.
 */
#include "sheet_control_setting.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>

#include "wide_text.h"

namespace kelo::cli {
namespace {

std::optional<long> Number(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, value);
  // The whole text must be consumed, so "", "12x" and "+5" are all refused.
  if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string Named(const PageControl& control) {
  return control.kindName + " " + std::to_string(control.id) + (control.text.empty() ? "" : " \"" + control.text + "\"");
}

bool Refuse(const PageControl& control, const std::string& value, const char* takes, std::string* error) {
  *error = "the " + Named(control) + " takes " + takes + ", not \"" + value + "\"";
  return false;
}

// A number from `low` to `high`, else a refusal.
std::optional<long> InRange(const PageControl& control, const std::string& value, long low, long high, std::string* error) {
  const std::optional<long> number = Number(value);
  if (!number || *number < low || *number > high) {
    *error =
        "the " + Named(control) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not \"" + value + "\"";
    return std::nullopt;
  }
  return number;
}

bool ListChoose(const kelo::testing::ScriptedUser& user, const PageControl& control, const std::string& value, std::string* error) {
  const auto count = static_cast<long>(SendMessageW(control.hwnd, CB_GETCOUNT, 0, 0));
  // A numeric value is taken as an index first, so "2" picks item 2 even if another item's text is
  // "2".
  std::optional<long> item = Number(value);
  if (!item) {
    const std::u16string wanted = WideFromUtf8(value);
    const auto found = static_cast<long>(
        SendMessageW(control.hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wanted.c_str())));
    if (found >= 0) item = found;
  }
  if (!item || *item < 0 || *item >= count) {
    *error = "the " + Named(control) + " has no item \"" + value + "\" (items 0 to " + std::to_string(count - 1) + ", or an item's text)";
    return false;
  }
  user.PickComboItem(control.hwnd, static_cast<int>(*item));
  return true;
}

bool ArrowsMove(const kelo::testing::ScriptedUser& user, const PageControl& control, const std::string& value, std::string* error) {
  if (value == "up" || value == "down") {
    user.ClickUpDown(control.hwnd, value == "up");
    return true;
  }
  INT low = 0, high = 0;
  SendMessageW(control.hwnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
  // UDM_GETRANGE32 may report a reversed range, with low above high, so the valid range is ordered
  // before checking.
  const std::optional<long> target = InRange(control, value, std::min(low, high), std::max(low, high), error);
  if (!target) return false;
  // One click a step, as a person does; the page may refuse a step, so the clicks are bounded.
  for (long clicks = std::abs(static_cast<long>(high) - low) + 1; clicks > 0; --clicks) {
    const auto position = static_cast<long>(SendMessageW(control.hwnd, UDM_GETPOS32, 0, 0));
    if (position == *target) return true;
    // In a normal range, up raises the position; in a reversed range the direction flips.
    user.ClickUpDown(control.hwnd, (position < *target) == (low <= high));
  }
  *error = "the " + Named(control) + " did not reach " + value;
  return false;
}

}  // namespace

bool ControlSettingParse(std::string_view word, ControlSetting* setting, std::string* error) {
  // Splits at the last '=', so "A=B=1" names the control "A=B" with the value "1"; an empty
  // control or an empty value is refused.
  const size_t equals = word.rfind('=');
  if (equals == std::string_view::npos || equals == 0 || equals + 1 == word.size()) {
    *error = "--set takes CONTROL=VALUE, not \"" + std::string(word) + "\"";
    return false;
  }
  *setting = {std::string(word.substr(0, equals)), std::string(word.substr(equals + 1))};
  return true;
}

const PageControl* ControlSettingFind(const std::vector<PageControl>& controls, const ControlSetting& setting) {
  const std::optional<long> id = Number(setting.control);
  const PageControl* found = nullptr;
  for (const PageControl& control : controls) {
    // A numeric name matches ids only, and any other name matches text only. The first match is
    // kept unless a later one is shown and the kept one is not.
    const bool named = id ? control.id == *id : control.text == setting.control;
    if (named && (!found || (control.shown && !found->shown))) found = &control;
  }
  return found;
}

bool ControlSettingApply(const kelo::testing::ScriptedUser& user, const PageControl& control, const ControlSetting& setting,
                         std::string* error) {
  if (!control.shown || !control.enabled) {
    *error = "the " + Named(control) + " is " + (control.shown ? "disabled" : "hidden");
    return false;
  }
  const std::string& value = setting.value;
  switch (control.kind) {
    case ControlKind::kButton:
    case ControlKind::kRadioButton:
      if (value != "click") return Refuse(control, value, "\"click\"", error);
      user.Click(control.hwnd);
      return true;
    case ControlKind::kCheckBox: {
      if (value != "click" && value != "on" && value != "off") return Refuse(control, value, "\"click\", \"on\" or \"off\"", error);
      const bool checked = SendMessageW(control.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
      // "click" always toggles the box; "on" and "off" click only when the current state differs.
      if (value == "click" || checked != (value == "on")) user.Click(control.hwnd);
      return true;
    }
    case ControlKind::kList: return ListChoose(user, control, value, error);
    case ControlKind::kEdit:
      user.Type(control.hwnd, WideFromUtf8(value));
      // Leaving the edit after typing lets the page see the focus move away, as it would when a
      // person tabs out.
      user.Leave(control.hwnd);
      return true;
    case ControlKind::kSlider: {
      const auto low = static_cast<long>(SendMessageW(control.hwnd, TBM_GETRANGEMIN, 0, 0));
      const auto high = static_cast<long>(SendMessageW(control.hwnd, TBM_GETRANGEMAX, 0, 0));
      const std::optional<long> position = InRange(control, value, low, high, error);
      if (!position) return false;
      user.TrackbarDrag(control.hwnd, static_cast<int>(*position));
      return true;
    }
    case ControlKind::kArrows: return ArrowsMove(user, control, value, error);
    case ControlKind::kListView: {
      // An empty list view gives the range 0 to -1, so every value is refused.
      const std::optional<long> item =
          InRange(control, value, 0, static_cast<long>(SendMessageW(control.hwnd, LVM_GETITEMCOUNT, 0, 0)) - 1, error);
      if (!item) return false;
      user.ClickListViewItem(control.hwnd, static_cast<int>(*item));
      return true;
    }
    case ControlKind::kGroup:
    case ControlKind::kText:
    case ControlKind::kPicture:
    // Kinds that only display information fall through to the refusal below.
    case ControlKind::kOther: break;
  }
  *error = "the " + Named(control) + " only shows; it takes no action";
  return false;
}

}  // namespace kelo::cli
