#include "zivudid/component/imaging/views/HFuncCatalogConverters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "src/kernel/HObject.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

char* Printed(const char* format, auto... values) {
  const int n = std::snprintf(nullptr, 0, format, values...);
  char* out = new char[static_cast<size_t>(n > 0 ? n : 0) + 1]();
  if (n > 0) std::snprintf(out, static_cast<size_t>(n) + 1, format, values...);
  return out;
}

char* Copied(const char* text) { return Printed("%s", text ? text : ""); }

int32_t Clamped(intptr_t value, int32_t last) {
  return value < 0 ? 0 : value > last ? last : static_cast<int32_t>(value);
}

}  // namespace

char* H3DRotagingRangeToString::Convert(intptr_t value) const {
  const float f = static_cast<float>(static_cast<int32_t>(value)) / 1000.0f;
  return Printed("%d", static_cast<int32_t>(f > 0 ? f + 0.5f : f - 0.5f));
}

char* HAngleSpeedToString::Convert(intptr_t value) const {
  static constexpr int32_t kSpeeds[] = {1, 2, 3, 5, 7, 10, 15};
  return Printed("%d%s", kSpeeds[Clamped(value, 6)], kAngleUnitSign);
}

char* HCineSpeedToStr::Convert(intptr_t value) const {
  static constexpr const char* kSpeeds[] = {" X 0", " X 1/4", " X 1/2", " X 1", " X 2", " X 3"};
  return Copied(kSpeeds[Clamped(value, 5)]);
}

char* HMDBLayoutToStr::Convert(intptr_t value) const {
  static constexpr const char* kLayouts[] = {"L/R", "V 1:1", "V 1:2", "Full Screen"};
  return Copied(value >= 0 && value < 4 ? Translate(kLayouts[value]) : "");
}

char* HPosLevelToPerStr::Convert(intptr_t value) const {
  return Printed("%d %%", static_cast<int32_t>(static_cast<double>(static_cast<int32_t>(value)) * 100.0 / 20.0));
}

char* HPseudoParamToStr::Convert(intptr_t) const { return Copied(""); }

char* HSampleGateSizeMToCmFloatStr::Convert(intptr_t value) const {
  const auto* cm = reinterpret_cast<const float*>(value);
  return Printed("%.1fmm", static_cast<double>(cm ? *cm * 10.0f : 0.0f));
}

char* HIntUnitToStr::Convert(intptr_t value) const {
  return Printed("%d%s", static_cast<int32_t>(value), m_unit ? m_unit : "");
}

char* HScaledPercentToStr::Convert(intptr_t value) const {
  return Printed("%d%%", static_cast<int32_t>(value) * m_scale + m_offset);
}

char* HBSteerToStr::Convert(intptr_t value) const {
  const int32_t type = HFeParamFacade::GetProbeType();
  if (type != 0 && type != 1) return Copied("");
  const auto v = static_cast<int32_t>(value);
  return Printed("%d", m_colour ? HFeParamFacade::GetCSteerAngle(v) : HFeParamFacade::GetBSteerAngle(v));
}

char* HBaseLineIdxToStr::Convert(intptr_t value) const {
  constexpr uint16_t kQuery = 9, kMaximum = 76, kMinimum = 77;
  constexpr int32_t kColourTransmitter = 3906, kColourBaseLine = 24996, kBaseLine = 25193, kTissueBaseLine = 25210;
  int32_t lower = m_lower, upper = m_upper;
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
      if (asker.SendMail(object, HBePwTDIMode::kModeMail, kQuery, 0) == 1) mail = kTissueBaseLine;
    } else {
      return Copied("");
    }
    upper = static_cast<int32_t>(asker.SendMail(object, mail, kMaximum, 0));
    lower = static_cast<int32_t>(asker.SendMail(object, mail, kMinimum, 0));
  }
  const int64_t half = std::llabs(static_cast<int64_t>(upper) - lower) / 2;
  return HIntToStr::Convert(static_cast<intptr_t>(static_cast<int64_t>(static_cast<int32_t>(value)) - half));
}

char* HOffOrIntToStr::Convert(intptr_t value) const {
  if (value == 0) return Copied(Translate("Off"));
  if (value == 1 && m_oneText) return Copied(Translate(m_oneText));
  return Printed("%d", static_cast<int32_t>(value));
}

