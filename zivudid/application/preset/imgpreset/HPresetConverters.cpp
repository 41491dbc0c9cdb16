#include "zivudid/application/preset/imgpreset/HPresetConverters.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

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

char* HPresetTextListToStr::Convert(intptr_t value) const {
  const int64_t at = static_cast<int64_t>(value) - m_first;
  if (at < 0 || at >= m_count) return CopyOut("", 1);
  const char* text = Translate(m_texts[at]);
  return CopyOut(text, std::strlen(text ? text : "") + 1);
}

const HFloatToStr& PresetFloatToStr() {
  static const HExamParamFloatToStr c;
  return c;
}
const HParamToStr& PresetIntToStr() {
  static const HIntToStr c;
  return c;
}
const HParamToStr& PresetZeroOffToStr() {
  static const HZeroOffIntToStr c;
  return c;
}
const HParamToStr& PresetApowerToStr() {
  static const HScaledPercentToStr c(6, 10);
  return c;
}
const HParamToStr& PresetPriorityToStr() {
  static const HScaledPercentToStr c(10, 0);
  return c;
}
const HParamToStr& PresetVolumeToStr() {
  static const HScaledPercentToStr c(1, 0);
  return c;
}
const HParamToStr& PresetFocusScaleToStr() {
  static const HScaledPercentToStr c(10, 0);
  return c;
}
const HParamToStr& PresetDisplayFormatToStr() {
  static const char* const kTexts[] = {"L/R", "V 1:1", "V 1:2"};
  static const HPresetTextListToStr c(3, kTexts, 0);
  return c;
}
const HParamToStr& PresetLineDensityToStr() {
  static const char* const kTexts[] = {"L", "M#01", "H", "UH"};
  static const HPresetTextListToStr c(4, kTexts, 0);
  return c;
}
const HParamToStr& PresetFlowStateToStr() {
  static const char* const kTexts[] = {"L", "M#01", "H"};
  static const HPresetTextListToStr c(3, kTexts, 1);
  return c;
}
const HParamToStr& PresetTraceDirectionToStr() {
  static const char* const kTexts[] = {"None", "Above", "Below", "All"};
  static const HPresetTextListToStr c(4, kTexts, 0);
  return c;
}

int32_t SteerAngleDegrees(double radians) {
  const double degrees = radians / 3.1415926 * 180.0;
  return static_cast<int32_t>(degrees < 0 ? -std::floor(-degrees + 0.5) : std::floor(degrees + 0.5));
}
