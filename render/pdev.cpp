#include "pdev.h"

#include <stdlib.h>

namespace {

// The model copy starts at the first address behind the record fit for a ModelRecord.
constexpr size_t kModelOffset = (sizeof(PDEV) + alignof(ModelRecord) - 1) / alignof(ModelRecord) * alignof(ModelRecord);

}  // namespace

BOOL PdevIsValid(const PDEV* pdev) {
  return pdev != NULL && pdev->beginSignature == PDEV_BEGIN_SIGNATURE && pdev->size == sizeof(PDEV) &&
         pdev->endSignature == PDEV_END_SIGNATURE;
}

PDEV* PdevFromSurface(SURFOBJ* so) {
  PDEV* pdev = so != NULL ? reinterpret_cast<PDEV*>(so->dhpdev) : NULL;
  if (!PdevIsValid(pdev)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  pdev->surfaceObject = so;
  // The engine is asked on every call, so that nothing more reaches a cancelled job.
  if (EngCheckAbort(so)) {
    SetLastError(ERROR_PRINT_CANCELLED);
    return NULL;
  }
  return pdev;
}

PDEV* PdevCreate(const ModelRecord* model, HANDLE printer) {
  void* block = calloc(1, kModelOffset + ModelRecordSize(model));
  if (block == NULL) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return NULL;
  }
  PDEV* pdev = static_cast<PDEV*>(block);
  pdev->beginSignature = PDEV_BEGIN_SIGNATURE;
  pdev->size = sizeof(PDEV);
  pdev->endSignature = PDEV_END_SIGNATURE;
  pdev->printer = printer;
  pdev->model = ModelRecordCopy(model, static_cast<BYTE*>(block) + kModelOffset);
  return pdev;
}

void PdevFree(PDEV* pdev) {
  if (pdev->palette != NULL) EngDeletePalette(pdev->palette);
  pdev->beginSignature = 0;
  pdev->endSignature = 0;
  free(pdev);
}
