/*
 * Turns a name a program passes into a ResName. A pointer value that IS_INTRESOURCE accepts is the
 * number itself, and narrow text is converted from UTF-8 to UTF-16 before any "#" parsing.
 */
#include "resources/resource_name.h"

#include "text/utf.h"
#include "win32/resources.h"

namespace kelo::platform {
namespace {

ResName FromText(std::u16string text) {
  // A "#" followed by 1 to 5 decimal digits with a value of at most 65535 becomes an ordinal, so
  // "#123" gives 123. The strings "#", "#12a" and "#70000" stay text.
  if (text.size() > 1 && text.size() <= 6 && text[0] == u'#') {
    uint32_t number = 0;
    bool digits = true;
    for (size_t i = 1; i < text.size() && digits; ++i) {
      digits = text[i] >= u'0' && text[i] <= u'9';
      number = number * 10 + (text[i] - u'0');
    }
    if (digits && number <= 0xFFFF) return ResName::Ordinal(static_cast<WORD>(number));
  }
  return ResName::Text(std::move(text));
}

}  // namespace

ResName ResNameFromWide(const WCHAR* name) {
  if (IS_INTRESOURCE(name)) return ResName::Ordinal(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  return FromText(name);
}

ResName ResNameFromNarrow(const CHAR* name) {
  if (IS_INTRESOURCE(name)) return ResName::Ordinal(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
  return FromText(Utf16FromUtf8(name));
}

}  // namespace kelo::platform
