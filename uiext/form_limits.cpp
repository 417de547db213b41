/*
 * Checks a new user form's size against fixed bounds and its name against the model's built-in
 * forms, and turns a typed size into micrometres.
 */
#include "form_limits.h"

#include <math.h>
#include <string.h>

namespace {

BOOL BuiltinNameIs(const char* name, const ModelFormTable* builtinForms) {
  if (builtinForms == NULL || builtinForms->entries == NULL) return FALSE;
  for (WORD i = 0; i < builtinForms->count; ++i) {
    const ModelForm& form = builtinForms->entries[i];
    // strncmp is bounded by the fixed name array, which may lack a terminator. The strlen test
    // rules out a longer user name whose first bytes match.
    if (strncmp(name, form.name, sizeof form.name) == 0 && strlen(name) < sizeof form.name) return TRUE;
  }
  return FALSE;
}

}  // namespace

UINT FormLimitsCheck(double width, double length, const char* name, const ModelFormTable* builtinForms) {
  if (width > kFormWidthLimit) return 198;
  if (length > kFormLengthLimit) return 199;
  if (!(width > kFormWidthFloor)) return 200;
  if (!(length > kFormLengthFloor)) return 201;
  if (BuiltinNameIs(name, builtinForms)) return 202;
  return 0;
}

// Example: 2 inches gives 50800; 50.5 mm gives 50500.
double FormMicrometres(double value, int unit) { return trunc(value * (unit == 1 ? 25400.0 : 1000.0)); }
