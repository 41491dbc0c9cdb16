/*
 * Turns parameter values into display texts and keeps the shared converters that a catalogue looks
 * up by name. Simple converters calculate from the value or use it as a table index; others ignore
 * it, or use it only in part, and ask transmitters by mail for a range, a name or an image's query
 * proxy, so their text follows the state at the moment of the call. The texts built here come from
 * one allocating helper, and the caller receives the buffer and releases it with delete[].
 * CatalogText builds one static set of converters and hands out pointers into it, which stay owned
 * by that set.
 */
#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HVolumeParameterToStr.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// Formats twice: the first pass only measures, the second writes into a buffer of exactly that
// length plus the ending zero. The buffer is zero-filled, so an empty or failed format still gives
// a valid empty string and not null. The caller owns the array and must use delete[].
char* Printed(const char* format, auto... values) {
  const int n = std::snprintf(nullptr, 0, format, values...);
  char* out = new char[static_cast<size_t>(n > 0 ? n : 0) + 1]();
  if (n > 0) std::snprintf(out, static_cast<size_t>(n) + 1, format, values...);
  return out;
}

// The text goes in as an argument of "%s" and not as the format, so a percent sign inside it
// prints as it stands. Null becomes an empty string.
char* Copied(const char* text) { return Printed("%s", text ? text : ""); }

// At most max characters of a text taken from another object.
char* CopiedCut(const std::string& text, size_t max) { return Copied(text.substr(0, max).c_str()); }

// Limits an index to 0 through last, with last itself allowed. The comparison is made at full
// pointer width before narrowing, so a huge value ends at last and does not wrap to some other
// index.
int32_t Clamped(intptr_t value, int32_t last) {
  return value < 0 ? 0 : value > last ? last : static_cast<int32_t>(value);
}

}  // namespace

// The value is in thousandths and is rounded to a whole number, halves away from zero: 1499 gives
// 1, 1500 gives 2 and -1500 gives -2.
char* H3DRotagingRangeToString::Convert(intptr_t value) const {
  const float f = static_cast<float>(static_cast<int32_t>(value)) / 1000.0f;
  return Printed("%d", static_cast<int32_t>(f > 0 ? f + 0.5f : f - 0.5f));
}

// The value is an index, not a speed: 3 prints 5 with the unit sign, and 9 is held at the last
// entry, 15. The limit passed to Clamped must change together with the table.
char* HAngleSpeedToString::Convert(intptr_t value) const {
  static constexpr int32_t kSpeeds[] = {1, 2, 3, 5, 7, 10, 15};
  return Printed("%d%s", kSpeeds[Clamped(value, 6)], kAngleUnitSign);
}

char* HCineSpeedToStr::Convert(intptr_t value) const {
  static constexpr const char* kSpeeds[] = {" X 0", " X 1/4", " X 1/2", " X 1", " X 2", " X 3"};
  return Copied(kSpeeds[Clamped(value, 5)]);
}

// An index outside the table gives an empty text here, where the cine speed takes the nearest
// entry. The entry is translated at each call, so the table holds untranslated keys.
char* HMDBLayoutToStr::Convert(intptr_t value) const {
  static constexpr const char* kLayouts[] = {"L/R", "V 1:1", "V 1:2", "Full Screen"};
  return Copied(value >= 0 && value < 4 ? Translate(kLayouts[value]) : "");
}

// Level 20 is the full 100 %. Multiplying before dividing keeps whole levels exact: 7 becomes 700,
// then 35 %.
char* HPosLevelToPerStr::Convert(intptr_t value) const {
  return Printed("%d %%", static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(value)) * 100.0 / 20.0));
}

char* HPseudoParamToStr::Convert(intptr_t) const { return Copied(""); }

// The value carries the address of a float in centimetres, which must stay valid during the call.
// A stored 0.25 prints 2.5mm, and a null address prints 0.0mm.
char* HSampleGateSizeMToCmFloatStr::Convert(intptr_t value) const {
  const auto* cm = reinterpret_cast<const float*>(value);
  return Printed("%.1fmm", static_cast<double>(cm ? *cm * 10.0f : 0.0f));
}

char* HIntUnitToStr::Convert(intptr_t value) const {
  return Printed("%d%s", static_cast<int32_t>(value), m_unit ? m_unit : "");
}

