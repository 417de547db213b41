// Fuzz target: the driver's data file loader over arbitrary bytes. A record that loads must
// keep its tables inside its own variable part and every form within the checked limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/installed_paper.h"
#include "model/model_record.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Inside(const ModelRecord* model, const void* table, size_t bytes) {
  const uint8_t* begin = reinterpret_cast<const uint8_t*>(model) + sizeof(ModelRecord);
  const uint8_t* at = static_cast<const uint8_t*>(table);
  return at >= begin && bytes <= model->extraSize && at - begin <= static_cast<ptrdiff_t>(model->extraSize - bytes);
}

void Check(const ModelRecord* model) {
  Require(model->deviceName[31] == '\0' && (model->flags & ~0x3FFFu) == 0);
  Require(model->maxLength >= 25400 && model->maxQuality <= 4 && model->deviceLevel <= 3);
  if (model->initString.data != nullptr) Require(Inside(model, model->initString.data, model->initString.size));
  if (model->pens.entries != nullptr) Require(Inside(model, model->pens.entries, 2u * model->pens.count));
  Require((model->forms.entries == nullptr) == (model->forms.count == 0));
  if (model->forms.entries == nullptr) return;
  Require(Inside(model, model->forms.entries, 56u * model->forms.count));
  for (WORD i = 0; i < model->forms.count; ++i) {
    const ModelForm& form = model->forms.entries[i];
    Require(form.name[31] == '\0' && form.width >= 50800);
    Require(form.length == 0 ? (model->flags & MODEL_FLAG_ROLL_PAPER) != 0 : form.length >= 25400);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ModelRecord* model = ModelRecordLoadBytes(data, size);
  if (model == nullptr) return 0;
  Check(model);

  // A copy must stand on its own once the original is gone.
  std::vector<uint64_t> storage((ModelRecordSize(model) + 7) / 8);
  ModelRecord* copy = ModelRecordCopy(model, storage.data());
  ModelRecordFree(model);
  Check(copy);

  InstalledPaper paper;
  InstalledPaperDefault(copy, &paper);
  Require(paper.name[31] == 0);
  return 0;
}
