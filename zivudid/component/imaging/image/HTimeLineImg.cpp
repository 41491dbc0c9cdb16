#include "zivudid/component/imaging/image/HTimeLineImg.h"

#include "zivudid/component/imaging/image/HMarkValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HColourVelocityScale.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"

namespace {
HDscParamFacade& Strips() { return *HDscParamFacade::GetInstance(); }

// Each M image has a record of its own (the first and the second made);
// the one whose pair runs takes the lines.
void SelectMRecord(int32_t sn) { HBaseImgParam::GetInstance()->SetCurMSn(sn); }
void PlaceM(int32_t sn, int32_t x, int32_t y, int32_t w, int32_t h) { Strips().SetMRect(sn, x, y, w, h); }
void ShowM(int32_t sn, bool show) { Strips().ShowMImage(sn, show); }
const HTimeLineRecord kMRecord{[] { return HBaseImgParam::GetMCount() > 0 ? HBaseImgParam::GetMSn(0) : -1; }, &PlaceM,
                               &ShowM, &SelectMRecord};
const HTimeLineRecord kSecondMRecord{[] { return HBaseImgParam::GetMCount() > 1 ? HBaseImgParam::GetMSn(1) : -1; },
                                     &PlaceM, &ShowM, &SelectMRecord};
// PW and CW have one strip each: the facade finds its record.
const HTimeLineRecord kPwRecord{[] { return HBaseImgParam::GetPwCount() > 0 ? HBaseImgParam::GetPwSn(0) : -1; },
                                [](int32_t, int32_t x, int32_t y, int32_t w, int32_t h) { Strips().SetPwRect(x, y, w, h); },
                                [](int32_t, bool show) { Strips().ShowPwImage(show); }, nullptr};
const HTimeLineRecord kCwRecord{[] { return HBaseImgParam::GetCwCount() > 0 ? HBaseImgParam::GetCwSn(0) : -1; },
                                [](int32_t, int32_t x, int32_t y, int32_t w, int32_t h) { Strips().SetCwRect(x, y, w, h); },
                                [](int32_t, bool show) { Strips().ShowCwImage(show); }, nullptr};
}  // namespace

void HTimeLineImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t sn = m_record.current();
  if (sn >= 0) m_record.setRect(sn, x, y, width, height);
}

void HTimeLineImg::SetCurrent(bool current) {
  HImg::SetCurrent(current);
  if (!current || !m_record.select) return;
  const int32_t sn = m_record.current();
  if (sn >= 0) m_record.select(sn);
}

void HTimeLineImg::ApplyActive(bool active) {
  const int32_t sn = m_record.current();
  if (sn < 0) return;
  // A record made after the window was given takes it when shown.
  if (active) ApplyImageRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
  m_record.setShow(sn, active);
}

namespace {
constexpr int32_t kAnyKind = 10;
constexpr int32_t kMKindValue = 1, kPwKindValue = 2;
// With this parameter the colour-map mail asks for the colour bar's colours.
constexpr uint16_t kLegendAsk = 2;
// The sound speed of tissue in cm/s, as the scanner computes with it.
constexpr double kSoundSpeedCmPerS = 154000.0;
constexpr int32_t kBaseLineLevels = 8;
// The engine starts with the zero-velocity bin in the middle of the
// spectrum (bin 128 of 256, level 4), and the axis must say the same until
// a base line is chosen.
constexpr int32_t kStartBaseLine = 4;
// Ids the PW velocity range follows: PRF, transmit frequency, angle, the
// two base lines and the tissue mode that picks one of them; and the ids it is published and announced under.
constexpr int32_t kPwPrf = 1947, kPwProbeFrq = 1948, kAngle = 2264, kBaseLine = 2430, kTdiBaseLine = 2431,
                  kTdiMode = 2397;
constexpr int32_t kCwImage = 3814, kTissueSwitch = 2018;
constexpr int32_t kVelocityPair = 2292, kWallFilterNotice = 2295, kPwFilter = 1985, kPwSteer = 1928, kSweepSpeed = 1981;

// The spectral rows show the front end's name of the chosen frequency.
template <class Rec>
void TakeFreqText(Rec& record) {
  std::snprintf(record.freqText, sizeof record.freqText, "%s", HFeParamFacade::ZivudidFreqText(record.freqIndex));
}

// The curve dialog's mails on the trace's gray map record.
bool IsMGrayCurveMail(int32_t mailId) {
  return mailId == M_MAIL_GRAY_CURVE || mailId == M_MAIL_GRAY_REJECTION || mailId == M_MAIL_GRAY_GAMMA;
}

intptr_t ProxyAnswer(const HMessage& record, int32_t kind, const HImgQueryProxy* proxy) {
  return record.param == kind || record.param == kAnyKind ? reinterpret_cast<intptr_t>(proxy) : 0;
}
}  // namespace

