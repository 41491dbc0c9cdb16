/*
 * Turns parameter values into short texts in freshly allocated buffers that the caller owns. Most
 * converters hold no changing state and are shared as constants, some built at program start and
 * others on the first call of their accessor. The colour-map ones look names up in the catalogue
 * at conversion time, so their probe context must be set before a list is filled.
 * SteerAngleDegrees stands apart and only rounds an angle.
 */
#include "zivudid/application/preset/imgpreset/HPresetConverters.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The buffer is zeroed first, so a null text gives an empty string; a longer one is cut to size -
// 1 bytes.
char* CopyOut(const char* text, size_t size) {
  char* out = new char[size]();
  if (text) std::snprintf(out, size, "%s", text);
  return out;
}

}  // namespace

char* USampGateSizeToStr::Convert(intptr_t value) const {
  const auto v = static_cast<int32_t>(value);
  char* out = new char[20]();
  std::snprintf(out, 20, "%.1f", (v > 100000 || v < 0) ? 0.0 : v / 10.0);
  return out;
}

char* HZeroOffIntToStr::Convert(intptr_t value) const {
  if (static_cast<int32_t>(value) == 0) return CopyOut(Translate("Off"), 32);
  return HIntToStr::Convert(value);
}

char* HBFrameCompToStr::Convert(intptr_t value) const {
  const auto v = static_cast<int32_t>(value);
  if (v == 0) return CopyOut(Translate("Off"), 32);
  if (v == 1) return CopyOut(Translate("On"), 32);
  return HIntToStr::Convert(value);
}

int32_t HColorSpectrumToStr::FamilyOf(int32_t kind) {
  // The catalogue numbers power as 2 and TVI as 1, the reverse of the converters' kinds. An
  // unknown kind becomes -1, which Convert hands on to the catalogue.
  constexpr int32_t kFamilies[] = {0, 2, 1, 5};
  return kind >= 0 && kind < 4 ? kFamilies[kind] : -1;
}

char* HColorSpectrumToStr::Convert(intptr_t value) const {
  const std::string name =
      HColorSpectrumStore::Instance().ColorMapTextByKind(FamilyOf(m_kind), m_context, static_cast<int32_t>(value));
  return CopyOut(name.c_str(), 32);
}

const HParamToStr& PresetColourBaseLineToStr() {
  static const HBaseLineIdxToStr c(0, 16);
  return c;
}

namespace {
const char* const kDisplayFormats[] = {"L/R", "V 1:1", "V 1:2"};
}  // namespace

const HExamParamFloatToStr gPresetFloatToStr;
const HIntToStr gPresetIntToStr;
const HZeroOffIntToStr gPresetZeroOffToStr;
const HApowerPercentToStr gPresetApowerToStr;
const HPrioryPercentToStr gPresetPriorityToStr;
const HStrArrayToStr gPresetDisplayFormatToStr(3, kDisplayFormats, 0);
// One object serves all lists of its kind, so a new context changes the names of later conversions
// everywhere, while texts already made stay as they are.
HColorSpectrumToStr gColorMapToStrC(0);
HColorSpectrumToStr gColorMapToStrPower(1);
HColorSpectrumToStr gColorMapToStrTvi(2);
HColorSpectrumToStr gColorMapToStrTei(3);
const HVolumeFloatToStr gVolumeFloatToStr;
const HIntToStr gVolumeIntToStr;
const HZeroOffIntToStr gVolumeZeroOffToStr;

HColorSpectrumToStr& ColorMapToStrOfKind(int32_t kind) {
  HColorSpectrumToStr* const kByKind[] = {&gColorMapToStrC, &gColorMapToStrPower, &gColorMapToStrTvi,
                                          &gColorMapToStrTei};
  // A kind outside 0 to 3 falls back to the colour converter, so the reference is valid for any
  // input.
  return *kByKind[kind >= 0 && kind < 4 ? kind : 0];
}

const HParamToStr& PresetVolumeToStr() {
  static const HDoplerVolumeToStr c;
  return c;
}
const HParamToStr& PresetFocusScaleToStr() {
  static const HScaledPercentToStr c(10, 0);
  return c;
}
const HParamToStr& PresetLineDensityToStr() {
  static const char* const kTexts[] = {"L", "M#01", "H", "UH"};
  // The count must equal the number of texts, here and in the accessors below, and change along
  // with them.
  static const HStrArrayToStr c(4, kTexts, 0);
  return c;
}
const HParamToStr& PresetFlowStateToStr() {
  static const char* const kTexts[] = {"L", "M#01", "H"};
  // The last argument is the value of the first text: 1 gives "L" and 3 gives "H".
  static const HStrArrayToStr c(3, kTexts, 1);
  return c;
}
const HParamToStr& PresetTraceDirectionToStr() {
  static const char* const kTexts[] = {"None", "Above", "Below", "All"};
  static const HStrArrayToStr c(4, kTexts, 0);
  return c;
}

int32_t SteerAngleDegrees(double radians) {
  const double degrees = radians / 3.1415926 * 180.0;
  // Negative angles are rounded by magnitude so that left and right steering mirror each other:
  // 12.5 gives 13 and -12.5 gives -13, where a plain floor(x + 0.5) would give -12.
  return static_cast<int32_t>(degrees < 0 ? -std::floor(-degrees + 0.5) : std::floor(degrees + 0.5));
}
