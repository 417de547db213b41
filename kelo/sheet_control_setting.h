// `--set CONTROL=VALUE` of `kelo properties`: a control named by its id or its text, and
// what the person at the screen does to it (a click, a list choice, typed text, a slider
// or arrow position).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scripted_user.h"
#include "sheet_page_controls.h"

namespace kelo::cli {

struct ControlSetting {
  std::string control;  // an id ("1037") or a control's text ("Clean Printhead")
  std::string value;
};

// "CONTROL=VALUE", split at the last "="; false with `error` when either part is empty.
bool ControlSettingParse(std::string_view word, ControlSetting* setting, std::string* error);

// The control `setting` names among `controls`, a shown one first; null when none has that id
// or text.
const PageControl* ControlSettingFind(const std::vector<PageControl>& controls, const ControlSetting& setting);

// Does to `control` what `setting` asks; false with `error` when the control is hidden or
// disabled or the value does not fit its kind.
bool ControlSettingApply(const kelo::testing::ScriptedUser& user, const PageControl& control, const ControlSetting& setting,
                         std::string* error);

}  // namespace kelo::cli
