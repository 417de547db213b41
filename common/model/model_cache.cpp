/*
 * Keeps loaded model records in a singly linked list under one critical section, with the most
 * recently used entry at the front; each entry holds the record, its reference count and its own
 * copy of the data-file name. ModelCacheGet either moves a matching entry to the front or loads
 * the file and pushes a new entry, counting one reference, and ReleaseModelRecord takes that
 * reference back. Unreferenced entries beyond MODEL_CACHE_KEPT are dropped during later lookups.
 * The ready flag is false in the zero-initialised global until ModelCacheCreate and again after
 * ModelCacheFree; outside that span Get and Release refuse or do nothing, while
 * ModelCacheSetDeviceName writes without the lock.
 */
#include "model/model_cache.h"

#include <stdlib.h>
#include <string.h>

namespace {

struct ModelCacheEntry {
  ModelCacheEntry* next;
  ModelRecord* record;
  LONG references;
  WCHAR* dataFile;
};

struct ModelCache {
  CRITICAL_SECTION lock;
  ModelCacheEntry* first;
  DWORD count;
  BOOL ready;
};

ModelCache g_modelCache;

void EntryFree(ModelCacheEntry* entry) {
  ModelRecordFree(entry->record);
  free(entry->dataFile);
  free(entry);
}

void PushFrontLocked(ModelCacheEntry* entry) {
  entry->next = g_modelCache.first;
  g_modelCache.first = entry;
}

// Above MODEL_CACHE_KEPT entries, drops unreferenced ones, least recently used first, until
// MODEL_CACHE_KEPT remain. Only the first MODEL_CACHE_KEPT unreferenced entries from the front
// are candidates, which bounds the work of one lookup.
void TrimLocked() {
  if (g_modelCache.count <= MODEL_CACHE_KEPT) return;
  // Each candidate is the link that points at an entry, so the entry can be unlinked in place.
  ModelCacheEntry** candidates[MODEL_CACHE_KEPT];
  DWORD found = 0;
  // The scan stops after MODEL_CACHE_KEPT unreferenced entries; referenced entries are skipped and
  // never freed here.
  for (ModelCacheEntry** link = &g_modelCache.first; *link != NULL && found < MODEL_CACHE_KEPT; link = &(*link)->next) {
    if ((*link)->references == 0) candidates[found++] = link;
  }
  // From the back, so that the links of the earlier candidates stay valid.
  while (g_modelCache.count > MODEL_CACHE_KEPT && found > 0) {
    ModelCacheEntry** link = candidates[--found];
    ModelCacheEntry* entry = *link;
    *link = entry->next;
    EntryFree(entry);
    --g_modelCache.count;
  }
}

// Moves the entry of `dataFile` to the front with one more reference; NULL when absent.
ModelRecord* TakeCachedLocked(LPCWSTR dataFile) {
  for (ModelCacheEntry** link = &g_modelCache.first; *link != NULL; link = &(*link)->next) {
    ModelCacheEntry* entry = *link;
    if (lstrcmpiW(entry->dataFile, dataFile) != 0) continue;
    *link = entry->next;
    PushFrontLocked(entry);
    ++entry->references;
    return entry->record;
  }
  return NULL;
}

ModelRecord* LoadCachedLocked(LPCWSTR dataFile) {
  ModelRecord* model = ModelRecordLoad(dataFile);
  if (model == NULL) return NULL;
  const size_t length = static_cast<size_t>(lstrlenW(dataFile));
  ModelCacheEntry* entry = static_cast<ModelCacheEntry*>(calloc(1, sizeof(ModelCacheEntry)));
  // calloc zeroes the terminator, since memcpy copies only length characters.
  WCHAR* name = static_cast<WCHAR*>(calloc(length + 1, sizeof(WCHAR)));
  if (entry == NULL || name == NULL) {
    free(entry);
    free(name);
    ModelRecordFree(model);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  memcpy(name, dataFile, length * sizeof(WCHAR));
  entry->record = model;
  // The new entry starts with the caller's reference.
  entry->references = 1;
  entry->dataFile = name;
  PushFrontLocked(entry);
  ++g_modelCache.count;
  return model;
}

}  // namespace

void ModelCacheCreate(void) {
  InitializeCriticalSection(&g_modelCache.lock);
  g_modelCache.first = NULL;
  g_modelCache.count = 0;
  g_modelCache.ready = TRUE;
}

void ModelCacheFree(void) {
  if (!g_modelCache.ready) return;
  EnterCriticalSection(&g_modelCache.lock);
  while (g_modelCache.first != NULL) {
    ModelCacheEntry* entry = g_modelCache.first;
    g_modelCache.first = entry->next;
    EntryFree(entry);
  }
  g_modelCache.count = 0;
  g_modelCache.ready = FALSE;
  LeaveCriticalSection(&g_modelCache.lock);
  DeleteCriticalSection(&g_modelCache.lock);
}

ModelRecord* ModelCacheGet(LPCWSTR dataFile) {
  if (!g_modelCache.ready || dataFile == NULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  EnterCriticalSection(&g_modelCache.lock);
  ModelRecord* model = TakeCachedLocked(dataFile);
  // Trimming runs after a hit has gained its reference, so the hit is never dropped, and before a
  // miss is loaded, so the cache may hold MODEL_CACHE_KEPT + 1 entries until the next lookup.
  TrimLocked();
  if (model == NULL) model = LoadCachedLocked(dataFile);
  // The last error is saved across LeaveCriticalSection, so the caller sees the loader's or the
  // allocation's error.
  const DWORD error = GetLastError();
  LeaveCriticalSection(&g_modelCache.lock);
  SetLastError(error);
  return model;
}

void ReleaseModelRecord(ModelRecord* model) {
  if (!g_modelCache.ready || model == NULL) return;
  EnterCriticalSection(&g_modelCache.lock);
  for (ModelCacheEntry* entry = g_modelCache.first; entry != NULL; entry = entry->next) {
    if (entry->record != model) continue;
    // A release past zero references, or of a record not in the cache, changes nothing.
    if (entry->references > 0) --entry->references;
    break;
  }
  LeaveCriticalSection(&g_modelCache.lock);
}

void ModelCacheSetDeviceName(ModelRecord* model, LPCSTR name) {
  if (!g_modelCache.ready) {
    lstrcpynA(model->deviceName, name, static_cast<int>(sizeof model->deviceName));
    return;
  }
  EnterCriticalSection(&g_modelCache.lock);
  lstrcpynA(model->deviceName, name, static_cast<int>(sizeof model->deviceName));
  LeaveCriticalSection(&g_modelCache.lock);
}
