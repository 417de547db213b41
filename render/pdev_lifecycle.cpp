// The device record after its creation: completion, a settings change within a job, and
// its end.
#include "pdev.h"

extern "C" VOID APIENTRY DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (PdevIsValid(pdev)) pdev->hdev = hdev;
}

// Nothing is carried from the old record to the new one: the change is allowed only for the
// same device and driver version.
extern "C" BOOL APIENTRY DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  const PDEV* oldPdev = reinterpret_cast<const PDEV*>(dhpdevOld);
  const PDEV* newPdev = reinterpret_cast<const PDEV*>(dhpdevNew);
  if (PdevIsValid(oldPdev) && PdevIsValid(newPdev) &&
      lstrcmpW(oldPdev->settings.dmPublic.dmDeviceName, newPdev->settings.dmPublic.dmDeviceName) == 0 &&
      oldPdev->settings.dmPublic.dmDriverVersion == newPdev->settings.dmPublic.dmDriverVersion) {
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

extern "C" VOID APIENTRY DrvDisablePDEV(DHPDEV dhpdev) {
  PDEV* pdev = reinterpret_cast<PDEV*>(dhpdev);
  if (PdevIsValid(pdev)) PdevFree(pdev);
}
