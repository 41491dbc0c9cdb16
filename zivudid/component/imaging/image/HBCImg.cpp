#include "zivudid/component/imaging/image/HBCImg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/application/UltraSys/Para/HParaField.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HPostUnAdjustableParaTransmitter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/image/HColourVelocityScale.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImgBiopsyParams.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HBeGeomTransPara.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"

namespace {

HDscParamFacade& Facade() { return *HDscParamFacade::GetInstance(); }

int16_t Low16(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
int16_t High16(intptr_t v) { return static_cast<int16_t>((static_cast<uint32_t>(v) >> 16) & 0xFFFF); }

// Parameter ids the engine path reads.
enum : int32_t {
  ID_DEPTH = 1900,
  ID_TRAPEZIA = 1901,
  ID_TSI = 1902,
  ID_B_LINE_RANGE = 1913,
  ID_B_DENSITY = 1914,
  ID_C_DENSITY = 1919,
  ID_C_LINE_RANGE = 1921,
  ID_COLOUR_MAP_A = 1922,
  ID_C_STEER = 1924,
  ID_COLOUR_MAP_B = 1927,
  ID_C_PRIORITY = 1931,
  ID_C_POWER_DYNAMIC = 1953,
  ID_B_STEER = 1940,
  ID_C_SCALE = 1945,
  ID_C_PROBE_FRQ = 1946,
  ID_C_VELOCITY = 2291,
  ID_C_POINT_RANGE = 1954,
  ID_ACOUSTIC_POWER = 1955,
  ID_C_PRIORITY_ENCODE = 1964,
  ID_B_POINT_RANGE = 1967,
  ID_COLOUR_LAYER_ON = 1968,
  ID_COLOUR_LAYER_OFF = 1969,
  ID_SCAN_ZOOM = 1989,
  ID_BLOOD_STATUS = 1998,
  ID_B_WINDOW = 2001,
  ID_B_PROBE_FRQ = 1951,
  ID_B_FOCUS = 1894,
  ID_C_WINDOW = 2002,
  ID_COLOUR_MODE = 2011,
  ID_BRACKET_IN_FORCE = 2039,
  ID_BRACKET = 2041,
  ID_GUIDE_SWITCH = 2044,
  ID_REFRESH = 2058,
  ID_POST_PARAMS = PostParaMail::kBlocks,
  ID_GEOM_SECOND = 2250,
  ID_GRAY_MAP_SET = HPostProcess::kSetTarget,
  ID_TINT_INDEX = HBPseudoColor::kIndexTarget,
  ID_TINT_SWITCH = HBPseudoColor::kSwitchTarget,
  ID_GEOM_FLAG_A = 2261,
  ID_GEOM_FLAG_B = 2262,
  ID_GEOM_LAST = 2263,
  ID_GEOMETRY = 2337,
  ID_DISP_A = CONTRAST_DUAL_LIVE_CHANGED,
  ID_DISP_B = CONTRAST_SIDE_CHANGED,
  // With parameter 2: the colour legend's 256 colours, as a colour bar asks.
  COLOUR_MAP_ASK = 2,
  MAIL_FREQ_QUERY = HBProbeFrq::kMailId,
  MAIL_SET_CINE_INDEX = IMG_MAIL_SET_CINE_INDEX,
  NOTE_GEOM_A = 4005,
  NOTE_GEOM_B = 4006,
  NOTE_GEOM_C = 4007,
  NOTE_RECT_HEIGHT = 4008,
  NOTE_RECT_WIDTH = 4009,
  NOTE_PARA_REC = 4013,
  NOTE_DISP_REC = 4014,
  NOTE_GUIDE_FLAG = 4062,
  PROXY_ANY_KIND = 10,
};

// The colour modes that show how much flow there is, not which way it goes:
// power and tissue power.
bool IsPowerKind(int32_t mode) { return mode == 2 || mode == 4; }

}  // namespace

// --- image ---

HBCImg::HBCImg(HObject* parent, int32_t id) : HBCImg(parent, id, SharedArea{-1}) {}

HBCImg::HBCImg(HObject* parent, int32_t id, SharedArea area)
    : HImg(parent, id),
      m_sharesArea(area.index >= 0),
      m_mapTables([this](int32_t index, const uint8_t* table) { ShowHandedMap(index, table); }) {
  SetImgIndex(m_sharesArea ? area.index : Facade().AllocBImgIndex());
  m_queryProxy = std::make_unique<HBCImgQueryProxy>(this);
  m_puncturePilot = new HPuncturePilot(this);
  m_punctureShelf = new HBePunctureShelfParam(this);
  m_geomTrans = new HBeGeomTransPara(this);
  m_geomTrans->SetArea(GetImgIndex());
  m_pseudoColor = new HBPseudoColor(this);
  m_pseudoColor->ResetToDefault();
  // The area may still hold the palette of an image before this one; a
  // shared area shows its owner's until this image takes its records.
  if (!m_sharesArea) ApplyGrayPalette();
  SubscribeMail(COLOUR_B_DISPLAY_CHANGED, COLOUR_B_DISPLAY_ID);
}

HBCImg::~HBCImg() {
  m_queryProxy.reset();
  if (!m_sharesArea) Facade().ReleaseBImgIndex(GetImgIndex());
}

void HBCImg::RetakeArea() {
  PushParaRec();
  ApplyDispParaRec(HBCDispParaRec(m_dispRec));
  ApplyImageRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
  Facade().SetDisplayScale(GetImgIndex(), m_displayScale);
  m_geomTrans->Update();
  ApplyActive(IsActive());
}

void HBCImg::TakeTransformOf(const HBCImg& other) {
  m_geomTrans->SetTransform(other.m_geomTrans->GetRecord());
  m_geomTrans->Update();
}

// Straight needs no probe, which a stored image's may not be.
int32_t HBCImg::BSteerDegrees(int32_t code, int32_t probeId) {
  return code == 0 ? 0 : HFeParamFacade::GetBSteerAngle(code, probeId);
}
int32_t HBCImg::ColourSteerDegrees(int32_t code, int32_t probeId) {
  return code == 0 ? 0 : HFeParamFacade::GetCSteerAngle(code, probeId);
}

void HBCImg::OnMail(HMessage& record) {
  // The legend asks the image itself whether a colour kind's map is
  // inverted, to read its ends the other way up.
  if (const int32_t kind = HColourMapKeys::InvertKind(record.mailId);
      kind >= 0 && (record.param & 0xFF) == ParaOp::kQuery) {
    record.result = m_dispRec.maps[kind].reverse;
    return;
  }
  switch (record.mailId) {
    case COLOUR_B_DISPLAY_CHANGED:
      Facade().SetGreyUnderColour(GetImgIndex(), record.data != 0);
      return;
    case IMG_MAIL_QUERY_PROXY:
      record.result = (record.param == 0 || record.param == PROXY_ANY_KIND)
                          ? reinterpret_cast<intptr_t>(static_cast<HImgQueryProxy*>(m_queryProxy.get()))
                          : 0;
      return;
    case DEPTH_MAIL_LEVEL:
    case GAIN_MAIL_LEVEL:
    case MAIL_FREQ_QUERY:
      if ((record.param & 0xFF) == 9) {
        HImgParaValue value{record.mailId, 0, 0};
        GetParaValue(&value);
        record.result = value.value;
      }
      return;
    case IMG_MAIL_GRAY_MAP:
      record.result = reinterpret_cast<intptr_t>(GrayColours());
      return;
    case IMG_MAIL_COLOUR_MAP:
      if (record.param == COLOUR_MAP_ASK) {
        record.result = reinterpret_cast<intptr_t>(LegendColours());
        return;
      }
      HImg::OnMail(record);
      return;
    default:
      HImg::OnMail(record);
  }
}

namespace {
// The engine draws an image's picture through its area's palettes; a copy
// taken under the engine's lock keeps the answer stable while the engine
// thread goes on.
template <class Take>
const uint32_t* CopyOfArea(int32_t index, std::array<uint32_t, 256>& out, Take take) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  HBeImgParamLock lock(engine);
  const HBeImgRecord* record = engine->GetRecord(index);
  if (!record) return nullptr;
  out = take(*record);
  return out.data();
}
}  // namespace