// The scale is applied before the offset: with scale 5 and offset 10, a value of 4 prints 30%.
char* HScaledPercentToStr::Convert(intptr_t value) const {
  return Printed("%d%%", static_cast<int32_t>(value) * m_scale + m_offset);
}

// Shows a base line index as a signed distance from the middle of its range. Limits of 0 and 16
// give a half of 8, so index 3 reads -5, index 8 reads 0 and index 16 reads 8. Only the width of
// the range counts, so limits of -8 and 8 give the same texts.
char* HBaseLineIdxToStr::Convert(intptr_t value) const {
  constexpr uint16_t kQuery = 9, kMaximum = 76, kMinimum = 77;
  constexpr int32_t kColourTransmitter = 3906, kColourBaseLine = 24996, kBaseLine = 25193, kTissueBaseLine = 25210;
  int32_t lower = m_lower, upper = m_upper;
  // With a fixed range the stored limits are used and no mail is sent. The other known modes ask
  // their transmitter for the limits on each call, and an unknown mode ends with an empty text.
  if (m_mode != kFixedRange) {
    HObject asker;
    int32_t object = 0, mail = kBaseLine;
    if (m_mode == 2) {
      object = kColourTransmitter;
      mail = kColourBaseLine;
    } else if (m_mode == 4) {
      object = CW_TRANSMITTER_ID;
    } else if (m_mode == 5) {
      object = PW_TRANSMITTER_ID;
      // The mode has to be asked before the limits, because the answer decides which parameter's
      // maximum and minimum are requested below.
      if (asker.SendMail(object, HBePwTDIMode::kModeMail, kQuery, 0) == 1) mail = kTissueBaseLine;
    } else {
      return Copied("");
    }
    upper = static_cast<int32_t>(asker.SendMail(object, mail, kMaximum, 0));
    lower = static_cast<int32_t>(asker.SendMail(object, mail, kMinimum, 0));
  }
  // The difference is taken in 64 bits, since two 32-bit limits can lie further apart than 32 bits
  // hold. An odd width rounds down: 0 to 15 gives a half of 7.
  const int64_t half = std::llabs(static_cast<int64_t>(upper) - lower) / 2;
  return HIntToStr::Convert(static_cast<intptr_t>(static_cast<int64_t>(static_cast<int32_t>(value)) - half));
}

// Each of the low 16 bits stands for one position, and the lowest set bit wins: a mask of 12 has
// bits 2 and 3 set and prints 3. An empty mask prints 0.
char* HFocusPosiToStr::Convert(intptr_t value) const {
  const auto mask = static_cast<uint32_t>(value);
  if (mask == 0) return Copied("0");
  // This start value survives only when the mask has bits set but none among the low 16, so such a
  // mask prints 17.
  int32_t position = 17;
  for (int32_t bit = 0; bit < 16; ++bit)
    if (mask & (1u << bit)) {
      position = bit + 1;
      break;
    }
  return Printed("%d", position);
}

// Mirrors the value within its range, so that the maximum shows as the minimum and the other way
// round: in a range of 0 to 10, a value of 3 prints 7. The limits are asked from the object at
// each call.
char* HScaleIntToStr::Convert(intptr_t value) const {
  constexpr uint16_t kMaximum = 76, kMinimum = 77;
  struct Scale {
    int32_t mode, object, mail;
  };
  static constexpr Scale kScales[] = {{2, 3625, 24400}, {4, 3674, 24444}, {5, 3587, 24369}};
  // Only the row of this converter's mode sends mail. A mode without a row leaves the loop and
  // gives an empty text.
  for (const Scale& scale : kScales) {
    if (scale.mode != m_mode) continue;
    HObject asker;
    // Both limits are narrowed to 32 bits to recover their sign, then widened, so that their sum
    // cannot overflow.
    const auto maximum = static_cast<int64_t>(static_cast<int32_t>(asker.SendMail(scale.object, scale.mail, kMaximum, 0)));
    const auto minimum = static_cast<int64_t>(static_cast<int32_t>(asker.SendMail(scale.object, scale.mail, kMinimum, 0)));
    return Printed("%lld", static_cast<long long>(maximum + minimum - static_cast<int32_t>(value)));
  }
  return Copied("");
}

char* HBTeqBrightnessIdxToStr::Convert(intptr_t value) const {
  static constexpr int32_t kLevels[] = {-2, -1, 0, 1, 2};
  return Printed("%d", kLevels[Clamped(value, 4)]);
}