HVelocityPair PwVelocityRange(float prf, float txFreqHz, int32_t angleDeg, int32_t baseLine) {
  const double f0 = txFreqHz > 0 ? std::floor(txFreqHz + 0.5) : 1000000.0;
  const double c = std::cos(angleDeg * 3.1415926 / 180.0);
  // At a right angle (or beyond a sane angle) the corrected span is
  // unbounded: no range rather than an infinite one.
  if (!(prf > 0) || !std::isfinite(prf) || std::fabs(c) < 1e-3) return {};
  const double span = prf * kSoundSpeedCmPerS / (c * 2.0 * f0);
  const int32_t b = std::clamp(baseLine, 0, kBaseLineLevels);
  HVelocityPair pair;
  pair.top = static_cast<float>((kBaseLineLevels - b) * span / kBaseLineLevels);
  pair.bottom = static_cast<float>(-b * span / kBaseLineLevels);
  // A negative angle correction turns the range over.
  if (pair.top < pair.bottom) std::swap(pair.top, pair.bottom);
  return pair;
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kBatch) {
    const auto* batch = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value);
    if (!batch) return;
    for (const HImgParaValue& v : *batch) {
      BeforeValue(v);
      m_paraRec.SetByParaId(v.paraId, v.value);
    }
    for (const HImgParaValue& v : *batch) {
      AfterValue(v.paraId);
      PublishParaValue(&v);
    }
    return;
  }
  // A whole record comes through the kind's own operation.
  if (value->paraId == HImgIds::kWholeRecord) return;
  BeforeValue(*value);
  m_paraRec.SetByParaId(value->paraId, value->value);
  AfterValue(value->paraId);
  PublishParaValue(value);
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::ReceiveFeParameter(const HFeParaRecord& record) {
  SetFeParaValues(*this, record);
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::SetDispParaValue(HImgParaValue* value) {
  if (!value) return;
  m_dispRec.SetByParaId(value->paraId, value->value);
  AfterValue(value->paraId);
  PublishParaValue(value);
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::StoreDispParaValue(HImgParaValue* value) {
  if (value) m_dispRec.SetByParaId(value->paraId, value->value);
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::ApplyParaRec(const ParaRec& record) {
  if (record.IsEqual(m_paraRec)) return;
  static_cast<typename ParaRec::FieldsType&>(m_paraRec) = record;
  AfterRecord();
}

template <class ParaRec, class DispRec>
void HTimeLineRecImg<ParaRec, DispRec>::ApplyDispParaRec(const DispRec& record) {
  static_cast<typename DispRec::FieldsType&>(m_dispRec) = record;
  AfterRecord();
}

template class HTimeLineRecImg<HMImgParaRec, HMDispParaRec>;
template class HTimeLineRecImg<HPwImgParaRec, HDopDispParaRec>;
template class HTimeLineRecImg<HCwImgParaRec, HDopDispParaRec>;

void HTimeLineImg::PublishParaValue(const HImgParaValue* value) {
  if (!value) return;
  SendMail(RoleTransmitter(), IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(value));
  HImg::PublishParaValue(value);
}

HMImg::HMImg(HObject* parent, int32_t id)
    : HTimeLineRecImg(parent, id, id == kSecondObjectId ? kSecondMRecord : kMRecord),
      m_timeMark(new HDTimeMark(this, HDTimeMark::kM)),
      m_grayMap(new HMGrayMap(this)),
      m_pseudoColor(new HMPseudoColor(this)),
      m_colourMode(new HBeMColorMode(this)) {
  m_proxy = std::make_unique<HMImgQueryProxy>(this);
  m_timeMark->ResetToDefault();
  m_grayMap->ResetToDefault();
  m_pseudoColor->ResetToDefault();
  ApplyGrayCurve();
  ApplyColour();
  MakeName();
}

HMImg::~HMImg() { m_proxy.reset(); }

void HMImg::OnMail(HMessage& record) {
  if (record.mailId == IMG_MAIL_QUERY_PROXY) {
    record.result = ProxyAnswer(record, kMKindValue, m_proxy.get());
    return;
  }
  if (m_timeMark->IsOwnMail(record.mailId)) {
    m_timeMark->OnMail(record);
    return;
  }
  if (m_grayMap->IsOwnMail(record.mailId)) {
    m_grayMap->OnMail(record);
    return;
  }
  if (IsMGrayCurveMail(record.mailId)) {
    EditGrayMap(record);
    return;
  }
  if (m_pseudoColor->Takes(record.mailId)) {
    m_pseudoColor->OnMail(record);
    return;
  }
  // The colour bar asks the trace for its colours and, to read its ends
  // the other way up, whether a kind's map is inverted.
  if (const int32_t kind = HColourMapKeys::InvertKind(record.mailId);
      kind >= 0 && (record.param & 0xFF) == ParaOp::kQuery) {
    record.result = m_dispRec.maps[kind].reverse;
    return;
  }
  if (record.mailId == IMG_MAIL_COLOUR_MAP && record.param == kLegendAsk) {
    record.result = reinterpret_cast<intptr_t>(LegendColours());
    return;
  }
  // The bars ask for the map in force: the flow's (parameter 1), or the
  // one the echo is drawn through.
  if (record.mailId == IMG_MAIL_CURRENT_MAP) {
    record.result = reinterpret_cast<intptr_t>(record.param == 1 ? LegendColours() : m_shownGray.data());
    return;
  }
  HTimeLineRecImg::OnMail(record);
}

void HMImg::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  HMessage mail(this, 0, query->mailId, query->param, query->data);
  query->result = 0;
  // A key's change reaches the views as one change set of its own.
  HChiefChangeScope batch;
  if (m_timeMark->IsOwnMail(query->mailId))
    m_timeMark->OnMail(mail);
  else if (m_grayMap->IsOwnMail(query->mailId))
    m_grayMap->OnMail(mail);
  else if (IsMGrayCurveMail(query->mailId))
    EditGrayMap(mail);
  else if (m_pseudoColor->Takes(query->mailId))
    m_pseudoColor->OnMail(mail);
  else if (!TakeFlowMapKey(mail))
    return;
  query->result = mail.result;
}

bool HMImg::TakeFlowMapKey(HMessage& mail) {
  const int32_t shownKind = m_paraRec.colorMode - 1;
  int32_t kind = HColourMapKeys::InvertKind(mail.mailId);
  if (kind >= 0) {
    if (!HColourMapKeys::Invert(mail, m_dispRec.maps[kind], kind)) return true;
  } else if (HColourMapKeys::IsMapMail(mail.mailId)) {
    kind = HColourMapKeys::StepMap(mail, m_dispRec.maps, shownKind, QueryExamKey(*this));
    if (kind < 0) return true;
  } else {
    return false;
  }
  const HColourMapKeys::Kind& of = HColourMapKeys::KindOf(kind);
  HImgParaValue changed{of.stateId, 0, reinterpret_cast<intptr_t>(&m_dispRec.maps[kind])};
  SetDispParaValue(&changed);
  if (kind == shownKind) ApplyColour();
  return true;
}

void HMImg::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  const int32_t id = value->paraId;
  if (const int32_t kind = HColourMapKeys::InvertKind(id); kind >= 0) {
    value->value = m_dispRec.maps[kind].reverse;
    return;
  }
  // The keys' own objects answer for their values; the records for the rest
  // (the sweep speed, the map's name ...).
  constexpr uint16_t kQueryOp = 9;
  HMessage mail(this, 0, id, kQueryOp, value->value);
  HObject* own = m_timeMark->IsOwnMail(id)      ? static_cast<HObject*>(m_timeMark)
                 : m_grayMap->IsOwnMail(id)     ? static_cast<HObject*>(m_grayMap)
                 : m_pseudoColor->Takes(id)     ? static_cast<HObject*>(m_pseudoColor)
                                                : nullptr;
  if (own) {
    own->OnMail(mail);
    value->value = mail.result;
    return;
  }
  intptr_t out = 0;
  if (m_paraRec.Query(id, out) || m_dispRec.Query(id, out)) value->value = out;
}

void HMImg::ApplyDispParaRec(const HMDispParaRec& record) {
  m_grayMap->TakePosition(record.graySelection);
  // A record that names no grey map (one saved before there was one) keeps
  // the map in use, so that the record and the key say what is shown.
  if (record.graySelection < 1) {
    HMDispParaRec named = record;
    named.SetByParaId(HMGrayMap::kTargetMailId, reinterpret_cast<intptr_t>(&m_grayMap->GetValue()));
    HTimeLineRecImg::ApplyDispParaRec(named);
  } else {
    HTimeLineRecImg::ApplyDispParaRec(record);
  }
  // The trace is tinted as stored, and the tint keys step on from there.
  m_pseudoColor->TakeStored({record.pseudoColorMap, record.pseudoColorOn != 0, 0, nullptr, 0, 0});
  m_timeMark->SetOn(record.timeMark != 0);
}

void HBeMColorMode::SetMode(int32_t mode, int32_t sn, const std::array<uint32_t, 256>* palette) {
  m_mode = mode;
  HDscParamFacade::GetInstance()->SetMColorMode(sn, mode, palette);
}

void HBeMColorMode::ApplyRange(const int32_t points[2], int32_t sn) {
  HDscParamFacade::GetInstance()->SetMColourPointRange(sn, points[0], points[1]);
}

void HBeMColorMode::ApplyPriority(int32_t priority, int32_t sn) {
  // The colour priority's levels 0 to 100 reach the echo's 7 bits.
  HDscParamFacade::GetInstance()->SetMColourPriority(sn, priority <= 0 ? 127 : std::min(127, priority * 127 / 100));
}

int32_t HMImg::EngineRecord() const {
  // Before the engine made the trace's record, the first or second of
  // its records stands for it.
  const int32_t sn = RecordSn();
  return sn >= 0 ? sn : GetObjectId() == kSecondObjectId ? 1 : 0;
}

std::array<uint32_t, 256> HMImg::FlowPalette(char* name) const {
  const int32_t mode = m_paraRec.colorMode, kind = mode - 1;
  std::array<uint32_t, 256> palette{};
  const HColorMapState state = kind >= 0 && kind < HColourMapKeys::kKinds ? m_dispRec.maps[kind] : HColorMapState{};
  HObject asker;
  HColourMapKeys::Palette(QueryExamKey(asker), kind, state, mode == 2 || mode == 4, palette, name);
  return palette;
}

void HMImg::ApplyColour() {
  const int32_t sn = EngineRecord();
  HBeMColorMode::ApplyRange(m_paraRec.cPointRange, sn);
  HBeMColorMode::ApplyPriority(m_paraRec.cPriority, sn);
  // The keys show the name of the map the trace is drawn through.
  char name[HColourFlowMaps::kNameBytes] = {};
  static_assert(sizeof name == sizeof m_dispRec.mapName);
  const std::array<uint32_t, 256> palette = FlowPalette(name);
  std::memcpy(m_dispRec.mapName, name, sizeof name);
  if (name[0]) HColourMapKeys::UpdateMapFunctionItems(*this, m_paraRec.colorMode - 1, name);
  m_colourMode->SetMode(m_paraRec.colorMode, sn, &palette);
}

// The trace's flow is fired at the front end's colour pulse rate, its span
// parted in the middle as the trace shows it.
void HMImg::RecalcColourVelocity() {
  if (!ColourBarEnds(m_paraRec.colorMode, HFeParamFacade::GetColourPrfHz(), HFeParamFacade::GetColourTxFreqHz(),
                     kColourBaseLineCentre, m_colourVelocity))
    return;
  HImgParaValue value{COLOUR_SCALE_MAIL_CHANGED, 0, reinterpret_cast<intptr_t>(m_colourVelocity.data())};
  SetDispParaValue(&value);
}

// The record gives the trace's pulse rate by two words (rate = first x 2048
// / second), which the colour values show. Where the front end sends none,
// the image keeps the rate the flow is fired at in them, so that a stored
// trace shows the rate it was scanned at.
void HMImg::KeepColourPrf() {
  constexpr int32_t kPrfWord = 2014, kPrfDivisor = 2015, kDivisor = 2048;
  if (m_paraRec.colorMode == 0 || (m_paraRec.value2015 != 0 && !m_ownPrfWords)) return;
  const auto hz = static_cast<intptr_t>(std::lround(HFeParamFacade::GetColourPrfHz()));
  if (m_ownPrfWords && m_paraRec.value2014 == hz && m_paraRec.value2015 == kDivisor) return;
  m_ownPrfWords = true;
  HImgParaValue divisor{kPrfDivisor, 0, kDivisor};
  SetParaValue(&divisor);
  HImgParaValue word{kPrfWord, 0, hz};
  SetParaValue(&word);
}

// The trace shows the flow through the palette as it is, about the middle:
// the colour-M keys move no base line of the trace.
const uint32_t* HMImg::LegendColours() {
  const int32_t mode = m_paraRec.colorMode, kind = mode - 1;
  if (kind < 0 || kind >= HColourMapKeys::kKinds) return nullptr;
  const bool power = mode == 2 || mode == 4;
  m_legendColours = ColourLegend(FlowPalette(nullptr), power, kColourBaseLineCentre, !power && m_dispRec.maps[kind].reverse);
  return m_legendColours.data();
}

// The display record keeps the colour kind the trace is shown in, which the
// view's colour values and caption follow.
void HMImg::ShowColourKind() {
  constexpr int32_t kColourKindShown = 2385;
  if (m_dispRec.colorModeValue == m_paraRec.colorMode) return;
  HImgParaValue value{kColourKindShown, 0, m_paraRec.colorMode};
  SetDispParaValue(&value);
}

void HMImg::BeforeValue(const HImgParaValue& value) {
  if (value.paraId != COLOUR_FREQUENCY_MAIL_SHOWN) return;
  // The record's text holds at most eight characters and its NUL.
  std::snprintf(m_paraRec.cFreqText, sizeof m_paraRec.cFreqText, "%s",
                HFeParamFacade::CFreqText(static_cast<int32_t>(value.value)));
}

void HMImg::AfterValue(int32_t paraId) {
  constexpr int32_t kDepthLevel = 1900, kScanZoom = 1989, kColourPoints = 1954, kColourPriority = 1931,
                    kColourMMode = 2012, kColourResumed = 1968, kColourSuspended = 1969, kColourScale = 1945,
                    kColourMScale = 2013;
  if (paraId == kDepthLevel) m_paraRec.depthValue = DepthOfLevel(*this, m_paraRec.depthLevel, m_paraRec.depthValue);
  switch (paraId) {
    case kDepthLevel:
    case kScanZoom: HBeMColorMode::ApplyRange(m_paraRec.cPointRange, EngineRecord()); break;
    case kColourPoints:
      if (!m_colourSuspended) HBeMColorMode::ApplyRange(m_paraRec.cPointRange, EngineRecord());
      break;
    case kColourPriority: HBeMColorMode::ApplyPriority(m_paraRec.cPriority, EngineRecord()); break;
    case kColourMMode:
      ApplyColour();
      RecalcColourVelocity();
      KeepColourPrf();
      ShowColourKind();
      break;
    // The M holder hears the colour-M scale, whose pulse rate the trace's
    // flow is fired at; the colour scale reaches it only in a whole record.
    case kColourScale:
    case kColourMScale:
      RecalcColourVelocity();
      KeepColourPrf();
      break;
    case kColourResumed:
      m_colourSuspended = false;
      HBeMColorMode::ApplyRange(m_paraRec.cPointRange, EngineRecord());
      break;
    case kColourSuspended: m_colourSuspended = true; break;
    default: break;
  }
  if (paraId == B_FOCUS_MAIL_CHANGED) {
    // The M line is focused at the first of the B zones.
    int32_t depths[4] = {};
    FocusZoneDepths(*this, 1 << m_paraRec.bFocusIndex, depths);
    std::memcpy(&m_paraRec.focusPosition, &depths[0], sizeof m_paraRec.focusPosition);
  }
  if (paraId == HMGrayMap::kTargetMailId || paraId == HMPseudoColor::kIndexTarget ||
      paraId == HMPseudoColor::kSwitchTarget)
    ShowGrayCurve();
}

void HMImg::ShowGrayCurve() {
  ApplyGrayCurve();
  if (IsActive() && !IsLive()) Strips().RedrawMStrip();
}

void HMImg::EditGrayMap(HMessage& mail) {
  HMDispParaFields& d = m_dispRec;
  HImgParaValue changed{};
  // The trace's maps are no block of the blocks' list: a map it stores
  // reaches them all, and its own maps as any other trace's.
  HPostProcess::EditShownMap(kMGrayCurveMails, mail, d.grayCurve, d.grayFirst, d.graySecond, changed, nullptr);
  if (changed.paraId == 0) return;
  m_grayMap->TakeEdit(d.grayCurve, d.grayFirst, d.graySecond);
  ShowGrayCurve();
  PublishParaValue(&changed);
}

void HMImg::ApplyGrayCurve() {
  // A record that never chose a map (position 0) shows the samples as
  // they are. The map's remap and reject as B's are; records written
  // before the trace took them hold 255 for the reject, which is none.
  uint8_t curve[256];
  int32_t remap = 0, reject = 0;
  if (m_dispRec.graySelection >= 1) {
    std::copy_n(m_dispRec.grayCurve, 256, curve);
    remap = m_dispRec.grayFirst;
    reject = m_dispRec.graySecond;
    if (reject < 0 || reject >= HGrayMapCompute::kRejectLevels) reject = 0;
  } else {
    HMGrayMap::BuildCurve(HMGrayMap::kDefaultPosition, curve);
  }
  m_shownGray = m_pseudoColor->DisplayPalette(curve, remap, reject, m_dispRec.pseudoColorOn != 0);
  HDscParamFacade::GetInstance()->SetMColorMap(EngineRecord(), m_shownGray.data());
}

void HMImg::ResetImage() {
  m_paraRec.Reset();
  HImg::ResetImage();
  // A new exam mode or preset names other stored maps for the positions
  // and its own map, tint and time marks, as it does for B's: the trace
  // takes them afresh.
  m_timeMark->ResetToDefault();
  m_grayMap->ResetToDefault();
  m_pseudoColor->ResetToDefault();
  ApplyGrayCurve();
  // The colour kinds' maps start where the preset puts them, as B's do.
  HColourMapKeys::ResetToPreset(*this, m_dispRec.maps, [this](HImgParaValue& state) { SetDispParaValue(&state); });
  if (m_paraRec.colorMode > 0) ApplyColour();
}

void HMImg::ReceiveFeParameter(const HFeParaRecord& record) {
  // The list's address is the transmitter's and lasts only for this call:
  // it is applied, never kept or published as a value.
  if (record.mailId != PostParaMail::kBlocks) {
    HTimeLineRecImg::ReceiveFeParameter(record);
    return;
  }
  if (record.data != 0)
    m_postSnap.ApplyChangesM(EngineRecord(), *reinterpret_cast<const HPostParaChangeList*>(record.data));
}

void HMImg::TakePostParaSnap(const HPostParaSnapM& snapshot) {
  m_postSnap = snapshot;
  m_postSnap.ApplySnapshotM(EngineRecord(), false);
}

HPwImg::HPwImg(HObject* parent, int32_t id)
    : HSpectralImg(parent, id, kPwRecord),
      m_tdiMode(new HBePwTDIMode(this)),
      m_angle(new HDAngle(this, kCwImage)),
      m_timeMark(new HDTimeMark(this)) {
  m_proxy = std::make_unique<HPwImgQueryProxy>(this);
  m_dispRec.baseline = m_dispRec.tdiBaseline = kStartBaseLine;
  ResetBackEnd();
  SubscribeMail(kPrfMail, kPrfHolder);
  MakeName();
}

void HPwImg::ApplyDispParaRec(const HDopDispParaRec& record) {
  HTimeLineRecImg::ApplyDispParaRec(record);
  // Both modes' maps first: the values' application then draws the
  // spectrum through the map of the stored mode.
  m_tdiMode->GetColorMap(HBePwTDIMode::kOrdinary)
      ->TakeStored({record.pseudoColorMap, record.pseudoColorOn != 0, record.graySelection, record.grayCurve,
                    record.grayFirst, record.graySecond});
  m_tdiMode->GetColorMap(HBePwTDIMode::kTissue)
      ->TakeStored({record.tdiPseudoColorMap, record.tdiFlag != 0, record.tdiGraySelection, record.tdiGrayCurve,
                    record.tdiGrayFirst, record.tdiGraySecond});
  m_tdiMode->LoadFromRecord([&](int32_t mailId, intptr_t& value) { return record.Query(mailId, value); });
  m_timeMark->SetOn(record.timeMark != 0);
  m_angle->SetValue(record.angle);
}

void HPwImg::ResetBackEnd() {
  m_tdiMode->ResetToDefault();
  m_angle->ResetToDefault();
  m_timeMark->ResetToDefault();
}

bool HPwImg::RouteToParameter(HMessage& mail) {
  if (HBePwTDIMode::IsOwnMail(mail.mailId)) {
    m_tdiMode->OnMail(mail);
  } else if (mail.mailId == HDAngle::kMailId || mail.mailId == HDAngle::kQuickMail) {
    m_angle->OnMail(mail);
  } else if (mail.mailId == HDTimeMark::kMailId) {
    m_timeMark->OnMail(mail);
  } else {
    return false;
  }
  return true;
}

HPwImg::~HPwImg() {
  UnsubscribeMail(kPrfMail, kPrfHolder);
  m_proxy.reset();
}

void HPwImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case IMG_MAIL_QUERY_PROXY:
      record.result = ProxyAnswer(record, kPwKindValue, m_proxy.get());
      return;
    case HDAngle::kQuickMail:
      m_angle->OnMail(record);
      return;
    case kPrfMail: {
      // The front end announces each PRF it sets (only that sender is
      // subscribed to).
      HImgParaValue value{kPrfMail, 0, record.data};
      SetParaValue(&value);
      return;
    }
    default:
      break;
  }
  HTimeLineRecImg::OnMail(record);
}