const uint32_t* HBCImg::GrayColours() {
  return CopyOfArea(GetImgIndex(), m_grayColours, [](const HBeImgRecord& r) { return r.grayPalette; });
}

const uint32_t* HBCImg::LegendColours() {
  return CopyOfArea(GetImgIndex(), m_legendColours,
                    [](const HBeImgRecord& r) { return ColourLegend(r.colourPalette, r.powerDisplay, r.colourBaseLine, r.colourInverted);
                    });
}

void HBCImg::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case NOTE_GEOM_A:
    case NOTE_GEOM_B:
    case NOTE_GEOM_C:
      record.result = record.mailId == NOTE_GEOM_C ? m_dispRec.transformSixth : m_dispRec.transformFlags[record.mailId - NOTE_GEOM_A];
      return;
    case NOTE_RECT_HEIGHT:
      record.result = GetRectHeight();
      return;
    case NOTE_RECT_WIDTH:
      record.result = GetRectWidth();
      return;
    case IMG_NOTIFY_QUERY_PROXY:
      record.result = record.param == 0 ? reinterpret_cast<intptr_t>(static_cast<HImgQueryProxy*>(m_queryProxy.get())) : 0;
      return;
    case NOTE_PARA_REC:
      record.result = record.param == 0 ? reinterpret_cast<intptr_t>(&m_paraRec) : 0;
      return;
    case NOTE_DISP_REC:
      record.result = record.param == 0 ? reinterpret_cast<intptr_t>(&m_dispRec) : 0;
      return;
    case NOTE_GUIDE_FLAG:
      record.result = m_paraRec.flag2044 != 0 ? 1 : 0;
      return;
    default:
      HImg::OnChildNotify(record);
  }
}

void HBCImg::ResetImage() {
  HBCImgParaRec defaults;
  ApplyParaRec(&defaults);
  HImg::ResetImage();
  m_pseudoColor->ResetToDefault();
  m_geomTrans->ResetToDefault();
  ResetColourMaps();
  ApplyAll();
}

void HBCImg::ResetColourMaps() {
  HColourMapKeys::ResetToPreset(*this, m_dispRec.maps, [this](HImgParaValue& state) { SetDispParaValue(&state); });
  if (m_paraRec.colorMode > 0) ShowColourKind(m_paraRec.colorMode);
}

void HBCImg::ApplyAll() {
  Facade().ApplyPostParams(GetImgIndex(), 0, 0);
  m_postSnap.ApplySnapshotB(GetImgIndex(), true);
  m_puncturePilot->ApplyAll();
  m_punctureShelf->ApplyAll();
  ApplyGrayPalette();
  SetCineIndex(0);
}

void HBCImg::ClearDisplay() {
  if (IsActive()) Facade().ClearImageArea(GetImgIndex());
}

void HBCImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  Facade().SetBImageRect(GetImgIndex(), x, y, width, height);
}

void HBCImg::ApplyActive(bool active) { Facade().SetBImageActive(GetImgIndex(), active); }

void HBCImg::SetCinePartition(HImgCinePartition* partition) {
  HImg::SetCinePartition(partition);
  Facade().SetCineMemory(GetImgIndex(), partition ? partition->GetMemoryNumber() : -1, 0);
}

void HBCImg::SetCineIndex(int32_t index) {
  HImg::SetCineIndex(index);
  Facade().SetCineIndex(GetImgIndex(), index);
}

void HBCImg::SetCurrent(bool current) {
  HImg::SetCurrent(current);
  if (!current) return;
  const int32_t sn = HBaseImgParam::GetBcSn(GetImgIndex());
  if (sn >= 0) HBaseImgParam::GetInstance()->SetCurBcSn(sn);
}

void HBCImg::Freeze() {
  // Without the rate the cine's frames have no period and never play; an
  // image that knows no rate leaves the partition's as it is.
  if (HImgCinePartition* partition = GetCineObject(); partition && IsLive() && m_paraRec.frameRate > 0)
    partition->SetFrameRate(m_paraRec.frameRate);
  HImg::Freeze();
  Facade().NotifyFrozen(GetImgIndex());
}