// Null stays null here, while Copied alone would turn it into an empty string; whoever uses the
// result must be ready for both.
char* HStringToStr::CopyText(const char* text) { return text ? Copied(text) : nullptr; }

char* HStringToStr::Convert(intptr_t value) const { return CopyText(reinterpret_cast<const char*>(value)); }

char* HUpDownArrowToStr::Convert(intptr_t) const { return Copied("\x10 \x11 "); }

// Zero reads as the translated "Off". One reads as a word only if the converter was given one;
// otherwise it prints as a number like any larger value.
char* HOffOrIntToStr::Convert(intptr_t value) const {
  if (value == 0) return Copied(Translate("Off"));
  if (value == 1 && m_oneText) return Copied(Translate(m_oneText));
  return Printed("%d", static_cast<int32_t>(value));
}

namespace {

// The "no value" marker HIntToStr shows as nothing.
bool NoValue(intptr_t value) { return ((static_cast<uint64_t>(value) >> 16) & 0xFFFF) == 1; }

// A text another object answers, cut to what a key can hold.
char* AnsweredText(int32_t receiver, int32_t mail, int32_t param, intptr_t data, size_t max) {
  // The answer is read for at most max characters, even if no ending zero comes within them, and
  // is copied at once, so the result does not depend on the answering object's buffer. A null
  // answer gives an empty text.
  HObject asker;
  const auto* text = reinterpret_cast<const char*>(asker.SendMail(receiver, mail, param, data));
  return text ? CopiedCut(std::string(text, strnlen(text, max)), max) : Copied("");
}

}  // namespace

// Only probe types 0 and 1 have a steering text. For the two level kinds, a step from -5 to 5 is
// looked up as the probe's colour or B angle; a step outside that range, or a value of the angle
// kind, is shown as the number itself.
char* HBSteerToStr::Convert(intptr_t value) const {
  const int32_t probe = HFeParamFacade::GetProbeType();
  if (probe != 0 && probe != 1) return Copied("");
  if (NoValue(value)) return HIntToStr::Convert(value);
  const auto step = static_cast<int32_t>(value);
  if (m_kind == kAngle || step < -5 || step > 5) return HIntToStr::Convert(value);
  return HIntToStr::Convert(m_kind == kColourLevel ? HFeParamFacade::GetCSteerAngle(step)
                                                   : HFeParamFacade::GetBSteerAngle(step));
}

char* HBTeqAjustIdxToStr::Convert(intptr_t) const { return Copied(""); }
char* HStrNull::Convert(intptr_t) const { return Copied(""); }

// The value is ignored: the name is that of the map the colour transmitter reports now, cut to 9
// characters.
char* HColorSpectrumSelToStr::Convert(intptr_t) const {
  constexpr int32_t kValueQuery = 9;
  return AnsweredText(kColourTransmitter, kMapNameMail, kValueQuery, 0, 9);
}

char* HPseudoColorSpectrumSelToStr::Convert(intptr_t value) const {
  if (static_cast<int32_t>(value) == 0) return Copied(Translate("Off"));
  return HIntToStr::Convert(value);
}

// The value travels as the mail's data, so the answering object picks the name that belongs to it.
char* HPuncLineNumToStr::Convert(intptr_t value) const {
  return AnsweredText(B_TRANSMITTER_ID, HBePunctureShelfParam::kNameMail, 0, value, 19);
}

char* HVolumeRenderAdjutingVoiToStr::Convert(intptr_t value) const {
  return Copied(Translate(value != 0 ? "Adjust VOI" : "Accept VOI"));
}