void HPwImg::ResetImage() {
  m_paraRec.Reset();
  ResetBackEnd();
  RecalcVelocity();
  ApplySweepTime();
  HImg::ResetImage();
}

void HPwImg::BeforeValue(const HImgParaValue& value) {
  // A steer that changes side (or leaves or reaches 0) turns the angle.
  if (value.paraId == kPwSteer && static_cast<int64_t>(m_paraRec.steer) * value.value < 1)
    AlignAngleToSteer(static_cast<int32_t>(value.value));
}

void HPwImg::AlignAngleToSteer(int32_t steer) {
  const int32_t angle = m_dispRec.angle;
  if ((steer < 0 && angle < 0) || (steer > 0 && angle > 0)) m_angle->SetValue(-angle);
}

void HPwImg::AfterRecord() {
  ApplySweepTime();
  SyncTdiMode();
  RecalcVelocity();
}

// The front end's tissue switch picks the display set; it offers tissue
// Zivudid only where the probe has it, so its value is taken as it comes.
void HPwImg::SyncTdiMode() { m_tdiMode->SetTdiMode(m_paraRec.mode, true); }

void HPwImg::AfterValue(int32_t paraId) {
  if (paraId == kSweepSpeed) ApplySweepTime();
  if (paraId == kPwProbeFrq) TakeFreqText(m_paraRec);
  if (paraId == kTissueSwitch) SyncTdiMode();
  // A base line set from outside its parameter (its inversion, a restored
  // record) reaches the engine here too; the tissue one only in tissue mode.
  const bool tissue = m_dispRec.tdiMode == 1;
  if ((paraId == kBaseLine && !tissue) || (paraId == kTdiBaseLine && tissue))
    HDscParamFacade::GetInstance()->SetPwBaseline(tissue ? m_dispRec.tdiBaseline : m_dispRec.baseline);
  switch (paraId) {
    case kPwPrf:
    case kPwProbeFrq:
    case kAngle:
    case kBaseLine:
    case kTdiBaseLine:
    case kTdiMode:
      RecalcVelocity();
      break;
    default:
      break;
  }
  // The wall filter's frequency follows the PRF and the filter.
  if (paraId == kPwPrf || paraId == kPwFilter) {
    HImgParaValue notice{kWallFilterNotice, 0, 0};
    PublishParaValue(&notice);
  }
}