void HBCImg::Unfreeze() {
  HImg::Unfreeze();
  if (HImgCinePartition* partition = GetCineObject()) Facade().SetLiveCineMemory(partition->GetMemoryNumber());
  Facade().NotifyLive(GetImgIndex());
}

void HBCImg::ApplyChildParameters() {
  m_puncturePilot->Refresh();
  m_punctureShelf->Refresh();
}

void HBCImg::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kBatch) {
    auto* batch = reinterpret_cast<std::vector<HImgParaValue>*>(value->value);
    if (!batch) return;
    for (const HImgParaValue& v : *batch) m_paraRec.SetByParaId(v.paraId, v.value);
    // The colour mode decides how every colour value is applied, and the
    // colour maps are refreshed once, not per value.
    bool mapChanged = false;
    for (const HImgParaValue& v : *batch) {
      if (v.paraId == ID_COLOUR_MODE) ApplyParaValue(v);
      mapChanged = mapChanged || v.paraId == ID_COLOUR_MAP_A || v.paraId == ID_COLOUR_MAP_B || v.paraId == ID_C_PROBE_FRQ;
    }
    if (mapChanged) ApplyParaValue(HImgParaValue{ID_COLOUR_MAP_A, 0, 0});
    m_collecting = 1;
    for (const HImgParaValue& v : *batch) ApplyParaValue(v);
    m_collecting = 0;
    for (const HImgParaValue& v : *batch) PublishParaValue(&v);
    std::vector<HImgParaValue> pending;
    pending.swap(m_pendingValues);
    for (const HImgParaValue& v : pending) PublishParaValue(&v);
    return;
  }
  if (value->paraId != HImgIds::kWholeRecord) m_paraRec.SetByParaId(value->paraId, value->value);
  switch (value->paraId) {
    case ID_POST_PARAMS:
      ApplyPostChanges(value->value);
      return;
    case HImgIds::kWholeRecord:
      ApplyParaRec(reinterpret_cast<const HBCImgParaRec*>(value->value));
      break;
    default:
      ApplyParaValue(*value);
  }
  PublishParaValue(value);
}

void HBCImg::ApplyPostChanges(intptr_t list) {
  // The transmitter's list of the changes made while one parameter change
  // ran.
  Facade().ApplyPostParams(GetImgIndex(), 0, list);
  if (list != 0) m_postSnap.ApplyChangesB(GetImgIndex(), *reinterpret_cast<const HPostParaChangeList*>(list));
}

void HBCImg::TakePostParaSnap(const HPostParaSnapB& snapshot) {
  m_postSnap = snapshot;
  m_postSnap.ApplySnapshotB(GetImgIndex(), false);
}

// The record names the probe its image was scanned with: the probe's label
// from its data, which the screen and a stored image show.
void HBCImg::TakeProbeName() {
  const std::string name = HFeParamFacade::GetProbeLabel(m_paraRec.probeId);
  std::snprintf(m_paraRec.probeName, sizeof m_paraRec.probeName, "%s", name.c_str());
}

void HBCImg::StoreFrontEndValue(const HImgParaValue& value) {
  m_paraRec.SetByParaId(value.paraId, value.value);
  switch (value.paraId) {
    case IMG_MAIL_PROBE_CHANGED:
      TakeProbeName();
      break;
    case ID_DEPTH: {
      m_paraRec.depthValue = DepthOfLevel(*this, m_paraRec.depthLevel, m_paraRec.depthValue);
      break;
    }
    case ID_B_FOCUS:
      FocusZoneDepths(*this, m_paraRec.bFocusMask, m_paraRec.focusPositions);
      break;
    case ID_B_PROBE_FRQ: {
      char* text = m_paraRec.bFreqText;
      std::snprintf(text, sizeof m_paraRec.bFreqText, "%s", HFeParamFacade::BFreqText(m_paraRec.bFreqIndex));
      break;
    }
    case COLOUR_FREQUENCY_MAIL_SHOWN:
      // The record's text holds at most eight characters and its NUL.
      std::snprintf(m_paraRec.cFreqText, sizeof m_paraRec.cFreqText, "%s",
                    HFeParamFacade::CFreqText(static_cast<int32_t>(value.value)));
      break;
    default:
      break;
  }
}

