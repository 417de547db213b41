// Build tool: writes the driver package's ICC profiles.
//
//   profile_gen PACKAGE_FOLDER TEST_CMYK_PROFILE
//
// Every output profile models the printer on one label material at one quality as device
// RGB -> ink light -> colour: a tone curve for the dot gain (device values are roughly
// gamma-encoded, like sRGB), channel crosstalk that narrows the gamut toward grey, the black
// the inks reach on the material and the paper's own white. The forward model fills AToB0-2,
// its exact inverse (with hue-keeping gamut clipping) fills BToA0-2. Perceptual and saturation
// tables map the ICC v4 perceptual reference black to the material's black; the saturation
// table also pushes chroma outward. The CMYK profile exists for the tests only.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Material {
  const char* name;  // file stem up to the quality
  double gamma;      // tone: light = device^gamma; higher means more dot gain
  double black;      // linear light left under full ink: the material's maximum density
  double chroma;     // share of a channel's own light kept against crosstalk: the gamut size
  double paper[3];   // the material's white as linear red, green, blue under D50
};

struct Quality {
  const char* suffix;
  double gamma;   // factor on the material's tone
  double black;   // factor on the material's black
  double chroma;  // added to the material's chroma
};

// The package's own materials at normal quality.
constexpr Material kBasicMaterials[] = {
    {"zuna_plain", 2.55, 0.075, 0.74, {0.89, 0.89, 0.85}},        // uncoated: dot gain, dull, warm
    {"zuna_transparent", 2.05, 0.050, 0.84, {0.86, 0.87, 0.87}},  // film on its liner: little gain, grey
    {"zuna_glossy", 2.30, 0.020, 0.93, {0.92, 0.93, 0.99}},       // coated with brighteners: blue-white
    {"zuna_matt", 2.40, 0.045, 0.83, {0.91, 0.91, 0.89}},
};
constexpr Quality kBasicQualities[] = {{"draft", 0.94, 1.6, -0.06}, {"normal", 1.0, 1.0, 0.0}, {"high", 1.03, 0.75, 0.03}};

// The characterised label stocks.
// clang-format off
constexpr Material kStockMaterials[] = {
    {"Gloss_Paper_160", 2.28, 0.018, 0.94, {0.92, 0.93, 0.98}},
    {"Gloss_Synthetic_PET_245", 2.15, 0.015, 0.96, {0.93, 0.94, 0.97}},
    {"Gloss_Synthetic_PP_285", 2.20, 0.017, 0.95, {0.91, 0.92, 0.95}},
    {"Gloss_Synthetic_PP_172", 2.22, 0.019, 0.94, {0.90, 0.91, 0.94}},
    {"Matte_Paper_242", 2.45, 0.040, 0.84, {0.91, 0.91, 0.88}},
    {"Matte_Synthetic_PP_258", 2.38, 0.036, 0.86, {0.90, 0.91, 0.91}},
    {"Satin_Synthetic_PP_198", 2.30, 0.026, 0.90, {0.91, 0.92, 0.94}},
};
// clang-format on
constexpr Quality kStockQualities[] = {{"Normal", 1.0, 1.0, 0.0}, {"Best", 1.03, 0.75, 0.03}};

// Linear RGB (sRGB primaries, adapted to D50) to XYZ; rows sum to the D50 white.
constexpr double kRgbToXyz[3][3] = {{0.4360747, 0.3850649, 0.1430804},
                                    {0.2225045, 0.7168786, 0.0606169},
                                    {0.0139322, 0.0971045, 0.7141733}};

constexpr double kSaturationBoost = 1.12;
constexpr int kDeviceGrid = 17;
constexpr int kPcsGrid = 17;
constexpr int kSaturationGrid = 33;

enum class Rendering { kColorimetric, kPerceptual, kSaturation };

struct Model {
  double gamma, black, chroma;
  double xyzToRgb[3][3];
  double referenceBlack[3];  // the perceptual reference black as linear red, green, blue
  Rendering rendering;
  int grid;  // nodes per side of the table being sampled
};

void Invert(const double m[3][3], double out[3][3]) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
      out[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
    }
  }
}