namespace {

// Text tables of the list converters.
constexpr const char* kViewDirections[] = {"L2R", "R2L", "D2U", "U2D", "B2F", "F2B"};
constexpr const char* kLevels[] = {"L", "M#01", "H", "UH"};
constexpr const char* kWidthLevels[] = {"N", "M2", "M1", "W"};
// In these lists the position carries the meaning, so entries must not be reordered. A text may
// stand twice, as "Surface" does here at positions 0 and 4.
constexpr const char* kRenderModes[] = {"Surface", "Min", "Max", "X Ray", "Surface"};
constexpr const char* kCutRanges[] = {"Entire", "Partialness", "Off"};
constexpr const char* kTraceAreas[] = {"", "Above", "Below", "All"};
constexpr const char* kAllCurrent[] = {"All", "Cur."};
constexpr const char* kEraseShapes[] = {"Inside Contour Ab.", "Outside Contour Ab.", "Inside Rect Ab.",
                                        "Outside Rect Ab.",   "Big Rubber Ab.",      "Small Rubber Ab.",
                                        "Inside Polygon Ab.", "Outside Polygon Ab."};
constexpr const char* kTissues[] = {"General", "Muscle", "Fat", "Fluid"};
constexpr const char* kEcgTriggers[] = {"ECG_Trig_Off", "Single", "ECG_Dual_Trig", "AT#01", "Timer#01"};

// The entry count is deduced from the array, so a list can grow without a separate number to keep
// in step.
template <size_t N>
HStrArrayToStr List(const char* const (&texts)[N], int32_t first = 0) {
  return HStrArrayToStr(static_cast<int32_t>(N), texts, first);
}
constexpr const char* kThreeLevels[] = {"L", "M#01", "H"};

// The objects the catalogue's rows name. Values whose text needs an image
// this program does not ask (the volume package) show the number.
struct CatalogueTexts {
  // Two things hold this struct together. The table at its end stores addresses of its own
  // members, so a copy would point into the original. The volume reference must stay declared
  // before that table, because members are initialised in declaration order and the table reads
  // through it.
  HIntToStr IntText, IntText2;
  HBoolToStr OnOffText{"On", "Off"};
  HBoolToStr RightLeftText{"Right", "Left"}, RightLeftText2{"Right", "Left"};
  HBoolToStr DownUpText{"Down#01", "Up"};
  HBoolToStr FlipAxisText{"Up/Down", "Left/Right"};
  HBoolToStr RotationWayText{"Dual Way Rotation", "Single Way Rotation"};
  HStrArrayToStr ViewDirectionText = List(kViewDirections);
  HStrArrayToStr LevelText1 = List(kThreeLevels, 1);
  HStrArrayToStr LevelText4 = List(kLevels), LevelText4b = List(kLevels);
  HStrArrayToStr WidthLevelText = List(kWidthLevels);
  HStrArrayToStr RenderModeText = List(kRenderModes);
  HStrArrayToStr CutRangeText = List(kCutRanges);
  HStrArrayToStr TraceAreaText = List(kTraceAreas);
  HStrArrayToStr AllCurrentText = List(kAllCurrent);
  HStrArrayToStr EraseShapeText = List(kEraseShapes);
  HIntUnitToStr AngleText{kAngleUnitSign}, MillimetreText{"mm"}, MillisecondText{"ms"};
  // The number selects the image in Convert: 0 for B, 1 for M, 2 for colour, 4 for CW and 5 for
  // PW.
  HFreqIndxToStr FreqText0{0}, FreqText1{1}, FreqText2{2}, FreqText4{4}, FreqText5{5};
  // The second argument matters in mode 2 only; modes 4 and 5 show the larger magnitude either
  // way.
  HScaleIdxToStr ScaleText2{2, false}, ScaleText4{4, true}, ScaleText5{5, true}, ScaleText2Abs{2, true};
  HBaseLineIdxToStr BaselineText2{2}, BaselineText4{4}, BaselineText5{5};
  HPercentToStr PercentText;
  HApowerPercentToStr AcousticPowerText;
  HPrioryPercentToStr PriorityText;
  HDoplerVolumeToStr AudioVolumeText;
  // Without a word for one, this converter prints 1 as a number; the next one prints "On".
  HOffOrIntToStr ZeroOffText{nullptr};
  HOffOrIntToStr FrameCompText{"On"};
  HBTeqAjustIdxToStr TeqAdjustText;
  HCMFocusPosScaleToStr ColorFocusScaleText;
  HFocusPosiToStr FocusPositionText;
  HUpDownArrowToStr UpDownArrowText;
  HZoomScaleToStr ZoomScaleText;
  HBSteerToStr SteerText{HBSteerToStr::kBLevel}, ColourSteerText{HBSteerToStr::kColourLevel},
      PwSteerText{HBSteerToStr::kAngle};
  HColorSpectrumSelToStr ColorMapText;
  HPseudoColorSpectrumSelToStr PseudoColorText;
  HPuncLineNumToStr PunctureLineText;
  HStrNull NullText;
  HPseudoParamToStr EmptyText;
  HCineSpeedToStr CineSpeedText;
  HMDBLayoutToStr MBLayoutText;
  HPosLevelToPerStr PositionLevelText;
  HSampleGateSizeMToCmFloatStr GateSizeText;
  H3DRotagingRangeToString RotationRangeText;
  HAngleSpeedToString AngleSpeedText;
  HIntToStr VolumePackageText;
  HStrArrayToStr TissueText = List(kTissues);
  HStrArrayToStr EcgTriggerText = List(kEcgTriggers);