void HBCImg::ReceiveFeParameter(const HFeParaRecord& record) {
  // A change list is applied, not kept as a value: its address is the
  // transmitter's and lasts only for this call.
  if (record.mailId == ID_POST_PARAMS) {
    ApplyPostChanges(record.data);
    return;
  }
  std::vector<HImgParaValue> values = FeParaValues(record);
  // A displayed B range that holds no line or no point is one the front end
  // has not worked out: the image keeps the range it shows.
  std::erase_if(values, [](const HImgParaValue& v) {
    if (v.paraId != ID_B_LINE_RANGE && v.paraId != ID_B_POINT_RANGE) return false;
    const auto packed = static_cast<uint32_t>(v.value);
    return (packed >> 16) <= (packed & 0xFFFF);
  });
  if (values.empty()) return;
  // All stored before any is published, and the views take them as one
  // change set even when no change batch is open.
  HChiefChangeScope batch;
  for (const HImgParaValue& v : values) StoreFrontEndValue(v);
  // The bracket parameter's bracket in force, guide switch and channel come
  // this way too, the colour box's lines and points, which the engine
  // colours inside, the B and the colour steering, along which it converts
  // the lines, and the B lines shown, which it draws alone.
  for (const HImgParaValue& v : values)
    if (v.paraId == ID_GUIDE_SWITCH || v.paraId == ID_BRACKET_IN_FORCE || v.paraId == ID_BRACKET ||
        v.paraId == ID_C_LINE_RANGE || v.paraId == ID_C_POINT_RANGE || v.paraId == ID_C_STEER ||
        v.paraId == ID_B_STEER || v.paraId == ID_B_LINE_RANGE)
      ApplyParaValue(v);
  // What the front end scans with is news even to an image that is neither
  // marked live nor holds a cine: the B image under a live rendered volume
  // has none, and the scan's keys beside the volume show its values.
  for (const HImgParaValue& v : values) Announce(v);
  const auto any = [&values](auto match) { return std::any_of(values.begin(), values.end(), match); };
  // The display zoom fits the box the front end scans now, or ends with
  // the scan zoom.
  if (any([](const HImgParaValue& v) { return v.paraId == ID_SCAN_ZOOM; })) m_geomTrans->Fit(ParaOp::kPublish);
  // The engine keeps the depth the image is shown to.
  if (any([](const HImgParaValue& v) { return v.paraId == ID_DEPTH; }))
    Facade().SetBDisplayDepth(GetImgIndex(), m_paraRec.depthValue);
  // The engine converts and colours the kind the front end scans now,
  // power through its map spread over its dynamic range.
  const bool powerSpread = IsPowerKind(m_paraRec.colorMode) &&
                           any([](const HImgParaValue& v) { return v.paraId == ID_C_POWER_DYNAMIC; });
  const bool modeChanged = any([](const HImgParaValue& v) { return v.paraId == ID_COLOUR_MODE; });
  if (m_answersRecordColour && modeChanged)
    ApplyColourMode(m_paraRec.colorMode);
  else if (m_answersRecordColour && powerSpread)
    ShowColourKind(m_paraRec.colorMode);
  // ... and draws its flow over the tissue the priority lets it.
  if (m_paraRec.colorMode != 0 &&
      any([](const HImgParaValue& v) { return v.paraId == ID_C_PRIORITY || v.paraId == ID_COLOUR_MODE; }))
    Facade().SetColourPriority(GetImgIndex(), m_paraRec.colorMode, m_paraRec.cPriority);
  // The colour bar's velocities follow the scale, frequency and mode.
  if (any([](const HImgParaValue& v) {
        return v.paraId == ID_C_SCALE || v.paraId == ID_C_PROBE_FRQ || v.paraId == ID_COLOUR_MODE;
      }))
    RecalcColourVelocity();
}

void HBCImg::SetDispParaValue(HImgParaValue* value) {
  if (!value) return;
  m_dispRec.SetByParaId(value->paraId, value->value);
  // Inside a batch the reported values wait until the batch's own values are
  // out, so views never mix old and new settings.
  auto publishOrQueue = [this](const HImgParaValue& v) {
    if (m_collecting) {
      m_pendingValues.push_back(v);
    } else {
      PublishParaValue(&v);
    }
  };
  if (value->paraId != ID_GEOMETRY) {
    ApplyParaValue(*value);
    publishOrQueue(*value);
    return;
  }
  const auto* geometry = reinterpret_cast<const HGeomTransValue*>(value->value);
  if (!geometry) return;
  const int32_t sub = value->subCode;
  publishOrQueue({ID_GEOM_FLAG_A, sub, geometry->flags[0]});
  publishOrQueue({ID_GEOM_FLAG_B, sub, geometry->flags[1]});
  publishOrQueue({ID_GEOM_LAST, sub, geometry->values[5]});
  const HImgParaValue second{ID_GEOM_SECOND, sub, geometry->values[0]};
  PublishParaValue(&second);
  publishOrQueue(*value);
}

void HBCImg::StoreDispParaValue(HImgParaValue* value) {
  if (value) m_dispRec.SetByParaId(value->paraId, value->value);
}

void HBCImg::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  intptr_t out = -1;
  m_queryProxy->QueryPara(value->paraId, out);
  value->value = out;
}

void HBCImg::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  if (!m_answersRecordColour) {
    switch (query->mailId) {
      case MODE_MAIL_B_KEY: case HColorModeCtrl::kColourKey: case HColorModeCtrl::kPowerKey: case 25143: case 25144:
        return;  // the result stays as the asker set it
      default:
        break;
    }
  }
  HMessage mail(this, 0, query->mailId, static_cast<uint16_t>(query->param & 0xFF), query->data);
  switch (query->mailId) {
    case HPuncturePilot::kShownMail:
    case HPuncturePilot::kStyleMail:
    case HPuncturePilot::kOwnMail:
      m_puncturePilot->OnMail(mail);
      break;
    case HBePunctureShelfParam::kOwnMail:
    case HBePunctureShelfParam::kNameMail:
    case HBePunctureShelfParam::kMaximumMail:
      m_punctureShelf->OnMail(mail);
      break;
    case MAIL_SET_CINE_INDEX:
      SetCineIndex(static_cast<int32_t>(query->data));
      break;
    case kZoomBoxMail: {
      const HImgParaValue v{kZoomBoxMail, 0, query->data};
      PublishParaValue(&v);
      break;
    }
    case ID_DISP_A:
    case ID_DISP_B: {
      HImgParaValue v{query->mailId, 0, query->data};
      SetDispParaValue(&v);
      break;
    }
    case IMG_MAIL_GRAY_CURVE:
    case IMG_MAIL_GRAY_REJECTION:
    case IMG_MAIL_GRAY_GAMMA: {
      // Its own change set, as the keys' are: a frozen picture is drawn
      // again through the edited map at once.
      HChiefChangeScope batch;
      EditGrayMap(mail);
      break;
    }
    case IMG_MAIL_GRAY_BAND:
      if (const auto* band = reinterpret_cast<const HGrayLevelBand*>(query->data)) {
        HChiefChangeScope batch;
        SetGrayBand(*band);
        // Published as the palette's other changes are, so that a frozen
        // picture is drawn again with the band.
        const HImgParaValue changed{IMG_MAIL_GRAY_BAND, 0, static_cast<intptr_t>(band->colour)};
        PublishParaValue(&changed);
        mail.result = 1;
      }
      break;
    default:
      // The flip, rotate and zoom keys go to the image's transform, the
      // grey-map and tint keys to its pseudo colour.
      if (HBeGeomTransPara::Takes(query->mailId)) {
        m_geomTrans->OnMail(mail);
      } else if (m_pseudoColor->Takes(query->mailId)) {
        HChiefChangeScope batch;
        m_pseudoColor->OnMail(mail);
      } else if (HColourMapKeys::IsMapMail(query->mailId)) {
        HChiefChangeScope batch;
        StepColourMap(mail);
      } else if (const int32_t kind = HColourMapKeys::InvertKind(query->mailId); kind >= 0) {
        HChiefChangeScope batch;
        InvertColourMap(mail, kind);
      } else if (const int32_t moved = HColourMapKeys::BaseLineKind(query->mailId); moved >= 0) {
        HChiefChangeScope batch;
        MoveColourBaseLine(mail, moved);
      }
      break;
  }
  query->result = mail.result;
}