// The lightness of the perceptual reference black, where the perceptual tables put the
// material's black.
double ReferenceBlackLightness() {
  const cmsCIEXYZ black = {cmsPERCEPTUAL_BLACK_X, cmsPERCEPTUAL_BLACK_Y, cmsPERCEPTUAL_BLACK_Z};
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &black);
  return lab.L;
}

// The input curve of a perceptual table spaces its lightness nodes so that the second one
// lies exactly on the reference black: interpolation then gives the full black there, not a
// blend of black and a lighter node.
double TableNodeOfLightness(double lightness, int grid) {
  const double black = ReferenceBlackLightness();
  const double step = 1.0 / (grid - 1);
  if (lightness <= black) return lightness / black * step;
  return step + (lightness - black) / (100 - black) * (1 - step);
}

double LightnessOfTableNode(double node, int grid) {
  const double black = ReferenceBlackLightness();
  const double step = 1.0 / (grid - 1);
  if (node <= step) return node / step * black;
  return black + (node - step) / (1 - step) * (100 - black);
}

// Media-relative linear light of the device for device values 0..1.
void DeviceToLight(const Model& model, const double device[3], double light[3]) {
  double tone[3];
  for (int i = 0; i < 3; ++i) tone[i] = std::pow(device[i], model.gamma);
  const double mean = (tone[0] + tone[1] + tone[2]) / 3;
  for (int i = 0; i < 3; ++i) {
    const double mixed = model.chroma * tone[i] + (1 - model.chroma) * mean;
    light[i] = model.black + (1 - model.black) * mixed;
  }
  if (model.rendering != Rendering::kColorimetric) {
    for (int i = 0; i < 3; ++i) {
      const double pb = model.referenceBlack[i];
      light[i] = pb + (1 - pb) * (light[i] - model.black) / (1 - model.black);
    }
  }
}

// The device values that give `light`; colours outside the gamut move toward the grey of the
// same mean until they fit, which keeps their hue.
void LightToDevice(const Model& model, const double lightIn[3], double device[3]) {
  double light[3] = {lightIn[0], lightIn[1], lightIn[2]};
  if (model.rendering != Rendering::kColorimetric) {
    for (int i = 0; i < 3; ++i) {
      const double pb = model.referenceBlack[i];
      light[i] = model.black + (1 - model.black) * (light[i] - pb) / (1 - pb);
    }
  }
  double tone[3];
  for (int i = 0; i < 3; ++i) tone[i] = (light[i] - model.black) / (1 - model.black);
  const double mean = std::clamp((tone[0] + tone[1] + tone[2]) / 3, 0.0, 1.0);
  double scale = 1;
  for (int i = 0; i < 3; ++i) {
    const double unmixed = mean + (tone[i] - mean) / model.chroma;
    const double offset = unmixed - mean;
    if (unmixed > 1) scale = std::min(scale, (1 - mean) / offset);
    if (unmixed < 0) scale = std::min(scale, -mean / offset);
    tone[i] = unmixed;
  }
  for (int i = 0; i < 3; ++i) {
    const double fitted = std::clamp(mean + (tone[i] - mean) * scale, 0.0, 1.0);
    device[i] = std::pow(fitted, 1 / model.gamma);
  }
}

cmsInt32Number DeviceToPcs(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Model& model = *static_cast<const Model*>(cargo);
  const double device[3] = {in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0};
  double light[3];
  DeviceToLight(model, device, light);
  cmsCIEXYZ xyz = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    xyz.X += kRgbToXyz[0][i] * light[i];
    xyz.Y += kRgbToXyz[1][i] * light[i];
    xyz.Z += kRgbToXyz[2][i] * light[i];
  }
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

cmsInt32Number PcsToDevice(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const Model& model = *static_cast<const Model*>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  if (model.rendering != Rendering::kColorimetric) lab.L = LightnessOfTableNode(in[0] / 65535.0, model.grid);
  if (model.rendering == Rendering::kSaturation) {
    lab.a *= kSaturationBoost;
    lab.b *= kSaturationBoost;
  }
  cmsCIEXYZ xyz;
  cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
  const double v[3] = {xyz.X, xyz.Y, xyz.Z};
  double light[3];
  for (int i = 0; i < 3; ++i) light[i] = model.xyzToRgb[i][0] * v[0] + model.xyzToRgb[i][1] * v[1] + model.xyzToRgb[i][2] * v[2];
  double device[3];
  LightToDevice(model, light, device);
  for (int i = 0; i < 3; ++i) out[i] = static_cast<cmsUInt16Number>(std::lround(device[i] * 65535.0));
  return TRUE;
}

