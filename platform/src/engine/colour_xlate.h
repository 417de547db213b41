// Colour translation between a source surface's indices and a target's. The engine makes
// XLATEOBJs for its own calls (EngineXlate) and follows those of drivers as far as their
// public fields say (trivial or a table).
#pragma once

#include <vector>

#include "engine/colour_format.h"
#include "win32/ddi.h"

namespace kelo::platform {

class EngineXlate {
 public:
  EngineXlate(const ColourFormat& source, const ColourFormat& target);
  ~EngineXlate();
  EngineXlate(const EngineXlate&) = delete;
  EngineXlate& operator=(const EngineXlate&) = delete;

  XLATEOBJ* Object() { return &obj_; }
  ULONG Translate(ULONG index) const;

 private:
  XLATEOBJ obj_{};
  ColourFormat source_;
  ColourFormat target_;
  std::vector<ULONG> table_;  // an indexed source's entries in the target's indices
};

// How one call translates: found once per call, applied to every pixel.
class XlateRule {
 public:
  ULONG Apply(ULONG index) const {
    if (engine_) return engine_->Translate(index);
    if (table_) return index < entries_ ? table_[index] : 0;
    return index;
  }
  bool Trivial() const { return !engine_ && !table_; }

 private:
  friend bool XlateRuleFind(const XLATEOBJ* pxlo, XlateRule* rule);
  const EngineXlate* engine_ = nullptr;
  const ULONG* table_ = nullptr;
  ULONG entries_ = 0;
};

// The rule of an XLATEOBJ (none: no translation); false with ERROR_INVALID_PARAMETER for one
// the engine did not make and cannot follow.
bool XlateRuleFind(const XLATEOBJ* pxlo, XlateRule* rule);

}  // namespace kelo::platform
