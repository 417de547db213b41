/*
 * Converts a picture from a built-in sRGB profile to an output profile read from a file, within
 * one call: both profiles are opened, a transform is made with saturation intent and black-point
 * compensation, and the profiles are closed before the pixels are converted. Nothing is kept
 * between calls.
 */
#include "colour/colour_transform.h"

#include <lcms2.h>

#include "colour/profile_open.h"
#include "colour/srgb_profile.h"
#include "debug/driver_log.h"

int ColourTransform(BYTE* destination, const BYTE* source, DWORD pixelCount, const char* outputProfilePath, DWORD cmsMode) {
  cmsHPROFILE input = SrgbProfileBuild();
  DriverLog("InProfile: cmsCreate_sRGBProfile");
  if (input == NULL) {
    DriverLog("InProfile: return NULL isCustom: %d ", cmsMode);
    return COLOUR_TRANSFORM_NO_INPUT_PROFILE;
  }
  cmsHPROFILE output = outputProfilePath != NULL ? ProfileOpen(outputProfilePath) : NULL;
  // Without an output profile the library refuses: an RGB input profile alone ends in the
  // connection space, not in RGB.
  cmsHTRANSFORM transform = cmsCreateTransform(input, TYPE_RGB_8, output, TYPE_RGB_8, INTENT_SATURATION, cmsFLAGS_BLACKPOINTCOMPENSATION);
  DriverLog("InProfile:%p OutProfile:%p Transform:%p\n", input, output, transform);
  // The transform holds what it needs, so the profiles can be closed before it runs.
  cmsCloseProfile(input);
  if (output != NULL) cmsCloseProfile(output);
  if (transform == NULL) {
    DriverLog(" Not Supported Profile!!");
    return COLOUR_TRANSFORM_NOT_SUPPORTED;
  }
  cmsDoTransform(transform, source, destination, pixelCount);
  cmsDeleteTransform(transform);
  return COLOUR_TRANSFORM_OK;
}
