// The process-wide cache of loaded model records, keyed by the driver's data-file name
// (compared without regard to case), most recently used first. A library that uses it
// creates it when loaded or enabled and frees it when unloaded or disabled.
#pragma once

#include "model/model_record.h"

// How many entries the cache keeps before it drops unreferenced ones.
#define MODEL_CACHE_KEPT 16

// Creates the cache's lock and an empty cache.
void ModelCacheCreate(void);

// Frees every entry and its record, referenced or not, then the lock.
void ModelCacheFree(void);

// The record of `dataFile` with one more reference: the cached one, else loaded and cached.
// NULL with the loader's last error when the file cannot be loaded.
ModelRecord* ModelCacheGet(LPCWSTR dataFile);

// Drops one reference to a record that ModelCacheGet returned.
void ReleaseModelRecord(ModelRecord* model);

// Stores `name` (at most 31 bytes are kept) as the shared record's device name, under the
// cache's lock: the one write to a loaded record.
void ModelCacheSetDeviceName(ModelRecord* model, LPCSTR name);