bool UpdateVelocityRange(HDopDispParaRec& disp, float prf, float txFreqHz, int32_t baseLine) {
  const HVelocityPair pair = PwVelocityRange(prf, txFreqHz, disp.angle, baseLine);
  if (pair.bottom == disp.velocity[0] && pair.top == disp.velocity[1]) return false;
  disp.velocity[0] = pair.bottom;
  disp.velocity[1] = pair.top;
  return true;
}

template <class ParaRec>
void HSpectralImg<ParaRec>::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  HMessage mail(this, 0, query->mailId, query->param, query->data);
  query->result = RouteToParameter(mail) ? mail.result : 0;
}

template <class ParaRec>
void HSpectralImg<ParaRec>::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  constexpr uint16_t kQueryOp = 9;
  HMessage mail(this, 0, value->paraId, static_cast<uint16_t>((value->subCode & 0xFF) << 8 | kQueryOp), value->value);
  if (RouteToParameter(mail)) value->value = mail.result;
}

template <class ParaRec>
void HSpectralImg<ParaRec>::ApplySweepTime() {
  ParaRec& rec = this->m_paraRec;
  rec.sweepSpeed = std::clamp(rec.sweepSpeed, 1, 6);
  HDscParamFacade& facade = *HDscParamFacade::GetInstance();
  if (this->GetImgType() == kPwKindValue)
    facade.SetPwSweepTime(0, rec.SweepTime());
  else
    facade.SetCwSweepTime(0, rec.SweepTime());
}

