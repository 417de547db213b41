/*
 * Holds the extension's English texts as a fixed table of 50-byte slots for the numbers 101 to
 * 217, and returns the slot for a number. The slot index is the number minus 101. The number at
 * the end of each row is that row's first text; for example, "Best" is 145, so the quality list's
 * texts 145 to 148 read Best, Normal, Economy, Draft. Each slot holds at most 49 characters and a
 * terminator, since a longer literal does not compile, and the assertion fixes the table at 117
 * slots.
 */
#include "builtin_texts.h"

namespace {

// One 50-byte slot per number, 101 first.
// clang-format off
constexpr char kBuiltinTexts[kBuiltinTextLast - kBuiltinTextFirst + 1][kBuiltinTextSlot] = {
    "Units", "Orientation", "Landscape", "Portrait", "Margin",                                   // 101
    "Basics", "Manage labels\xA1\xA6", "Sensor", "Size", "Material",                            // 106
    "Mirror Image", "Rotate 180", "Length", "Width", "Sizing",                                   // 111
    "Original", "Custom", "Fit to Paper", "Gap/Mark Length", "Gloss Paper",                     // 116
    "Gloss Synthetic Pet", "Gloss Synthetic PP", "Premium Gloss Synthetic PP", "Matte Paper",   // 121
    "Matte Synthetic",                                                                          // 125
    "Satin Synthetic", "Continuous", "Gap", "Black Mark", "Label",                              // 126
    "Color", "Monochrome", "Color", "Brightness", "Contrast",                                    // 131
    "Red", "Green", "Blue", "Before", "After",                                                  // 136
    "Default", "Print Quality", "General", "Color Balance", "Best",                             // 141
    "Normal", "Economy", "Draft", "Appearance", "Cut Position",                                 // 146
    "Label Gap Start", "Label Gap Middle", "Label Gap End", "Number of Copies", "Cutter Settings",  // 151
    "Cutter Disabled", "Labels Between Cut", "Print Job End", "Color Managment Systems",         // 156
    "Use Material Type",                                                                        // 160
    "None", "Custom", "Setting", "Layout", "OK",                                                // 161
    "Cancel", "Name", "Add", "Delete", "Modify",                                                // 166
    "Manage labels\xA1\xA6", "Paper", "Queue", "Printer Status", "Refresh",                     // 171
    "Clean Printhead", "Status", "Ink Remaining", "Free Memory", "Empty Ink",                    // 176
    "Low Ink", "No Error", "Cover Open", "Jam", "No Ink, Ink Reject",                           // 181
    "No Paper", "No Ink And Cover Open", "Load Error", "Eject Error", "Unknown",                 // 186
    "Error", "Busy", "Idle", "Checking", "Unknown",                                             // 191
    "The printer status is unknown", "Registe Form", "Width Too Big", "Length Too Big",         // 196
    "Width Too Small",                                                                          // 200
    "Length Too Small", "Invalid Form Name", "Can't Registe Form", "Can't Delete Form", "Error", // 201
    "Invalid Scale Value", "Invalid Paper Gap", "Invalid Value", "Invlid Copy Count",           // 206
    "Invalid Cutting Count",                                                                    // 210
    "Open Printer Error", "DocumentProperties Error", "About",                                  // 211
    "Corvida RZ-T300 Windows Printer Driver", "Version : ",                                     // 214
    "Provided as is, without warranty of any kind.",                                            // 216
    "All rights reserved.",                                                                     // 217
};
// clang-format on

static_assert(sizeof kBuiltinTexts == 117 * 50);

}  // namespace

// A number outside the table, such as 0, 100 or 218, gives an empty string rather than null, so a
// caller can always copy the result.
const char* BuiltinTextFind(UINT number) {
  if (number < kBuiltinTextFirst || number > kBuiltinTextLast) return "";
  // 214 gives slot 113. A slot with fewer characters than its size is zero-filled, so the slot's
  // start is always a terminated string.
  return kBuiltinTexts[number - kBuiltinTextFirst];
}