namespace {

// Text tables of the list converters.
constexpr const char* kViewDirections[] = {"L2R", "R2L", "D2U", "U2D", "B2F", "F2B"};
constexpr const char* kLevels[] = {"L", "M#01", "H", "UH"};
constexpr const char* kWidthLevels[] = {"N", "M2", "M1", "W"};
constexpr const char* kRenderModes[] = {"Surface", "Min", "Max", "X Ray", "Surface"};
constexpr const char* kCutRanges[] = {"Entire", "Partialness", "Off"};
constexpr const char* kTraceAreas[] = {"", "Above", "Below", "All"};
constexpr const char* kVolumeViews[] = {"3D", "A", "B", "C"};
constexpr const char* kAllCurrent[] = {"All", "Cur."};
constexpr const char* kEraseShapes[] = {"Inside Contour Ab.", "Outside Contour Ab.", "Inside Rect Ab.",
                                        "Outside Rect Ab.",   "Big Rubber Ab.",      "Small Rubber Ab.",
                                        "Inside Polygon Ab.", "Outside Polygon Ab."};
constexpr const char* kVolumeModes[] = {"Static 3D", "4D", "Freehand 3D"};
constexpr const char* kVolumeFormats[] = {"Volume Render Display Format Single", "Volume Render Display Format Dual",
                                          "Volume Render Display Format Quad"};
constexpr const char* kVolumeQualities[] = {"Volume Quality Low2", "Volume Quality Low1", "Volume Quality Mid",
                                            "Volume Quality High1", "Volume Quality High2"};
constexpr const char* kTissues[] = {"General", "Muscle", "Fat", "Fluid"};

template <size_t N>
std::unique_ptr<HParamToStr> List(const char* const (&texts)[N], int32_t first = 0) {
  return std::make_unique<HStrArrayToStr>(static_cast<int32_t>(N), texts, first);
}
std::unique_ptr<HParamToStr> Bool(const char* on, const char* off) { return std::make_unique<HBoolToStr>(on, off); }
// Values whose text needs the image they belong to show the number until
// the image answers for them.
std::unique_ptr<HParamToStr> Number() { return std::make_unique<HIntToStr>(); }
std::unique_ptr<HParamToStr> Empty() { return std::make_unique<HPseudoParamToStr>(); }
std::unique_ptr<HParamToStr> Percent(int32_t scale, int32_t offset) {
  return std::make_unique<HScaledPercentToStr>(scale, offset);
}

struct Catalogue {
  std::unique_ptr<HParamToStr> texts[kCatalogTextCount];
  Catalogue() {
    auto& t = texts;
    t[kIntText] = Number();
    t[kIntText2] = Number();
    t[kOnOffText] = Bool("On", "Off");
    t[kRightLeftText] = Bool("Right", "Left");
    t[kRightLeftText2] = Bool("Right", "Left");
    t[kDownUpText] = Bool("Down#01", "Up");
    t[kFlipAxisText] = Bool("Up/Down", "Left/Right");
    t[kRotationWayText] = Bool("Dual Way Rotation", "Single Way Rotation");
    t[kScanShapeText] = Bool("Fan", "Linear_Scan");
    t[kViewDirectionText] = List(kViewDirections);
    static constexpr const char* kThreeLevels[] = {"L", "M#01", "H"};
    t[kLevelText1] = List(kThreeLevels, 1);
    t[kLevelText4] = List(kLevels);
    t[kLevelText4b] = List(kLevels);
    t[kWidthLevelText] = List(kWidthLevels);
    t[kRenderModeText] = List(kRenderModes);
    t[kCutRangeText] = List(kCutRanges);
    t[kTraceAreaText] = List(kTraceAreas);
    t[kVolumeViewText] = List(kVolumeViews);
    t[kAllCurrentText] = List(kAllCurrent);
    t[kEraseShapeText] = List(kEraseShapes);
    t[kVolumeModeText] = List(kVolumeModes);
    t[kVolumeFormatText] = List(kVolumeFormats);
    t[kVolumeQualityText] = List(kVolumeQualities);
    t[kAngleText] = std::make_unique<HIntUnitToStr>(kAngleUnitSign);
    t[kMillimetreText] = std::make_unique<HIntUnitToStr>("mm");
    t[kSteerText] = std::make_unique<HBSteerToStr>(false);
    t[kColourSteerText] = std::make_unique<HBSteerToStr>(true);
    t[kBaselineText2] = std::make_unique<HBaseLineIdxToStr>(2);
    t[kBaselineText4] = std::make_unique<HBaseLineIdxToStr>(4);
    t[kBaselineText5] = std::make_unique<HBaseLineIdxToStr>(5);
    for (HCatalogText n : {kColorMapText, kPunctureLineText, kVolumePackageText})
      t[n] = Number();
    t[kFreqText0] = std::make_unique<HFreqIndxToStr>(0);
    t[kFreqText1] = std::make_unique<HFreqIndxToStr>(1);
    t[kFreqText2] = std::make_unique<HFreqIndxToStr>(2);
    t[kFreqText4] = std::make_unique<HFreqIndxToStr>(4);
    t[kFreqText5] = std::make_unique<HFreqIndxToStr>(5);
    t[kScaleText2] = std::make_unique<HScaleIdxToStr>(2, false);
    t[kScaleText2Abs] = std::make_unique<HScaleIdxToStr>(2, true);
    t[kScaleText4] = std::make_unique<HScaleIdxToStr>(4, true);
    t[kScaleText5] = std::make_unique<HScaleIdxToStr>(5, true);
    t[kPercentText] = std::make_unique<HPercentToStr>();
    t[kAcousticPowerText] = std::make_unique<HApowerPercentToStr>();
    t[kPriorityText] = std::make_unique<HPrioryPercentToStr>();
    t[kColorFocusScaleText] = Percent(10, 0);
    t[kAudioVolumeText] = std::make_unique<HDoplerVolumeToStr>();
    t[kZeroOffText] = std::make_unique<HOffOrIntToStr>(nullptr);
    t[kPseudoColorText] = std::make_unique<HOffOrIntToStr>(nullptr);
    t[kFrameCompText] = std::make_unique<HOffOrIntToStr>("On");
    t[kTeqAdjustText] = Empty();
    t[kNullText] = Empty();
    t[kEmptyText] = Empty();
    t[kCineSpeedText] = std::make_unique<HCineSpeedToStr>();
    t[kMBLayoutText] = std::make_unique<HMDBLayoutToStr>();
    t[kPositionLevelText] = std::make_unique<HPosLevelToPerStr>();
    t[kGateSizeText] = std::make_unique<HSampleGateSizeMToCmFloatStr>();
    t[kRotationRangeText] = std::make_unique<H3DRotagingRangeToString>();
    t[kAngleSpeedText] = std::make_unique<HAngleSpeedToString>();
    t[kVoiAdjustText] = Bool("Adjust VOI", "Accept VOI");
    t[kTissueText] = List(kTissues);
  }
};

}  // namespace