void HBCImg::EditGrayMap(HMessage& mail) {
  HBCDispParaRec& d = m_dispRec;
  HImgParaValue changed{};
  HPostProcess::EditShownMap(kBGrayCurveMails, mail, d.grayCurve, d.grayFirst, d.graySecond, changed,
                             m_pseudoColor->GetGrayMaps());
  if (changed.paraId == 0) return;
  m_pseudoColor->GetGrayMaps()->TakeEdit(d.grayCurve, d.grayFirst, d.graySecond);
  ApplyGrayPalette();
  PublishParaValue(&changed);
}

void HBCImg::ApplyDispParaRec(const HBCDispParaRec& record) {
  m_dispRec = record;
  const HBCDispParaRec& d = m_dispRec;
  m_pseudoColor->TakeStored({d.pseudoColorMap, d.pseudoColorOn != 0, d.graySelection, d.grayCurve, d.grayFirst,
                             d.graySecond});
  ApplyGrayPalette();
  // The record's parameters came first, drawn through the maps of the
  // record before this one.
  if (m_answersRecordColour) ShowColourKind(m_paraRec.colorMode);
}

void HBCImg::ShowHandedMap(int32_t index, const uint8_t* table) {
  // The record names the map shown, as a stored image's would: the maps and
  // the picture take it as they take a whole display record.
  HBCDispParaRec& d = m_dispRec;
  d.graySelection = index;
  std::copy_n(table, sizeof d.grayCurve, d.grayCurve);
  m_pseudoColor->TakeStored({d.pseudoColorMap, d.pseudoColorOn != 0, d.graySelection, d.grayCurve, d.grayFirst,
                             d.graySecond});
  ApplyGrayPalette();
}

void HBCImg::ApplyGrayPalette() {
  const HBCDispParaRec& d = m_dispRec;
  // A record that never chose a map leaves the engine's straight palette.
  const bool band = m_grayBand.colour != 0;
  std::array<uint32_t, 256> palette{};
  const bool laid = d.graySelection >= 1 || band || m_bandLaid;
  if (laid) {
    if (d.graySelection >= 1)
      palette = m_pseudoColor->DisplayPalette(d.grayCurve, d.grayFirst, d.graySecond, d.pseudoColorOn != 0);
    else
      for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    m_grayBand.Apply(palette);
  }
  m_bandLaid = band;
  Facade().SetPostProcessGrayMap(GetImgIndex(), laid ? &palette : nullptr);
}

void HBCImg::SetGrayBand(const HGrayLevelBand& band) {
  m_grayBand = band;
  ApplyGrayPalette();
}

void HBCImg::ApplyColourEncode(int32_t mode) {
  Facade().SetColourEncode(GetImgIndex(), mode, m_paraRec.cPriorityEncode,
                           m_paraRec.cBloodStatus);
}

void HBCImg::ApplyColourMode(int32_t mode) {
  m_colourMode = mode;
  // The engine's colour layer is on while a colour kind is scanned.
  Facade().SetColourLayer(GetImgIndex(), mode != 0);
  ShowColourKind(mode);
}

namespace {
// The shown name of the colour kind's map.
constexpr int32_t ID_MAP_NAME = 2443;
}  // namespace

void HBCImg::ShowColourKind(int32_t mode) {
  // The power kinds: the converter takes the power lines and the map has
  // one side.
  const bool power = IsPowerKind(mode);
  // The kind's map from the colour-map store, when the program has one.
  const int32_t kind = mode - 1;
  std::array<uint32_t, 256> palette{};
  char name[HColourFlowMaps::kNameBytes] = {};
  const HColorMapState state = kind >= 0 && kind < HColourMapKeys::kKinds ? m_dispRec.maps[kind] : HColorMapState{};
  const bool chosen = HColourMapKeys::Palette(QueryExamKey(*this), kind, state, power, palette, name);
  const HDscParamFacade::HFlowMapShown flow{palette, chosen, power, m_paraRec.cPowerDynamic,
                                            HColourMapKeys::BaseLineOf(kind, state), !power && state.reverse != 0};
  if (!Facade().SetPseudoColorMap(GetImgIndex(), flow) || !chosen) return;
  HColourMapKeys::UpdateMapFunctionItems(*this, kind, name);
  m_mapNameText.fill('\0');
  std::memcpy(m_mapNameText.data(), name, std::min(sizeof name, m_mapNameText.size() - 1));
  HImgParaValue shown{ID_MAP_NAME, 0, reinterpret_cast<intptr_t>(m_mapNameText.data())};
  SetDispParaValue(&shown);
}

void HBCImg::MoveColourBaseLine(HMessage& mail, int32_t kind) {
  const HColourMapKeys::Kind& of = HColourMapKeys::KindOf(kind);
  HColorMapState& state = m_dispRec.maps[kind];
  HParaIntField field;
  field.Init(kColourBaseLineTop, 0, 1, true, of.baseLineMail, of.baseLineTarget);
  const int32_t before = state.baseline;
  mail.result = field.Handle(mail, state.baseline);
  if (state.baseline == before) return;
  HImgParaValue changed{of.stateId, 0, reinterpret_cast<intptr_t>(&state)};
  SetDispParaValue(&changed);
  HImgParaValue moved{of.baseLineTarget, 0, state.baseline};
  SetDispParaValue(&moved);
  if (kind != m_paraRec.colorMode - 1) return;
  ShowColourKind(m_paraRec.colorMode);
  RecalcColourVelocity();
}

