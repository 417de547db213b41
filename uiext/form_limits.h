// The limits a new user form (label size) must keep, the same for the Manage labels dialog and
// `kelo form add`. Sizes are micrometres as read from the user's numbers, checked before they
// are made 32-bit, so that no typed number can overflow.
#pragma once

#include "model/model_record.h"
#include "win32.h"

constexpr LONG kFormWidthLimit = 105918;   // widest form
constexpr LONG kFormLengthLimit = 254000;  // longest form
constexpr LONG kFormWidthFloor = 50799;    // narrowest form is wider
constexpr LONG kFormLengthFloor = 25399;   // shortest form is longer

// The text number of the first limit the form breaks: 198 width too big, 199 length too big,
// 200 width too small, 201 length too small, 202 the name of a built-in form; 0 when it keeps
// them all. A size that is no number counts as too small.
UINT FormLimitsCheck(double width, double length, const char* name, const ModelFormTable* builtinForms);

// A size in micrometres from a user's number in millimetres or inches (unit 1), truncated
// toward zero; the caller has checked it with FormLimitsCheck.
double FormMicrometres(double value, int unit);