template <class ParaRec>
void HSpectralImg<ParaRec>::RecalcVelocity(int32_t baseLine) {
  HDopDispParaRec& disp = this->m_dispRec;
  if (!UpdateVelocityRange(disp, static_cast<float>(this->m_paraRec.prf), this->m_paraRec.txFreq, baseLine)) return;
  HImgParaValue value{kVelocityPair, 0, reinterpret_cast<intptr_t>(disp.velocity)};
  this->PublishParaValue(&value);
}

template class HSpectralImg<HPwImgParaRec>;
template class HSpectralImg<HCwImgParaRec>;

void HPwImg::RecalcVelocity() {
  HSpectralImg::RecalcVelocity(m_dispRec.tdiMode == 1 ? m_dispRec.tdiBaseline : m_dispRec.baseline);
}

// ---------------------------------------------------------------- CW

namespace {
constexpr int32_t kCwKindValue = 3;
constexpr int32_t kCwPrf = 1983, kCwProbeFrq = 1978, kCwFilter = 1986, kGain = 2438;
}  // namespace

HCwImg::HCwImg(HObject* parent, int32_t id)
    : HSpectralImg(parent, id, kCwRecord),
      m_angle(new HDAngle(this, HPwImg::kObjectId)),
      m_timeMark(new HDTimeMark(this)),
      m_colorMap(new HDPseudoColor(this, HDPseudoColor::kCw, kCwKindValue)) {
  for (int32_t p = 0; p < HBePwTDIMode::PAIRS; ++p) m_values[p] = new HDSpecValue(this, p);
  m_proxy = std::make_unique<HCwImgQueryProxy>(this);
  m_dispRec.baseline = kStartBaseLine;
  ResetBackEnd();
  MakeName();
}

