/*
 * Builds the engine's own translations and records each live one in a process-wide map keyed by
 * its XLATEOBJ address. XlateRuleFind uses this map to tell the engine's objects from a driver's,
 * so the engine's objects get the full conversion. Construction precomputes a table for an indexed
 * source, and destruction unregisters under the same lock.
 */
#include "engine/colour_xlate.h"

#include <mutex>
#include <unordered_map>

#include "win32/errors.h"

namespace kelo::platform {
namespace {

struct XlateRegistry {
  std::mutex lock;
  std::unordered_map<const XLATEOBJ*, const EngineXlate*> live;
};

XlateRegistry& Registry() {
  static auto* registry = new XlateRegistry;  // outlives threads still running at exit
  return *registry;
}

}  // namespace

EngineXlate::EngineXlate(const ColourFormat& source, const ColourFormat& target) : source_(source), target_(target) {
  // A direct source into a different format gets neither flag, and Translate then converts each
  // index through an RGB colour.
  if (ColourFormatSame(source, target)) {
    obj_.flXlate = XO_TRIVIAL;
  } else if (source.mode == PAL_INDEXED) {
    table_.reserve(source.colours.size());
    for (ULONG colour : source.colours) table_.push_back(ColourFormatFromRgb(target, colour & 0xFFFFFF));
    obj_.flXlate = XO_TABLE;
    obj_.cEntries = static_cast<ULONG>(table_.size());
    obj_.pulXlate = table_.data();
  }
  obj_.iSrcType = static_cast<USHORT>(source.mode);
  obj_.iDstType = static_cast<USHORT>(target.mode);
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  // The key is obj_'s address, which stays fixed because the class can be neither copied nor
  // moved.
  registry.live[&obj_] = this;
}

EngineXlate::~EngineXlate() {
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.live.erase(&obj_);
}

ULONG EngineXlate::Translate(ULONG index) const {
  if (obj_.flXlate & XO_TRIVIAL) return index;
  if (obj_.flXlate & XO_TABLE) return index < table_.size() ? table_[index] : 0;
  return ColourFormatFromRgb(target_, ColourFormatToRgb(source_, index));
}

bool XlateRuleFind(const XLATEOBJ* pxlo, XlateRule* rule) {
  *rule = XlateRule();
  if (!pxlo) return true;
  {
    auto& registry = Registry();
    std::lock_guard guard(registry.lock);
    auto found = registry.live.find(pxlo);
    if (found != registry.live.end()) {
      // A trivial engine object leaves the rule empty, so Apply passes indices through without
      // calling Translate.
      if (!(pxlo->flXlate & XO_TRIVIAL)) rule->engine_ = found->second;
      return true;
    }
  }
  if (pxlo->flXlate & XO_TRIVIAL) return true;
  // A driver's object is followed only as trivial or as a non-null table; the rule keeps the table
  // pointer, so the table must outlive the call.
  if ((pxlo->flXlate & XO_TABLE) && pxlo->pulXlate) {
    rule->table_ = pxlo->pulXlate;
    rule->entries_ = pxlo->cEntries;
    return true;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace kelo::platform
