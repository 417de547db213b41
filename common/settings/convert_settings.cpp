/*
 * Copies one DEVMODEW-style record into another whose public and private sizes may differ, keeping
 * the destination's own sizes and driver version. Each side's spec version is looked up from its
 * public size in a fixed table, falling back to its stored dmSpecVersion.
 */
#include "settings/convert_settings.h"

#include <string.h>

namespace {

// The public sizes of the three DEVMODE versions and their dmSpecVersion values.
struct PublicVersion {
  WORD size;
  WORD specVersion;
};
constexpr PublicVersion kVersions[] = {{188, 0x0320}, {212, 0x0400}, {SETTINGS_PUBLIC_SIZE, SETTINGS_SPEC_VERSION}};

WORD SpecVersionOfSize(WORD size) {
  for (const PublicVersion& version : kVersions) {
    if (version.size == size) return version.specVersion;
  }
  return 0;
}

}  // namespace

LONG ConvertSettings(const DEVMODEW* in, DEVMODEW* out) {
  if (in == NULL || out == NULL) return -1;
  // `in` is accepted with a known public size or, failing that, any nonzero dmSpecVersion.
  if (SpecVersionOfSize(in->dmSize) == 0 && in->dmSpecVersion == 0) return -1;
  WORD specVersion = SpecVersionOfSize(out->dmSize);
  if (specVersion == 0) specVersion = out->dmSpecVersion;
  if (specVersion == 0) return -1;

  const WORD driverVersion = out->dmDriverVersion;
  const WORD outSize = out->dmSize;
  const WORD outExtra = out->dmDriverExtra;
  const WORD inSize = in->dmSize;
  const WORD inExtra = in->dmDriverExtra;
  // For example, a 188-byte input into a 220-byte output copies 188 public bytes. The output's
  // remaining 32 public bytes keep what they held.
  const WORD publicBytes = inSize < outSize ? inSize : outSize;
  const WORD privateBytes = inExtra < outExtra ? inExtra : outExtra;
  const BYTE* from = static_cast<const BYTE*>(static_cast<const void*>(in));
  BYTE* to = static_cast<BYTE*>(static_cast<void*>(out));
  // The copy overwrites out's size and version fields, so they were saved above and are put back
  // after it.
  memmove(to, from, publicBytes);
  out->dmDriverVersion = driverVersion;
  out->dmSize = outSize;
  out->dmDriverExtra = outExtra;
  out->dmSpecVersion = specVersion;
  // Each private part starts at its own dmSize. With sizes 188 and 220, the bytes at offset 188 of
  // `in` go to offset 220 of `out`.
  memmove(to + outSize, from + inSize, privateBytes);
  return static_cast<LONG>(publicBytes) + privateBytes;
}
