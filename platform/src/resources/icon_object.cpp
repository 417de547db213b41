/*
 * Builds icon and cursor objects from group resources and registers them as engine handles.
 * IconLoad reads a group with GroupRead, picks an image with Nearest, strips a cursor's hot spot,
 * decodes the picture with IconImageDecode and inserts the object. Shared loads and system ids are
 * cached in SharedIcons so that each key yields one handle, and IconDestroy removes only objects
 * that are not shared.
 */
#include "resources/icon_object.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

#include "resources/icon_image.h"
#include "win32/errors.h"

namespace kelo::platform {
namespace {

constexpr WORD kIconType = 3, kCursorType = 1, kIconGroupType = 14, kCursorGroupType = 12;
constexpr size_t kGroupHeader = 6, kGroupEntry = 14;

struct GroupImage {
  LONG width = 0;
  LONG height = 0;
  WORD bitCount = 0;
  WORD id = 0;
};

WORD WordAt(std::span<const BYTE> bytes, size_t at) {
  WORD value;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// The images a group lists; nothing when the group is damaged.
std::optional<std::vector<GroupImage>> GroupRead(std::span<const BYTE> group, bool cursor) {
  if (group.size() < kGroupHeader) return std::nullopt;
  const WORD count = WordAt(group, 4);
  // A count of 3 needs 6 + 42 = 48 bytes; dividing avoids overflow, and refusing a zero count
  // gives Nearest at least one image.
  if (count == 0 || (group.size() - kGroupHeader) / kGroupEntry < count) return std::nullopt;
  std::vector<GroupImage> images;
  for (WORD i = 0; i < count; ++i) {
    // Width and height come first, the bit count at offset 6 and the image's resource id at offset
    // 12.
    const auto entry = group.subspan(kGroupHeader + i * kGroupEntry, kGroupEntry);
    GroupImage image;
    if (cursor) {
      // Cursor entries give width and height as words, the height doubled for the mask.
      image.width = WordAt(entry, 0);
      image.height = WordAt(entry, 2) / 2;
    } else {
      image.width = entry[0] ? entry[0] : 256;  // 0 stands for 256
      image.height = entry[1] ? entry[1] : 256;
    }
    image.bitCount = WordAt(entry, 6);
    image.id = WordAt(entry, 12);
    images.push_back(image);
  }
  return images;
}

// The image nearest in size; of equal sizes, the one with the most colours.
const GroupImage& Nearest(const std::vector<GroupImage>& images, LONG width, LONG height) {
  const GroupImage* best = &images.front();
  // Sizes are compared by summed difference: for a 32×32 request, 16×16 and 48×48 both score 32,
  // and the one with more bits per pixel wins.
  auto distance = [&](const GroupImage& image) { return std::labs(image.width - width) + std::labs(image.height - height); };
  for (const GroupImage& image : images) {
    // With a strict comparison an equal image keeps the earlier one.
    if (distance(image) < distance(*best) || (distance(image) == distance(*best) && image.bitCount > best->bitCount)) best = &image;
  }
  return *best;
}

HICON Insert(std::shared_ptr<IconObject> icon) { return static_cast<HICON>(EngineHandleInsert(std::move(icon))); }

struct SharedIcons {
  std::mutex lock;
  // (directory, name, cursor, width, height) for a module's; (id, cursor) for the system's.
  std::map<std::tuple<const void*, std::u16string, WORD, bool, LONG, LONG>, HICON> byResource;
  std::map<std::pair<WORD, bool>, HICON> system;
};

SharedIcons& Shared() {
  static auto* shared = new SharedIcons;
  return *shared;
}

bool IsSystemIcon(WORD id) { return id >= 32512 && id <= 32518; }
bool IsSystemCursor(WORD id) { return (id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32651); }

HICON Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

}  // namespace

std::shared_ptr<const IconObject> IconFromHandle(HICON icon) { return EngineHandleGetAs<IconObject>(icon); }

HICON IconLoad(const ResourceDirectory& directory, const ResName& name, bool cursor, int width, int height, bool shared) {
  // Zero or negative sizes ask for 32×32.
  const LONG wantWidth = width > 0 ? width : 32;
  const LONG wantHeight = height > 0 ? height : 32;
  // The directory's address is part of the key, so cached handles belong to that directory object.
  const auto key = std::make_tuple(static_cast<const void*>(&directory), name.text, name.ordinal, cursor, wantWidth, wantHeight);
  if (shared) {
    std::lock_guard guard(Shared().lock);
    auto found = Shared().byResource.find(key);
    if (found != Shared().byResource.end()) return found->second;
  }
  const ResEntry* group = ResourceFind(directory, ResName::Ordinal(cursor ? kCursorGroupType : kIconGroupType), name, std::nullopt);
  // The null from ResourceFind is passed on without an error being set here.
  if (!group) return nullptr;
  const auto images = GroupRead(group->data, cursor);
  if (!images) return Fail(ERROR_INVALID_DATA);
  const GroupImage& chosen = Nearest(*images, wantWidth, wantHeight);
  const ResEntry* image =
      ResourceFind(directory, ResName::Ordinal(cursor ? kCursorType : kIconType), ResName::Ordinal(chosen.id), std::nullopt);
  if (!image) return nullptr;

  auto icon = std::make_shared<IconObject>();
  icon->cursor = cursor;
  icon->shared = shared;
  std::span<const BYTE> bytes = image->data;
  if (cursor) {
    // A cursor image starts with its hot spot.
    if (bytes.size() < 4) return Fail(ERROR_INVALID_DATA);
    icon->hotSpot = {WordAt(bytes, 0), WordAt(bytes, 2)};
    bytes = bytes.subspan(4);
  }
  auto picture = IconImageDecode(bytes);
  if (!picture) return Fail(ERROR_INVALID_DATA);
  icon->width = picture->width;
  icon->height = picture->height;
  icon->pixels = std::move(picture->pixels);
  if (!shared) return Insert(std::move(icon));

  // The icon was built outside the lock; if another call stored the same key meanwhile,
  // try_emplace finds that entry, this icon is dropped and both callers get the same handle.
  std::lock_guard guard(Shared().lock);
  auto [entry, added] = Shared().byResource.try_emplace(key, nullptr);
  if (added) entry->second = Insert(std::move(icon));
  return entry->second;
}

HICON IconSystem(WORD id, bool cursor) {
  if (!(cursor ? IsSystemCursor(id) : IsSystemIcon(id))) return Fail(ERROR_RESOURCE_NAME_NOT_FOUND);
  std::lock_guard guard(Shared().lock);
  // Made once per id and kind: an object with systemId and a 32×32 size but no pixels.
  auto [entry, added] = Shared().system.try_emplace({id, cursor}, nullptr);
  if (added) {
    auto icon = std::make_shared<IconObject>();
    icon->cursor = cursor;
    icon->shared = true;
    icon->systemId = id;
    icon->width = 32;
    icon->height = 32;
    entry->second = Insert(std::move(icon));
  }
  return entry->second;
}

bool IconDestroy(HICON handle) {
  auto icon = IconFromHandle(handle);
  if (!icon) return false;
  // Shared icons stay in the handle table and cache, yet the call still reports success.
  if (!icon->shared) EngineHandleRemoveAs<IconObject>(handle);
  return true;
}

}  // namespace kelo::platform
