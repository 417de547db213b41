/*
 * Frees, sizes and copies records that share one block with their variable part, which sits
 * straight after the struct. A copy takes the whole block in one memcpy, then repoints the three
 * table references, which would otherwise still point into the source's block.
 */
#include "model/model_record.h"

#include "model/model_record_rules.h"

#include <stdlib.h>
#include <string.h>

void ModelRecordFree(ModelRecord* model) { free(model); }

SIZE_T ModelRecordSize(const ModelRecord* model) { return sizeof(ModelRecord) + model->extraSize; }

namespace {

// Moves a reference into `from`'s variable part to the same offset of `to`'s.
template <typename T>
T* Rebase(T* reference, const ModelRecord* from, ModelRecord* to) {
  // A table left unbound keeps its NULL in the copy.
  if (reference == NULL) return NULL;
  const BYTE* at = static_cast<const BYTE*>(static_cast<const void*>(reference));
  return static_cast<T*>(static_cast<void*>(ModelVariablePart(to) + (at - ModelVariablePart(from))));
}

}  // namespace

ModelRecord* ModelRecordCopy(const ModelRecord* model, void* buffer) {
  ModelRecord* copy = static_cast<ModelRecord*>(buffer);
  memcpy(copy, model, ModelRecordSize(model));
  copy->initString.data = Rebase(model->initString.data, model, copy);
  copy->forms.entries = Rebase(model->forms.entries, model, copy);
  copy->pens.entries = Rebase(model->pens.entries, model, copy);
  return copy;
}
