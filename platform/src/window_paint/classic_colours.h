// The classic scheme's colours, as 0xRRGGBB.
#pragma once

#include <cstdint>

namespace kelo::platform::paint {

inline constexpr uint32_t kFace = 0xD4D0C8;         // dialogs and buttons
inline constexpr uint32_t kHighlight3d = 0xFFFFFF;  // lit edges
inline constexpr uint32_t kLight3d = 0xD4D0C8;
inline constexpr uint32_t kShadow3d = 0x808080;
inline constexpr uint32_t kDarkShadow3d = 0x404040;
inline constexpr uint32_t kWindow = 0xFFFFFF;  // fields and lists
inline constexpr uint32_t kText = 0x000000;
inline constexpr uint32_t kGrayText = 0x808080;
inline constexpr uint32_t kSelection = 0x0A246A;  // selected items
inline constexpr uint32_t kSelectionText = 0xFFFFFF;
inline constexpr uint32_t kActiveCaption = 0x0A246A;
inline constexpr uint32_t kActiveCaptionEnd = 0xA6CAF0;
inline constexpr uint32_t kInactiveCaption = 0x808080;
inline constexpr uint32_t kInactiveCaptionEnd = 0xC0C0C0;
inline constexpr uint32_t kCaptionText = 0xFFFFFF;
inline constexpr uint32_t kInactiveCaptionText = 0xD4D0C8;
inline constexpr uint32_t kDesktop = 0x3A6EA5;  // the screen behind every window

}  // namespace kelo::platform::paint
