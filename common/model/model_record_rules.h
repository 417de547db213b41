// Private to the model record: the steps of loading after the bytes are in memory.
#pragma once

#include "model/model_record.h"

// The record's copy of the variable part, right behind it.
inline BYTE* ModelVariablePart(ModelRecord* model) { return static_cast<BYTE*>(static_cast<void*>(model + 1)); }
inline const BYTE* ModelVariablePart(const ModelRecord* model) { return static_cast<const BYTE*>(static_cast<const void*>(model + 1)); }

// Turns the header's init string, form and pen descriptors into tables of the record's
// variable part; a descriptor that is not usable leaves its table zero. FALSE when a usable
// descriptor reaches outside the variable part or is misaligned for its entries.
BOOL ModelTablesBind(ModelRecord* model, const BYTE* header);

// Applies the load-time rules in their order, the form checks among them. FALSE when the
// record describes something not supported (a pen list shorter than the pen count).
BOOL ModelRecordApplyRules(ModelRecord* model);