void HBCImg::InvertColourMap(HMessage& mail, int32_t kind) {
  if (!HColourMapKeys::Invert(mail, m_dispRec.maps[kind], kind)) return;
  const HColourMapKeys::Kind& of = HColourMapKeys::KindOf(kind);
  HImgParaValue changed{of.stateId, 0, reinterpret_cast<intptr_t>(&m_dispRec.maps[kind])};
  SetDispParaValue(&changed);
  HImgParaValue inverted{of.invertTarget, 0, m_dispRec.maps[kind].reverse};
  SetDispParaValue(&inverted);
  if (kind == m_paraRec.colorMode - 1) ShowColourKind(m_paraRec.colorMode);
}

void HBCImg::StepColourMap(HMessage& mail) {
  // The kind the front end scans, as the picture shows it.
  const int32_t mode = m_paraRec.colorMode;
  const int32_t kind = HColourMapKeys::StepMap(mail, m_dispRec.maps, mode - 1, QueryExamKey(*this));
  if (kind < 0) return;
  HImgParaValue changed{HColourMapKeys::KindOf(kind).stateId, 0, reinterpret_cast<intptr_t>(&m_dispRec.maps[kind])};
  SetDispParaValue(&changed);
  if (kind == mode - 1) ShowColourKind(mode);
}

void HBCImg::ApplyParaValue(const HImgParaValue& value) {
  const int32_t index = GetImgIndex();
  const intptr_t v = value.value;
  const int32_t colourMode = m_paraRec.colorMode;
  switch (value.paraId) {
    case IMG_MAIL_PROBE_CHANGED:
      TakeProbeName();
      return;
    // The kit list names the brackets of the bracket in force, which may
    // reach the image only after its parameters were first set up.
    case ID_BRACKET_IN_FORCE:
      m_punctureShelf->TakeBracketInForce();
      return;
    // From the front end or a batch, the guide's switch and channel reach
    // the image's own guide values.
    case ID_BRACKET:
      m_punctureShelf->SelectForSpec();
      return;
    case ID_GUIDE_SWITCH:
      m_puncturePilot->SetShown(v != 0);
      m_punctureShelf->SelectForImage(v != 0 ? 1 : 0);
      return;
    case ID_DEPTH:
    case ID_TRAPEZIA:
    case ID_B_DENSITY:
      UpdateDisplayScale(m_paraRec);
      ApplyScanGeometry();
      return;
    case ID_SCAN_ZOOM:
      // The display zoom fits the scanned box to the area, or ends with it.
      m_geomTrans->Fit(ParaOp::kPublish);
      ApplyScanGeometry();
      return;
    case ID_TSI:
    case ID_C_DENSITY:
      ApplyScanGeometry();
      return;
    case ID_B_LINE_RANGE:
      Facade().SetBLineRange(index, LowSixteenthsToFloat(static_cast<uint32_t>(v)), HighSixteenthsToFloat(static_cast<uint32_t>(v)));
      return;
    case ID_C_LINE_RANGE:
      Facade().SetCLineRange(index, LowSixteenthsToFloat(static_cast<uint32_t>(v)), HighSixteenthsToFloat(static_cast<uint32_t>(v)));
      return;
    case ID_B_POINT_RANGE:
      Facade().SetBPointRange(index, Low16(v), High16(v));
      return;
    case ID_C_POINT_RANGE:
      Facade().SetCPointRange(index, Low16(v), High16(v));
      ApplyScanGeometry();
      return;
    case ID_B_WINDOW:
      Facade().SetBScanWindow(index, Low16(v), High16(v));
      return;
    case ID_C_WINDOW:
      Facade().SetCScanWindow(index, Low16(v), High16(v));
      return;
    case ID_B_STEER:
      Facade().SetBSteer(index, BSteerDegrees(static_cast<int32_t>(v), m_paraRec.probeId));
      return;
    case ID_C_STEER:
      Facade().SetCSteer(index, ColourSteerDegrees(static_cast<int32_t>(v), m_paraRec.probeId));
      return;
    case ID_C_PRIORITY:
      if (colourMode != 0) Facade().SetColourPriority(index, colourMode, static_cast<int32_t>(v));
      return;
    case ID_C_PRIORITY_ENCODE:
      if (colourMode != 0) ApplyColourEncode(colourMode);
      return;
    case ID_BLOOD_STATUS:
      if (m_dispRec.colorMapIndex != 0) ApplyColourEncode(m_dispRec.colorMapIndex);
      return;
    case ID_COLOUR_MODE:
      ApplyColourMode(static_cast<int32_t>(v));
      ApplyColourEncode(static_cast<int32_t>(v));
      Facade().SetColourPriority(index, colourMode, m_paraRec.cPriority);
      RecalcColourVelocity();
      return;
    case ID_C_SCALE:
    case ID_C_PROBE_FRQ:
      RecalcColourVelocity();
      return;
    case ID_C_POWER_DYNAMIC:
      if (IsPowerKind(colourMode)) ShowColourKind(colourMode);
      return;
    case ID_COLOUR_LAYER_ON:
      Facade().SetColourLayer(index, m_colourMode != 0);
      return;
    case ID_COLOUR_LAYER_OFF:
      Facade().SetColourLayer(index, false);
      return;
    case ID_REFRESH:
      Refresh();
      return;
    case ID_GRAY_MAP_SET:
    case ID_TINT_INDEX:
    case ID_TINT_SWITCH:
      ApplyGrayPalette();
      return;
    default:
      return;
  }
}

void HBCImg::RecalcColourVelocity() {
  // Only a colour mode has a scale; off, the last one stays. The velocity
  // kinds' span is parted at their map's base line.
  const int32_t mode = m_paraRec.colorMode;
  if (mode < 1 || mode > 4) return;
  const int32_t baseLine = HColourMapKeys::BaseLineOf(mode - 1, m_dispRec.maps[mode - 1]);
  // Published even when it stays: a publication skipped while the cine was
  // still empty would otherwise leave the bar without it. The pair the
  // value points to outlives a publication that waits for its batch.
  if (!ColourBarEnds(mode, HFeParamFacade::GetColourPrfHz(), HFeParamFacade::GetColourTxFreqHz(), baseLine,
                     m_colourVelocity))
    return;
  HImgParaValue value{ID_C_VELOCITY, 0, reinterpret_cast<intptr_t>(m_colourVelocity.data())};
  SetDispParaValue(&value);
}

