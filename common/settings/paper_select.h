// Private to the merge: the choice of the paper of a merged record.
#pragma once

#include "model/model_record.h"
#include "settings/document_settings.h"

// Chooses the paper `request` asks for among the forms usable on `model` (see FormList) and
// writes it to `out`: code, width, length, form name and their dmFields bits. In order: a
// custom size or a listed code, a listed form name, a listed or custom width and length,
// else the default form (entry 1). With no default form in the list the paper is empty:
// code and size 0, no name.
void PaperSelect(HANDLE printer, const ModelRecord* model, const DEVMODEW* request, DEVMODEW* out);