  // The volume parameters' texts are the volume holder's.
  const HVolumeParameterToStr& volume = HVolumeParameterToStr::GetInstance();

  // In the order of the names' enumeration.
  const HParamToStr* const all[kCatalogTextCount] = {
      &IntText,         &IntText2,          &OnOffText,        &RightLeftText,     &RightLeftText2,
      &DownUpText,      &FlipAxisText,      &RotationWayText,  &volume.ScanTypeText,     &ViewDirectionText,
      &LevelText1,      &LevelText4,        &LevelText4b,      &WidthLevelText,    &RenderModeText,
      &CutRangeText,    &TraceAreaText,     &volume.SelectText,   &AllCurrentText,    &EraseShapeText,
      &volume.CaptureModeText,  &volume.DisplayFormatText,  &volume.QualityText, &AngleText,        &MillimetreText,
      &FreqText0,       &FreqText1,         &FreqText2,        &FreqText4,         &FreqText5,
      &ScaleText2,      &ScaleText4,        &ScaleText5,       &ScaleText2Abs,     &BaselineText2,
      &BaselineText4,   &BaselineText5,     &PercentText,      &AcousticPowerText, &PriorityText,
      &AudioVolumeText, &ZeroOffText,       &FrameCompText,    &TeqAdjustText,     &ColorFocusScaleText, &FocusPositionText, &UpDownArrowText, &ZoomScaleText,
      &SteerText,       &ColourSteerText, &PwSteerText,     &ColorMapText,      &PseudoColorText,  &PunctureLineText,  &NullText,
      &EmptyText,       &CineSpeedText,     &MBLayoutText,     &PositionLevelText, &GateSizeText,
      &RotationRangeText, &AngleSpeedText,  &volume.AdjustVoiText,    &VolumePackageText, &TissueText,
      &EcgTriggerText,  &MillisecondText,
  };
};

}  // namespace

// The returned converter is shared and must not be deleted by the caller, unlike the texts it
// produces.
const HParamToStr* CatalogText(HCatalogText which) {
  // Built at the first look-up, so that no catalogue built earlier finds
  // them missing; they live to the process's end.
  static const CatalogueTexts texts;
  // Names outside the catalogue give null, so the result has to be tested before use.
  if (which <= kNoText || which >= kCatalogTextCount) return nullptr;
  // The name is used directly as the index, so a new name needs its converter at the same position
  // in the table.
  return texts.all[which];
}

// ---------------------------------------------------------------- images' texts

namespace {

// Which image a text is read from: its parameter link and its kind for the
// query proxy.
struct ImageLink {
  int32_t transmitter;
  uint16_t kind;
};
constexpr ImageLink kBLink{B_TRANSMITTER_ID, 0}, kMLink{3795, 1}, kPwLink{PW_TRANSMITTER_ID, 2}, kCwLink{3812, 3};
// The project shows B and M frequencies as the probe names them.
constexpr int32_t kFreqFigureOption = 5;

// Asks anew at each call and gives up no ownership, so callers use the pointer at once and do not
// keep it. They narrow it with dynamic_cast, which also turns a null answer into null, so a
// missing image and one of another kind take the same path.
const HImgQueryProxy* ProxyOf(const ImageLink& link) {
  HObject asker;
  return reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(link.transmitter, IMG_MAIL_QUERY_PROXY, link.kind, 0));
}

}  // namespace

char* HZoomScaleToStr::Convert(intptr_t value) const {
  constexpr size_t kMax = 4;
  const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ProxyOf(kBLink));
  const float zoom = b && b->IsGeomZoomed() ? HBeGeomTransPara::ZoomOfIndex(static_cast<int32_t>(value)) : 1.0f;
  char text[24];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(zoom));
  return CopiedCut(text, kMax);
}