// Input curves, a table sampled from `sampler`, identity output curves: the shape an ICC v4
// lutAtoB / lutBtoA tag takes. `lightnessNodes` gives a PCS input the perceptual tables' curve.
cmsPipeline* TablePipeline(int grid, cmsUInt32Number in, cmsUInt32Number out, cmsSAMPLER16 sampler, void* cargo, bool lightnessNodes) {
  cmsToneCurve* inputCurves[4] = {};
  for (cmsUInt32Number i = 0; i < in; ++i) inputCurves[i] = cmsBuildGamma(nullptr, 1.0);
  if (lightnessNodes) {
    cmsUInt16Number table[4096];
    for (int i = 0; i < 4096; ++i)
      table[i] = static_cast<cmsUInt16Number>(std::lround(TableNodeOfLightness(i * 100.0 / 4095, grid) * 65535));
    cmsFreeToneCurve(inputCurves[0]);
    inputCurves[0] = cmsBuildTabulatedToneCurve16(nullptr, 4096, table);
  }
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, in, out);
  cmsStage* table = cmsStageAllocCLut16bit(nullptr, static_cast<cmsUInt32Number>(grid), in, out, nullptr);
  const bool built = pipeline && table && cmsStageSampleCLut16bit(table, sampler, cargo, 0) &&
                     cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, inputCurves)) &&
                     cmsPipelineInsertStage(pipeline, cmsAT_END, table) &&
                     cmsPipelineInsertStage(pipeline, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, nullptr));
  for (cmsToneCurve* curve : inputCurves) {
    if (curve) cmsFreeToneCurve(curve);
  }
  if (!built) {
    std::fprintf(stderr, "profile_gen: cannot build a table\n");
    std::exit(1);
  }
  return pipeline;
}

void TagWrite(cmsHPROFILE profile, cmsTagSignature tag, const void* data) {
  if (!cmsWriteTag(profile, tag, data)) {
    std::fprintf(stderr, "profile_gen: cannot write a tag\n");
    std::exit(1);
  }
}

void PipelineWrite(cmsHPROFILE profile, cmsTagSignature tag, cmsPipeline* pipeline) {
  TagWrite(profile, tag, pipeline);
  cmsPipelineFree(pipeline);
}

void TextWrite(cmsHPROFILE profile, cmsTagSignature tag, const std::string& text) {
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", text.c_str());
  TagWrite(profile, tag, mlu);
  cmsMLUfree(mlu);
}

cmsHPROFILE OutputProfileStart(cmsColorSpaceSignature space, const std::string& description) {
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 4.3);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, space);
  cmsSetPCS(profile, cmsSigLabData);
  cmsSetHeaderRenderingIntent(profile, INTENT_PERCEPTUAL);
  TextWrite(profile, cmsSigProfileDescriptionTag, description);
  TextWrite(profile, cmsSigCopyrightTag, "No copyright, use freely");
  return profile;
}

