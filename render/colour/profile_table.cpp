/*
 * Maps a label material and a print quality level to the file name of its output profile, using a
 * fixed table with one row per material and one name per quality level. Callers join this name to
 * the driver directory.
 */
#include "colour/profile_table.h"

namespace {

constexpr int kMaterials = 11;

// The first four rows use the high profile for both top levels. The later rows share the draft and
// normal names of the first four materials and have their own two names for the upper levels.
const char* const kTable[kMaterials][PROFILE_QUALITY_LEVELS] = {
    {"zuna_plain_draft.icm", "zuna_plain_normal.icm", "zuna_plain_high.icm", "zuna_plain_high.icm"},
    {"zuna_transparent_draft.icm", "zuna_transparent_normal.icm", "zuna_transparent_high.icm", "zuna_transparent_high.icm"},
    {"zuna_glossy_draft.icm", "zuna_glossy_normal.icm", "zuna_glossy_high.icm", "zuna_glossy_high.icm"},
    {"zuna_matt_draft.icm", "zuna_matt_normal.icm", "zuna_matt_high.icm", "zuna_matt_high.icm"},
    {"zuna_glossy_draft.icm", "zuna_glossy_normal.icm", "Gloss_Paper_160_Normal_RZT300_v1.icc", "Gloss_Paper_160_Best_RZT300_v1.icc"},
    {"zuna_glossy_draft.icm", "zuna_glossy_normal.icm", "Gloss_Synthetic_PET_245_Normal_RZT300_v1.icc",
     "Gloss_Synthetic_PET_245_Best_RZT300_v1.icc"},
    {"zuna_glossy_draft.icm", "zuna_glossy_normal.icm", "Gloss_Synthetic_PP_285_Normal_RZT300_v1.icc",
     "Gloss_Synthetic_PP_285_Best_RZT300_v1.icc"},
    {"zuna_glossy_draft.icm", "zuna_glossy_normal.icm", "Gloss_Synthetic_PP_172_Normal_RZT300_v1.icc",
     "Gloss_Synthetic_PP_172_Best_RZT300_v1.icc"},
    {"zuna_matt_draft.icm", "zuna_matt_normal.icm", "Matte_Paper_242_Normal_RZT300_v1.icc", "Matte_Paper_242_Best_RZT300_v1.icc"},
    {"zuna_matt_draft.icm", "zuna_matt_normal.icm", "Matte_Synthetic_PP_258_Normal_RZT300_v1.icc",
     "Matte_Synthetic_PP_258_Best_RZT300_v1.icc"},
    {"zuna_matt_draft.icm", "zuna_matt_normal.icm", "Satin_Synthetic_PP_198_Normal_RZT300_v1.icc",
     "Satin_Synthetic_PP_198_Best_RZT300_v1.icc"},
};

}  // namespace

const char* ProfileTableFind(LONG mediaType, LONG quality) {
  // A quality outside the range gives NULL, which ProfilesChoose turns into an empty name.
  if (quality < 1 || quality > PROFILE_QUALITY_LEVELS) return NULL;
  // Material numbers count from 1, and any value outside 1..11 falls back to the first row. For
  // example, material 5 at quality 4 reads row 4, column 3: the last name in the fifth row.
  const int row = mediaType >= 1 && mediaType <= kMaterials ? static_cast<int>(mediaType) - 1 : 0;
  return kTable[row][quality - 1];
}