HCwImg::~HCwImg() { m_proxy.reset(); }

void HCwImg::ApplyDispParaRec(const HDopDispParaRec& record) {
  for (HDSpecValue* v : m_values) {
    intptr_t stored = 0;
    if (record.Query(v->MailId(), stored)) v->TakeStored(static_cast<int32_t>(stored));
  }
  m_timeMark->SetOn(record.timeMark != 0);
  m_angle->SetValue(record.angle);
  m_colorMap->TakeStored({record.pseudoColorMap, record.pseudoColorOn != 0, record.graySelection, record.grayCurve,
                          record.grayFirst, record.graySecond});
}

void HCwImg::ResetBackEnd() {
  for (HDSpecValue* v : m_values) v->ResetToDefault();
  m_angle->ResetToDefault();
  m_timeMark->ResetToDefault();
  m_colorMap->ResetToDefault();
}

bool HCwImg::RouteToParameter(HMessage& mail) {
  for (HDSpecValue* v : m_values)
    if (v->IsOwnMail(mail.mailId)) {
      v->OnMail(mail);
      return true;
    }
  if (mail.mailId == HDAngle::kMailId || mail.mailId == HDAngle::kQuickMail) {
    m_angle->OnMail(mail);
  } else if (mail.mailId == HDTimeMark::kMailId) {
    m_timeMark->OnMail(mail);
  } else if (m_colorMap->IsOwnMail(mail.mailId) || mail.mailId == HDPseudoColor::kCurrentMapMail) {
    m_colorMap->OnMail(mail);
  } else {
    return false;
  }
  return true;
}