std::string HFreqIndxToStr::FormatBText(const std::string& text, bool figures) {
  // These texts pass unchanged: an empty one, so that no bare "MD" appears; any text when figures
  // are wanted; and one that already contains the mark, so that it is not added twice. A plain 4.0
  // goes on to become 4.0 MD.
  if (text.empty() || figures || text.find("MD") != std::string::npos) return text;
  if (text[0] != 'H') return text + " MD";
  // The harmonic's letter gives way to the "TH" in front: H4.0 -> TH 4.0 MD.
  return "TH " + text.substr(1) + " MD";
}

// The value is ignored; the text comes from the image that the type selects. An absent image or an
// unknown type falls through to the empty text at the end.
char* HFreqIndxToStr::Convert(intptr_t) const {
  constexpr size_t kMax = 19;
  const bool figures = HProjectOption::GetInstance().GetValue(kFreqFigureOption) != 0;
  const auto bText = [&](const char* text) {
    // The text is formatted first, translated as a whole and cut last, so the translation is
    // looked up with the full formatted text. Colour and Doppler texts skip this step and are only
    // cut.
    return CopiedCut(Translate(FormatBText(text ? text : "", figures).c_str()), kMax);
  };
  switch (m_type) {
    case 0:
      if (const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ProxyOf(kBLink))) return bText(b->GetBProbeFrqText());
      break;
    case 1:
      if (const auto* m = dynamic_cast<const HMImgQueryProxy*>(ProxyOf(kMLink))) return bText(m->GetBProbeFrqText());
      break;
    case 2:
      // The M image keeps no colour frequency of its own: the B image's.
      if (const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ProxyOf(kBLink)))
        return CopiedCut(b->GetCProbeFrqText(), kMax);
      break;
    case 4:
    case 5:
      if (const auto* d = ProxyOf(m_type == 4 ? kCwLink : kPwLink)) {
        const char* text = nullptr;
        // Both kinds are tried whichever link answered; if neither fits, the text stays null and
        // comes out empty.
        if (const auto* pw = dynamic_cast<const HPwImgQueryProxy*>(d)) text = pw->GetProbeFrqText();
        if (const auto* cw = dynamic_cast<const HCwImgQueryProxy*>(d)) text = cw->GetProbeFrqText();
        return CopiedCut(text ? text : "", kMax);
      }
      break;
    default:
      break;
  }
  return Copied("");
}

std::string HScaleIdxToStr::FormatVelocity(float value, bool colour) {
  float v = value;
  // Above 100, a colour velocity just short of the next whole number is held at .9 so that it does
  // not round up: 120.97 shows 120.9, where a Doppler velocity shows 121.0.
  if (colour && v > 100.0f && v - std::floor(v) > 0.95f) v = std::floor(v) + 0.9f;
  // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0. The
  // upper limit keeps the printed number well inside the buffer below.
  if (!(v <= 100000.0f) || v < 0.0f) v = 0.0f;
  char text[24];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
  return std::string(text) + " cm/s";
}

// The value is ignored; the velocity is read from the image now. Without a matching image, or in
// mode 2 with colour off, the text is 0.0 cm/s.
char* HScaleIdxToStr::Convert(intptr_t) const {
  float value = 0.0f;
  if (m_mode == 2) {
    // The colour box lies on the B image, also beside an M strip.
    const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ProxyOf(kBLink));
    if (b && b->GetColorMode() != 0) {
      float high = 0.0f, low = 0.0f;
      b->GetColorVelocityRange(high, low);
      // The absolute form takes the end further from zero: a range of 30 to -50 gives 50.
      value = m_absolute ? std::max(std::fabs(high), std::fabs(low)) : low;
    }
  } else if (m_mode == 4 || m_mode == 5) {
    const HImgQueryProxy* d = ProxyOf(m_mode == 4 ? kCwLink : kPwLink);
    float minimum = 0.0f, maximum = 0.0f;
    if (const auto* pw = dynamic_cast<const HPwImgQueryProxy*>(d)) {
      minimum = pw->GetVelocityMin();
      maximum = pw->GetVelocityMax();
    } else if (const auto* cw = dynamic_cast<const HCwImgQueryProxy*>(d)) {
      minimum = cw->GetVelocityMin();
      maximum = cw->GetVelocityMax();
    }
    // The base line can make the two sides unequal, so the larger magnitude is shown: -60 and 40
    // give 60.0 cm/s.
    value = std::max(std::fabs(minimum), std::fabs(maximum));
  }
  return Copied(FormatVelocity(value, m_mode == 2).c_str());
}