void ProfileSave(cmsHPROFILE profile, const std::string& path) {
  if (!cmsSaveProfileToFile(profile, path.c_str())) {
    std::fprintf(stderr, "profile_gen: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  cmsCloseProfile(profile);
}

void PrinterProfileWrite(const Material& material, const Quality& quality, const std::string& path) {
  Model model{};
  model.gamma = material.gamma * quality.gamma;
  model.black = material.black * quality.black;
  model.chroma = std::min(0.99, material.chroma + quality.chroma);
  Invert(kRgbToXyz, model.xyzToRgb);

  cmsHPROFILE profile = OutputProfileStart(cmsSigRgbData, std::string(material.name) + " " + quality.suffix);
  cmsCIEXYZ white = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    white.X += kRgbToXyz[0][i] * material.paper[i];
    white.Y += kRgbToXyz[1][i] * material.paper[i];
    white.Z += kRgbToXyz[2][i] * material.paper[i];
  }
  TagWrite(profile, cmsSigMediaWhitePointTag, &white);

  const cmsCIEXYZ black = {cmsPERCEPTUAL_BLACK_X, cmsPERCEPTUAL_BLACK_Y, cmsPERCEPTUAL_BLACK_Z};
  const double blackXyz[3] = {black.X, black.Y, black.Z};
  for (int i = 0; i < 3; ++i) {
    model.referenceBlack[i] = model.xyzToRgb[i][0] * blackXyz[0] + model.xyzToRgb[i][1] * blackXyz[1] + model.xyzToRgb[i][2] * blackXyz[2];
  }

  model.rendering = Rendering::kPerceptual;
  model.grid = kDeviceGrid;
  PipelineWrite(profile, cmsSigAToB0Tag, TablePipeline(kDeviceGrid, 3, 3, DeviceToPcs, &model, false));
  model.grid = kPcsGrid;
  PipelineWrite(profile, cmsSigBToA0Tag, TablePipeline(kPcsGrid, 3, 3, PcsToDevice, &model, true));
  model.rendering = Rendering::kColorimetric;
  model.grid = kDeviceGrid;
  PipelineWrite(profile, cmsSigAToB1Tag, TablePipeline(kDeviceGrid, 3, 3, DeviceToPcs, &model, false));
  model.grid = kPcsGrid;
  PipelineWrite(profile, cmsSigBToA1Tag, TablePipeline(kPcsGrid, 3, 3, PcsToDevice, &model, false));
  // The table the driver uses (saturation intent) gets the finest grid.
  model.rendering = Rendering::kSaturation;
  model.grid = kSaturationGrid;
  cmsLinkTag(profile, cmsSigAToB2Tag, cmsSigAToB0Tag);
  PipelineWrite(profile, cmsSigBToA2Tag, TablePipeline(kSaturationGrid, 3, 3, PcsToDevice, &model, true));
  ProfileSave(profile, path);
}

// A naive four-ink printer: enough of a profile that only its colour space is wrong.
cmsInt32Number CmykToPcs(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  const double k = 1 - in[3] / 65535.0;
  cmsCIEXYZ xyz = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const double light = (1 - in[i] / 65535.0) * k;
    xyz.X += kRgbToXyz[0][i] * light;
    xyz.Y += kRgbToXyz[1][i] * light;
    xyz.Z += kRgbToXyz[2][i] * light;
  }
  cmsCIELab lab;
  cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

cmsInt32Number PcsToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  const double ink = 1 - lab.L / 100;
  out[0] = out[1] = out[2] = static_cast<cmsUInt16Number>(std::lround(ink * 0.8 * 65535.0));
  out[3] = static_cast<cmsUInt16Number>(std::lround(std::max(0.0, ink - 0.5) * 65535.0));
  return TRUE;
}

void CmykProfileWrite(const std::string& path) {
  cmsHPROFILE profile = OutputProfileStart(cmsSigCmykData, "Test CMYK printer");
  TagWrite(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  PipelineWrite(profile, cmsSigAToB0Tag, TablePipeline(9, 4, 3, CmykToPcs, nullptr, false));
  PipelineWrite(profile, cmsSigBToA0Tag, TablePipeline(9, 3, 4, PcsToCmyk, nullptr, false));
  ProfileSave(profile, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: profile_gen PACKAGE_FOLDER TEST_CMYK_PROFILE\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (const Material& material : kBasicMaterials) {
    for (const Quality& quality : kBasicQualities) {
      PrinterProfileWrite(material, quality, folder + "/" + material.name + "_" + quality.suffix + ".icm");
    }
  }
  for (const Material& material : kStockMaterials) {
    for (const Quality& quality : kStockQualities) {
      PrinterProfileWrite(material, quality, folder + "/" + material.name + "_" + quality.suffix + "_RZT300_v1.icc");
    }
  }
  // The input side is always sRGB; the package carries it for the record.
  ProfileSave(cmsCreate_sRGBProfile(), folder + "/zuna_input.icc");
  CmykProfileWrite(argv[2]);
  return 0;
}