const HParamToStr* CatalogText(HCatalogText which) {
  static const Catalogue catalogue;
  if (which <= kNoText || which >= kCatalogTextCount) return nullptr;
  return catalogue.texts[which].get();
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

const HImgQueryProxy* ProxyOf(const ImageLink& link) {
  HObject asker;
  return reinterpret_cast<const HImgQueryProxy*>(asker.SendMail(link.transmitter, IMG_MAIL_QUERY_PROXY, link.kind, 0));
}

// At most max characters of a text taken from another object.
char* CopiedCut(const std::string& text, size_t max) { return Copied(text.substr(0, max).c_str()); }

}  // namespace

std::string HFreqIndxToStr::FormatBText(const std::string& text, bool figures) {
  if (text.empty() || figures || text.find("MD") != std::string::npos) return text;
  if (text[0] != 'H') return text + " MD";
  // The harmonic's letter gives way to the "TH" in front: H4.0 -> TH 4.0 MD.
  return "TH " + text.substr(1) + " MD";
}

char* HFreqIndxToStr::Convert(intptr_t) const {
  constexpr size_t kMax = 19;
  const bool figures = HProjectOption::GetInstance().GetValue(kFreqFigureOption) != 0;
  const auto bText = [&](const char* text) {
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
  if (colour && v > 100.0f && v - std::floor(v) > 0.95f) v = std::floor(v) + 0.9f;
  if (!(v <= 100000.0f) || v < 0.0f) v = 0.0f;
  char text[24];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
  return std::string(text) + " cm/s";
}

char* HScaleIdxToStr::Convert(intptr_t) const {
  float value = 0.0f;
  if (m_mode == 2) {
    // The colour box lies on the B image, also beside an M strip.
    const auto* b = dynamic_cast<const HBCImgQueryProxy*>(ProxyOf(kBLink));
    if (b && b->GetColorMode() != 0) {
      float high = 0.0f, low = 0.0f;
      b->GetColorVelocityRange(high, low);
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
    value = std::max(std::fabs(minimum), std::fabs(maximum));
  }
  return Copied(FormatVelocity(value, m_mode == 2).c_str());
}