void HCwImg::OnMail(HMessage& record) {
  if (record.mailId == IMG_MAIL_QUERY_PROXY) {
    record.result = ProxyAnswer(record, kCwKindValue, m_proxy.get());
    return;
  }
  if (record.mailId == HDAngle::kQuickMail || m_colorMap->IsOwnMail(record.mailId) ||
      record.mailId == HDPseudoColor::kCurrentMapMail) {
    RouteToParameter(record);
    return;
  }
  HTimeLineRecImg::OnMail(record);
}

void HCwImg::ResetImage() {
  m_paraRec.Reset();
  ResetBackEnd();
  RecalcVelocity(m_dispRec.baseline);
  ApplySweepTime();
  HImg::ResetImage();
}

void HCwImg::AfterRecord() {
  ApplySweepTime();
  RecalcVelocity(m_dispRec.baseline);
}

void HCwImg::AfterValue(int32_t paraId) {
  if (paraId == kSweepSpeed) ApplySweepTime();
  if (paraId == kCwProbeFrq) TakeFreqText(m_paraRec);
  switch (paraId) {
    case kCwPrf:
    case kCwProbeFrq:
    case kAngle:
    case kBaseLine:
      RecalcVelocity(m_dispRec.baseline);
      break;
    case kGain:
      // A new gain takes the sound's volume again while the sound is on.
      if (m_values[HBePwTDIMode::AUDIO_SWITCH]->GetValue() != 0) m_values[HBePwTDIMode::AUDIO_VOLUME]->Apply();
      break;
    default:
      break;
  }
  if (paraId == kCwPrf || paraId == kCwFilter) {
    HImgParaValue notice{kWallFilterNotice, 0, 0};
    PublishParaValue(&notice);
  }
}


float MMarkLine(const HImg* image) {
  const auto* m = dynamic_cast<const HMImg*>(image);
  return m ? m->GetParaRec().scanLineDepth : 0;
}

HPwMarkValues PwMarkValues(const HImg* image) {
  const auto* pw = dynamic_cast<const HPwImg*>(image);
  if (!pw) return {};
  const HPwImgParaRec& r = pw->GetParaRec();
  return {r.scanLine, r.gatePosition, r.gateSize, pw->GetDispParaRec().angle};
}

HCwMarkValues CwMarkValues(const HImg* image) {
  const auto* cw = dynamic_cast<const HCwImg*>(image);
  if (!cw) return {};
  const HCwImgParaRec& r = cw->GetParaRec();
  return {r.scanLine, r.gatePosition, cw->GetDispParaRec().angle};
}
