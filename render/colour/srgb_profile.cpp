#include "colour/srgb_profile.h"

#include "debug/driver_log.h"

namespace {

// Sets the description and the copyright text tags as "en"/"US" multilingual text.
cmsBool TextTagsSet(cmsHPROFILE profile, const wchar_t* description) {
  // Both texts are allocated first. The && chain stops at the first failed allocation, set or
  // write, and both are freed on every path, whether or not the tags were written.
  cmsMLU* descriptionText = cmsMLUalloc(NULL, 1);
  cmsMLU* copyrightText = cmsMLUalloc(NULL, 1);
  const cmsBool written = descriptionText != NULL && copyrightText != NULL && cmsMLUsetWide(descriptionText, "en", "US", description) &&
                          cmsMLUsetWide(copyrightText, "en", "US", L"No copyright, use freely") &&
                          cmsWriteTag(profile, cmsSigProfileDescriptionTag, descriptionText) &&
                          cmsWriteTag(profile, cmsSigCopyrightTag, copyrightText);
  if (descriptionText != NULL) cmsMLUfree(descriptionText);
  if (copyrightText != NULL) cmsMLUfree(copyrightText);
  return written;
}

}  // namespace

cmsHPROFILE SrgbProfileBuild(void) {
  // The sRGB transfer function: a straight line near black, then the 2.4 power law.
  const cmsFloat64Number parameters[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  // Curve type 4 takes g, a, b, c, d: Y = (aX + b)^g for X >= d, otherwise Y = cX. For example, X
  // = 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214.
  cmsToneCurve* curve = cmsBuildParametricToneCurve(NULL, 4, parameters);
  if (curve == NULL) {
    DriverLog("cmsCreate_sRGBProfileTHR : failed Build_sRGBGamma!");
    return NULL;
  }
  const cmsCIExyY whitePoint = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  // All three channels share the one curve.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfileTHR(NULL, &whitePoint, &primaries, curves);
  // The curve is released before the result is checked, so no return path keeps it.
  cmsFreeToneCurve(curve);
  if (profile == NULL) {
    DriverLog("cmsCreate_sRGBProfileTHR : failed cmsFreeToneCurve!");
    return NULL;
  }
  if (!TextTagsSet(profile, L"sRGB built-in")) {
    DriverLog("cmsCreate_sRGBProfileTHR : failed SetTextTags!");
    // A profile without its text tags is closed rather than returned.
    cmsCloseProfile(profile);
    return NULL;
  }
  return profile;
}
