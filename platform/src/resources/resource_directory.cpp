/*
 * Finds, caches and keeps the resource directories of modules. ResourceDirectoryOf sends a
 * data-file module to its own directory and any other module to its file's path.
 * ResourceDirectoryOfFile reads that file's resource section, reusing the cached directory while
 * the write time and size match. ResourceDirectoryParse records every directory in a process-wide
 * list that never shrinks. ResourceEntryIsKnown checks a raw entry pointer against that list. One
 * mutex guards both the cache and the list.
 */
#include "resources/resource_directory.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "modules/module_table.h"
#include "resources/data_module.h"
#include "resources/elf_section.h"
#include "win32/errors.h"
#include "win32/resources.h"

namespace kelo::platform {
namespace {

// A change in either the write time or the size makes the next lookup read the file again.
struct FileStamp {
  std::filesystem::file_time_type written;
  uintmax_t size = 0;
  bool operator==(const FileStamp&) const = default;
};

struct CachedFile {
  FileStamp stamp;
  std::shared_ptr<const ResourceDirectory> directory;
};

// Entries in files are replaced when a file changes, but all keeps the older directories, so
// pointers into their entries stay valid.
struct DirectoryStore {
  std::mutex lock;
  std::unordered_map<std::string, CachedFile> files;
  // Every directory ever handed out; resource handles point into them.
  std::vector<std::shared_ptr<const ResourceDirectory>> all;
};

DirectoryStore& Store() {
  static auto* store = new DirectoryStore;  // outlives threads still running at exit
  return *store;
}

void Remember(const std::shared_ptr<const ResourceDirectory>& directory) {
  std::lock_guard guard(Store().lock);
  Store().all.push_back(directory);
}

constexpr WORD kUsEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

}  // namespace

// The bytes are moved into the directory before parsing, so the entries' spans point into the
// directory's own buffer. Damaged bytes give null without setting an error and are not remembered;
// the caller reports the failure.
std::shared_ptr<const ResourceDirectory> ResourceDirectoryParse(std::vector<BYTE> bytes) {
  auto directory = std::make_shared<ResourceDirectory>();
  directory->bytes = std::move(bytes);
  auto entries = ResParse(directory->bytes);
  if (!entries) return nullptr;
  directory->entries = std::move(*entries);
  Remember(directory);
  return directory;
}

std::shared_ptr<const ResourceDirectory> ResourceDirectoryOfFile(const std::string& hostPath) {
  std::error_code error;
  const FileStamp stamp{std::filesystem::last_write_time(hostPath, error), std::filesystem::file_size(hostPath, error)};
  if (error) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  {
    std::lock_guard guard(Store().lock);
    auto cached = Store().files.find(hostPath);
    // The lock is released before the file is read, so a slow read does not block other lookups.
    if (cached != Store().files.end() && cached->second.stamp == stamp) return cached->second.directory;
  }
  std::vector<BYTE> bytes;
  switch (ElfSectionRead(hostPath, kResourceSectionName, bytes)) {
    case ElfSectionResult::kNotElf: SetLastError(ERROR_BAD_EXE_FORMAT); return nullptr;
    // A file with no resource section parses to an empty directory, so lookups in it report the
    // type as not found instead of failing the module.
    case ElfSectionResult::kAbsent: bytes.clear(); break;
    case ElfSectionResult::kFound: break;
  }
  auto directory = ResourceDirectoryParse(std::move(bytes));
  if (!directory) {
    SetLastError(ERROR_BAD_EXE_FORMAT);  // a module file with damaged resources is a damaged module
    return nullptr;
  }
  std::lock_guard guard(Store().lock);
  // When two threads miss the cache at once, both parse, and the later one stays cached. Both
  // directories were remembered, so handles from either remain valid.
  Store().files[hostPath] = {stamp, directory};
  return directory;
}

std::shared_ptr<const ResourceDirectory> ResourceDirectoryOf(HMODULE module) {
  if (DataModuleIsHandle(module)) {
    auto directory = DataModuleResources(module);
    if (!directory) SetLastError(ERROR_INVALID_HANDLE);
    return directory;
  }
  const auto path = module ? ModuleHostPath(module) : ModuleExecutableHostPath();
  if (!path) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return ResourceDirectoryOfFile(*path);
}

// Makes one pass over the entries. An exact language match returns at once. Otherwise it keeps the
// first neutral-language entry, the first US English entry and the first of any language. typeSeen
// separates a missing type from a missing name.
const ResEntry* ResourceFind(const ResourceDirectory& directory, const ResName& type, const ResName& name, std::optional<WORD> language) {
  bool typeSeen = false;
  const ResEntry* neutral = nullptr;
  const ResEntry* english = nullptr;
  const ResEntry* any = nullptr;
  for (const ResEntry& entry : directory.entries) {
    if (!ResNameEquals(entry.type, type)) continue;
    typeSeen = true;
    if (!ResNameEquals(entry.name, name)) continue;
    if (language && entry.language == *language) return &entry;
    if (PRIMARYLANGID(entry.language) == LANG_NEUTRAL && !neutral) neutral = &entry;
    if (entry.language == kUsEnglish && !english) english = &entry;
    if (!any) any = &entry;
  }
  if (!any) {
    SetLastError(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  // For example, a request for German (0x0407) finds a neutral entry if there is one, and
  // otherwise fails even when an English entry exists. A neutral request with no exact match falls
  // through to neutral, then English, then any.
  if (language && PRIMARYLANGID(*language) != LANG_NEUTRAL) {
    // A program that asks for one language gets that one or a neutral one, never a third.
    if (neutral) return neutral;
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
  }
  if (neutral) return neutral;
  if (english) return english;
  return any;
}

// Compares the pointer against each directory's entry array in turn, so the cost grows with the
// number of directories handed out.
bool ResourceEntryIsKnown(const ResEntry* entry) {
  std::lock_guard guard(Store().lock);
  for (const auto& directory : Store().all) {
    const auto& entries = directory->entries;
    if (!entries.empty() && entry >= entries.data() && entry < entries.data() + entries.size()) return true;
  }
  return false;
}

}  // namespace kelo::platform