void HBCImg::PublishParaValue(const HImgParaValue* value) {
  if (!value || IsCineEmpty()) return;
  Announce(*value);
}

void HBCImg::Announce(const HImgParaValue& value) {
  SendMail(kLinkId, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&value));
  HImg::PublishParaValue(&value);
}

void HBCImg::PublishDepth() {
  const HImgParaValue depth{ID_DEPTH, 0, m_paraRec.depthLevel};
  PublishParaValue(&depth);
}

void HBCImg::SetDisplayScale(float scale) {
  m_baseScale = scale;
  m_displayScale = scale;
  Facade().SetDisplayScale(GetImgIndex(), scale);
}

void HBCImg::SetViewScale(float scale) {
  m_viewScale = scale;
  Facade().SetViewScale(GetImgIndex(), scale);
}

void HBCImg::SetOffScreen(bool off) {
  const int32_t area = GetImgIndex();
  if (HBaseImgParam::IsBcOffScreen(area) == off) return;
  HBaseImgParam::SetBcOffScreen(area, off);
  if (!off) return;
  HViewRect shown = kNoViewArea;
  if (const HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area)) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    shown = R->imageRect;
  }
  HImgDisplayRenderer::GetInstance()->Clear(shown, kNoViewArea);
}

void HBCImg::SetTwinWindow(int16_t x, int16_t y, int16_t width, int16_t height) {
  const int32_t area = GetImgIndex();
  int32_t before[4];
  const bool had = HBaseImgParam::GetBcTwin(area, before);
  HBaseImgParam::SetBcTwin(area, x, y, x + width, y + height);
  int32_t now[4];
  if (!had || HBaseImgParam::GetBcTwin(area, now)) return;
  HImgDisplayRenderer::GetInstance()->Clear(HViewRect{before[0], before[1], before[2], before[3]}, kNoViewArea);
}

void HBCImg::SetTwinByTrigger(bool on) { HBaseImgParam::SetBcTwinByTrigger(GetImgIndex(), on); }

void HBCImg::SetTwinLook(int32_t slot) { HBaseImgParam::SetBcTwinLook(GetImgIndex(), slot); }

bool HImgMapTables::SelectTable(int32_t index, const uint8_t* table) {
  if (!table || index < 0 || index >= kEntries || index == m_current) return false;
  m_current = index;
  std::array<uint8_t, 256>& entry = m_tables[static_cast<size_t>(index)];
  std::copy_n(table, entry.size(), entry.begin());
  if (m_apply) m_apply(index, entry.data());
  return true;
}

const uint8_t* HImgMapTables::GetTable(int32_t index) const {
  return index >= 0 && index < kEntries ? m_tables[static_cast<size_t>(index)].data() : nullptr;
}

void HBCImg::ShowPlaneFrames(int32_t plane) { HBaseImgParam::SetBcPlaneFrames(GetImgIndex(), plane); }

void HBCImg::ReviewCineOf(int32_t area) { HBaseImgParam::SetBcCineSource(GetImgIndex(), area); }

void HBCImg::UpdateDisplayScale(const HBCImgParaRec& record) {
  const double depth = record.depthValue;
  const double divisor = record.feScan[3] / 10.0 + depth;
  // A reset record has no depth: keep the last scale rather than divide by 0.
  if (divisor == 0.0) return;
  m_displayScale = static_cast<float>(depth * m_baseScale / divisor);
  Facade().SetDisplayScale(GetImgIndex(), m_displayScale);
}

void HBCImg::PushScanValue(int32_t tag) {
  const HBCImgParaRec& r = m_paraRec;
  const void* bytes = nullptr;
  int32_t size = 4;
  if (tag >= 101 && tag <= 104) {
    bytes = &r.feScan[tag - 101];
  } else if (tag >= 105 && tag <= 107) {
    bytes = r.feRegister[tag - 105];
    size = 12;
  } else if (tag >= 108 && tag <= 109) {
    bytes = &r.feTable[tag - 108];
  } else if (tag >= 110 && tag <= 112) {
    bytes = &r.feValue[tag - 110];
  } else if (tag == 13) {
    bytes = &r.curvature;
  } else if (tag == 14) {
    bytes = &r.geomOffset;
  } else if (tag == 15) {
    bytes = &r.depthScale;
  }
  if (bytes) Facade().SetScanValue(GetImgIndex(), tag, bytes, size);
}

void HBCImg::ApplyScanGeometry() {
  HDscParamFacade& f = Facade();
  const int32_t index = GetImgIndex();
  const HBCImgParaRec& r = m_paraRec;
  const int32_t shape = m_queryProxy->GetScanShape();
  const float bSpan = static_cast<float>(r.lineCount - 1) * r.linePitch;
  const float cSpan = static_cast<float>(r.cLineCount - 1) * r.cLinePitch;
  // A live record holds no lines of its own (a stored one does): the front
  // end has drawn the scan's lines, spans and samples into the area, and
  // an empty record would leave the picture, and whatever finds its way
  // on it (the anatomical M lines), without a scan. Each stays as the front
  // end set it until the record has one.
  if (shape >= 0 && shape <= 2) {
    f.SetScanShape(index, shape);
    f.SetShapeFlag(index, shape == 0 ? 0 : 1);
    if (shape == 0) {
      PushScanValue(13);
      if (bSpan > 0) f.SetBHalfSpan(index, bSpan);
      if (cSpan > 0) f.SetCHalfSpan(index, cSpan);
    } else {
      if (shape == 2) {
        if (r.density > 0) f.SetBHalfSpan(index, r.density * 2.0f);
        if (r.cFeValue > 0) f.SetCHalfSpan(index, r.cFeValue * 2.0f);
      }
      PushScanValue(14);
      if (bSpan > 0) f.SetBSpan(index, bSpan);
      if (cSpan > 0) f.SetCSpan(index, cSpan);
    }
  }
  if (r.lineCount > 0) f.SetBLineCount(index, static_cast<int16_t>(r.lineCount));
  if (r.cLineCount > 0) f.SetCLineCount(index, static_cast<int16_t>(r.cLineCount));
  f.SetBScanWindow(index, static_cast<int16_t>(r.pair2001[0]), static_cast<int16_t>(r.pair2001[1]));
  f.SetCScanWindow(index, static_cast<int16_t>(r.pair2002[0]), static_cast<int16_t>(r.pair2002[1]));
  if (r.feLine > 0) f.SetBSampleCount(index, r.feLine);
  if (r.cFeLine > 0) f.SetCSampleCount(index, static_cast<int16_t>(r.cFeLine));
  for (const int32_t tag : {101, 15, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112}) PushScanValue(tag);
}

