/*
 * Creates bitmap surfaces and keeps two registries under one mutex. live maps each SURFOBJ address
 * to a weak pointer, so a driver's pointer can be checked; locked holds a counted strong reference
 * for each locked surface. SurfaceCreate fills the SURFOBJ, registers it in live, then inserts it
 * in the handle table, and the destructor removes the live entry. Each SurfaceLock must be matched
 * by one SurfaceUnlock before the locked entry goes away.
 */
#include "engine/surface.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>

#include "win32/errors.h"

namespace kelo::platform {
namespace {

// count is the number of outstanding locks; surface keeps the object alive while count is above
// zero.
struct Lock {
  std::shared_ptr<Surface> surface;
  size_t count = 0;
};

struct SurfaceRegistry {
  std::mutex lock;
  // The pointers are weak, so this map alone never keeps a surface alive.
  std::unordered_map<const SURFOBJ*, std::weak_ptr<Surface>> live;
  std::unordered_map<const SURFOBJ*, Lock> locked;
};

SurfaceRegistry& Registry() {
  static auto* registry = new SurfaceRegistry;  // outlives threads still running at exit
  return *registry;
}

std::shared_ptr<Surface> SurfaceFail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// Only 24- and 32-bit formats are drawn; zero marks any other format.
int BytesPerPixel(ULONG format) {
  switch (format) {
    case BMF_24BPP: return 3;
    case BMF_32BPP: return 4;
    default: return 0;
  }
}

}  // namespace

// Erasing under the lock keeps a destroyed surface's SURFOBJ address from being found afterwards.
Surface::~Surface() {
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  registry.live.erase(&obj);
}

PixelView Surface::Pixels() const {
  return {static_cast<BYTE*>(obj.pvScan0), obj.lDelta, obj.sizlBitmap.cx, obj.sizlBitmap.cy, bytesPerPixel};
}

std::shared_ptr<Surface> SurfaceCreate(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits) {
  if (size.cx <= 0 || size.cy <= 0) return SurfaceFail(ERROR_INVALID_PARAMETER);
  const int bytesPerPixel = BytesPerPixel(format);
  // Known formats that cannot be drawn are reported as not supported, and unknown ones as invalid.
  if (bytesPerPixel == 0) return SurfaceFail(format >= BMF_1BPP && format <= BMF_PNG ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
  const uint64_t rowBytes = static_cast<uint64_t>(size.cx) * static_cast<uint64_t>(bytesPerPixel);
  // Engine-owned rows are padded to a multiple of 4 bytes; for example, 3 pixels of 24 bits take 9
  // bytes, which rounds up to 12.
  const uint64_t rowStep = bits ? static_cast<uint64_t>(stride) : (rowBytes + 3) & ~uint64_t{3};
  // The caller's rows must hold a row of pixels; the sizes must fit the SURFOBJ's fields.
  if (bits && (stride <= 0 || rowStep < rowBytes)) return SurfaceFail(ERROR_INVALID_PARAMETER);
  const uint64_t totalBytes = rowStep * static_cast<uint64_t>(size.cy);
  // rowStep is stored in the signed lDelta and totalBytes in cjBits, so both must fit those
  // fields.
  if (rowStep > static_cast<uint64_t>(std::numeric_limits<LONG>::max()) || totalBytes > std::numeric_limits<ULONG>::max()) {
    return SurfaceFail(ERROR_INVALID_PARAMETER);
  }

  auto surface = std::make_shared<Surface>();
  if (!bits) {
    // The nothrow form turns an allocation failure into ERROR_NOT_ENOUGH_MEMORY instead of an
    // exception.
    surface->storage.reset(new (std::nothrow) BYTE[totalBytes]);
    if (!surface->storage) return SurfaceFail(ERROR_NOT_ENOUGH_MEMORY);
    if (!(flags & BMF_NOZEROINIT)) std::memset(surface->storage.get(), 0, totalBytes);
    bits = surface->storage.get();
  }
  const bool topDown = flags & BMF_TOPDOWN;
  SURFOBJ& obj = surface->obj;
  obj.sizlBitmap = size;
  obj.cjBits = static_cast<ULONG>(totalBytes);
  obj.pvBits = bits;
  // A bottom-up surface starts scan0 at its last row in memory and steps back with a negative
  // lDelta. For example, rowStep 12 and height 5 put scan0 at byte 48 with lDelta -12.
  obj.pvScan0 = static_cast<BYTE*>(bits) + (topDown ? 0 : rowStep * static_cast<uint64_t>(size.cy - 1));
  obj.lDelta = topDown ? static_cast<LONG>(rowStep) : -static_cast<LONG>(rowStep);
  obj.iBitmapFormat = format;
  obj.iType = STYPE_BITMAP;
  obj.fjBitmap = static_cast<USHORT>(flags & (BMF_TOPDOWN | BMF_NOZEROINIT | BMF_DONTCACHE));
  surface->bytesPerPixel = bytesPerPixel;
  {
    auto& registry = Registry();
    std::lock_guard guard(registry.lock);
    // The live entry is weak, so after return the surface is kept by the handle table's entry and
    // by the caller.
    registry.live[&obj] = surface;
  }
  obj.hsurf = static_cast<HSURF>(EngineHandleInsert(surface));
  return surface;
}

std::shared_ptr<Surface> SurfaceFromObject(const SURFOBJ* pso) {
  if (!pso) return SurfaceFail(ERROR_INVALID_PARAMETER);
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  auto found = registry.live.find(pso);
  if (found == registry.live.end()) return SurfaceFail(ERROR_INVALID_PARAMETER);
  auto surface = found->second.lock();
  // The entry can remain after the last owner is gone, until the destructor takes the lock, so an
  // expired pointer is refused too.
  if (!surface) SetLastError(ERROR_INVALID_PARAMETER);
  return surface;
}

std::shared_ptr<Surface> SurfaceFromHandle(HSURF handle) { return EngineHandleGetAs<Surface>(handle); }

SURFOBJ* SurfaceLock(HSURF handle) {
  auto surface = SurfaceFromHandle(handle);
  if (!surface) return nullptr;
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  // operator[] makes a zero-count entry on the first lock. Its strong pointer keeps the surface
  // alive even after its handle is removed.
  Lock& lock = registry.locked[&surface->obj];
  lock.surface = surface;
  ++lock.count;
  return &surface->obj;
}

void SurfaceUnlock(SURFOBJ* pso) {
  std::shared_ptr<Surface> released;  // destroyed after the registry lock is let go
  auto& registry = Registry();
  std::lock_guard guard(registry.lock);
  auto found = registry.locked.find(pso);
  if (found == registry.locked.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return;
  }
  if (--found->second.count == 0) {
    // This may be the last reference. Moving it into released, which is declared before guard,
    // delays ~Surface, which takes the same lock, until the guard has let go.
    released = std::move(found->second.surface);
    registry.locked.erase(found);
  }
}

}  // namespace kelo::platform