void HBCImg::ApplyParaRec(const HBCImgParaRec* record) {
  if (!record) return;
  UpdateDisplayScale(*record);
  if (record->IsEqual(m_paraRec)) return;
  m_paraRec = *record;
  PushParaRec();
}

void HBCImg::PushParaRec() {
  HDscParamFacade& f = Facade();
  const int32_t index = GetImgIndex();
  const HBCImgParaRec& r = m_paraRec;
  f.SetBSteer(index, BSteerDegrees(r.bSteer, r.probeId));
  f.SetBScanWindow(index, static_cast<int16_t>(r.pair2001[0]), static_cast<int16_t>(r.pair2001[1]));
  f.SetBLineRange(index, r.bLineRange[0], r.bLineRange[1]);
  f.SetBPointRange(index, static_cast<int16_t>(r.bPointRange[0]), static_cast<int16_t>(r.bPointRange[1]));
  f.SetBDisplayDepth(index, r.depthValue);
  PushScanValue(15);
  ApplyScanGeometry();
  f.ApplyProbeTables(index);
  f.SetCScanWindow(index, static_cast<int16_t>(r.pair2002[0]), static_cast<int16_t>(r.pair2002[1]));
  f.SetCLineRange(index, r.cLineRange[0], r.cLineRange[1]);
  f.SetCPointRange(index, static_cast<int16_t>(r.cPointRange[0]), static_cast<int16_t>(r.cPointRange[1]));
  f.SetCSteer(index, ColourSteerDegrees(r.cSteer, r.probeId));
  if (r.colorMode != 0) {
    f.SetColourPriority(index, r.colorMode, r.cPriority);
    ApplyColourEncode(r.colorMode);
  }
  // A stored picture of a power kind is shown through a power map.
  if (m_answersRecordColour) ShowColourKind(r.colorMode);
  m_puncturePilot->RefreshShown();
}

void HBCSyncSlaverImg::ApplyColourMode(int32_t) {
  HBCImg::ApplyColourMode(0);
  RecordChange(kColourRefused, 0, 0);
}


namespace {

// What the navigation image follows: the query it wraps for each
// notification of the followed image's link.
struct FollowRow {
  int32_t queryMail;
  int32_t notification;
};
constexpr FollowRow kFollowTable[] = {{25077, 2337}, {25028, 2302}, {24975, 2244}, {24980, 2251},
                                      {24981, 2252}, {24982, 2253}, {24986, 2259}};

}  // namespace

HBCZoomNaviImg::HBCZoomNaviImg(HObject* parent, int32_t id) : HBCImg(parent, id) {
  SetAnswersRecordColour(false);
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  const int32_t width = layout.GetValue("Kavrin_ZOOM_NAVI_IMG_WIDTH");
  const int32_t singleWidth = layout.GetValue("SingleBWinWidth");
  // Without the single image's width in the layout there is nothing to
  // scale against: the image is drawn at scale 0, that is not at all.
  SetDisplayScale(singleWidth != 0 ? static_cast<float>(width) / static_cast<float>(singleWidth) : 0.0f);
  SetImageRect(static_cast<int16_t>(layout.GetValue("Kavrin_ZOOM_NAVI_IMG_X")),
               static_cast<int16_t>(layout.GetValue("Kavrin_ZOOM_NAVI_IMG_Y")), static_cast<int16_t>(width),
               static_cast<int16_t>(layout.GetValue("Kavrin_ZOOM_NAVI_IMG_HEIGHT")));
  FollowTransmitter(kLinkId);
}

HBCZoomNaviImg::~HBCZoomNaviImg() { StopFollowing(); }

void HBCZoomNaviImg::FollowTransmitter(int32_t id) {
  m_linkId = id;
  for (const FollowRow& row : kFollowTable) SubscribeMail(row.notification, id);
}

void HBCZoomNaviImg::StopFollowing() {
  for (const FollowRow& row : kFollowTable) UnsubscribeMail(row.notification, m_linkId);
}

void HBCZoomNaviImg::OnMail(HMessage& record) {
  for (const FollowRow& row : kFollowTable) {
    if (record.mailId != row.notification) continue;
    // 2259 (gray map) and 2337 (geometry) go to the image's own gray-map and
    // geometry parameters; the others are set as queries.
    if (row.notification != 2259 && row.notification != 2337) {
      HImgParaQuery query{4, row.queryMail, record.data, 0};
      HMessage wrapped(record.sender, record.receiver, 25018, 0, reinterpret_cast<intptr_t>(&query));
      HImg::OnMail(wrapped);
    }
    return;
  }
  switch (record.mailId) {
    case kThumbnailMail:
      if (!IsCineEmpty()) RecordChange(kThumbnailMail, 0, 0);
      return;
    case kSetActiveMail:
      SetActive(record.data == 1);
      return;
    default:
      HBCImg::OnMail(record);
  }
}

void HBCZoomNaviImg::SetActive(bool active) {
  const bool was = IsActive();
  HBCImg::SetActive(active);
  RecordChange(kActiveChanged, 0, active ? 1 : 0);
  // The engine places its area as it is shown or put away.
  if (was != IsActive()) PublishMail(kActiveChanged, 0, active ? 1 : 0);
}

void HBCZoomNaviImg::ApplyColourMode(int32_t) { HBCImg::ApplyColourMode(0); }

void HBCZoomNaviImg::ApplyParaValue(const HImgParaValue& value) {
  if (value.paraId == ID_SCAN_ZOOM) return;
  HBCImg::ApplyParaValue(value);
}

