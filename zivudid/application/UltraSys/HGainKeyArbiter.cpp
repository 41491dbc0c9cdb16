#include "zivudid/application/UltraSys/HGainKeyArbiter.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HReviewFileState.h"
#include "zivudid/component/imaging/marks/HDImgAngleCtrl.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

enum class Check { B, M, Pw, Cw, Colour, Volume };

bool Holds(Check check, int32_t s) {
  const auto in = [s](std::initializer_list<int32_t> set) { return std::find(set.begin(), set.end(), s) != set.end(); };
  switch (check) {
    case Check::B: return in({0, 7, 8, 9, 10, 16, 17, 18, 20});
    case Check::M: return in({1, 9, 19, 20});
    case Check::Pw: return in({5, 7, 10});
    case Check::Cw: return s == 4;
    case Check::Colour: return in({2, 8, 10, 18});
    case Check::Volume: return s == 15;
  }
  return false;
}

// Which gain each target steps, searched in this order.
struct GainRow {
  int32_t target;
  int32_t receiver;
  int32_t mail;
  Check check;
};
constexpr GainRow kGainRows[] = {
    {1, HBGain::kObjectId, HBGain::kMailId, Check::B},
    {18, HBGain::kObjectId, HBGain::kMailId, Check::B},
    {2, HMGain::kObjectId, HMGain::kMailId, Check::M},
    {3, HDImgAngleCtrl::kPwTransmitter, HPwTeq::kGainMail[0], Check::Pw},
    {23, HDImgAngleCtrl::kPwTransmitter, HPwTeq::kGainMail[1], Check::Pw},
    {5, HDImgAngleCtrl::kCwTransmitter, HPwTeq::kGainMail[0], Check::Cw},
    {7, HGainKeyArbiter::kColourGainId, HGainKeyArbiter::kColourGainMail, Check::Colour},
    {20, HGainKeyArbiter::kColourGainId, HGainKeyArbiter::kColourGainMail, Check::Colour},
    {8, HGainKeyArbiter::kColourGainId, HGainKeyArbiter::kColourGainMail, Check::Colour},
    {21, HGainKeyArbiter::kColourGainId, HGainKeyArbiter::kColourGainMail, Check::Colour},
    {30, HBGain::kObjectId, HBGain::kMailId, Check::Volume},
    {34, HBGain::kObjectId, HBGain::kMailId, Check::Volume},
};

const GainRow* RowOf(int32_t target) {
  for (const GainRow& row : kGainRows)
    if (row.target == target) return &row;
  return nullptr;
}

// The image menu's kinds: 0 none, 10 a menu that keeps the gain as it is.
constexpr int32_t kNoMenu = 0, kKeepingMenu = 10;
// Every gain item goes dark before the new one lights: with only the B, PW
// and colour items put out, an M or CW item once lit would stay lit beside
// the one that is meant.
constexpr int32_t kLitItems[] = {HGainKeyArbiter::kBGainItem, HGainKeyArbiter::kPwGainItem,
                                 HGainKeyArbiter::kColourGainItem, 53283, 53287, 53288};
constexpr auto kLightsOut = static_cast<uint16_t>(std::size(kLitItems));
constexpr uint16_t kLightOne = 257;

}  // namespace

HGainKeyArbiter::HGainKeyArbiter(HObject* parent) : HObject(parent, kObjectId) {}

int32_t HGainKeyArbiter::GainItemOf(int32_t target) {
  switch (target) {
    case 1: return kBGainItem;
    case 2: return 53288;
    case 3: return kPwGainItem;
    case 5: return 53287;
    case 7: return kColourGainItem;
    case 8: return 53283;
    default: return 0;
  }
}

int32_t HGainKeyArbiter::NextTarget(int32_t scanMode, int32_t target, int32_t& triplex) {
  switch (scanMode) {
    case 7: return target == 3 ? 1 : 3;
    case 8: return target == 7 || target == 8 ? 1 : 7;
    case 9: return target == 1 ? 2 : 1;
    case 10:
      if (triplex != 3) {
        triplex = 3;
        return 3;
      }
      return target == 3 ? 7 : target == 7 || target == 8 ? 1 : 3;
    default:
      break;
  }
  // A single image's own gain.
  switch (scanMode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 7;
    case 5: return 3;
    default: return 0;
  }
}

int32_t HGainKeyArbiter::ScanMode() {
  return static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0));
}

bool HGainKeyArbiter::Frozen() { return SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0; }

void HGainKeyArbiter::UpdateTarget() {
  int32_t kind = static_cast<int32_t>(SendMail(IMG_MENU_CTRL_ID, MAIL_IMG_MENU_STATE, 0, 0));
  const int32_t s = ScanMode();
  // The gain key's choice holds until the menu or the scan mode changes:
  // taken again from them at every mail, the next knob turn would undo it.
  if (m_seen && kind == m_seenKind && s == m_seenScanMode) return;
  m_seen = true;
  m_seenKind = kind;
  m_seenScanMode = s;
  if (kind == kNoMenu) {
    m_marked = 0;
    m_target = 0;
    return;
  }
  if (kind == kKeepingMenu) return;
  const GainRow* row = RowOf(kind);
  if (!row || !Holds(row->check, s)) {
    switch (s) {
      case 0: kind = 1; break;
      case 1: case 3: case 9: kind = 2; break;
      case 2: case 8: case 19: kind = 7; break;
      case 4: kind = 5; break;
      // No tissue Zivudid here: the PW gain itself.
      case 5: case 7: case 10: kind = 3; break;
      case 17: case 18: kind = 18; break;
      default: break;
    }
  }
  if (s == 10) m_triplex = kind;
  if (kind == m_target) return;
  m_target = kind;
  Light();
}

void HGainKeyArbiter::Light() {
  const int32_t item = GainItemOf(m_target);
  if (item == 0 || item == m_marked) return;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kLightsOut, reinterpret_cast<intptr_t>(kLitItems));
  m_marked = item;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kLightOne, reinterpret_cast<intptr_t>(&m_marked));
}

void HGainKeyArbiter::Knob(const HMessage& record) {
  if (record.data == 0 || m_target == 0 || Frozen()) return;
  const int32_t s = ScanMode();
  const bool colourM = s == 3 || s == 19 || s == 20;
  if (colourM && (m_target == 7 || m_target == 8 || m_target == 20 || m_target == 21 || m_target == 25))
    SendMail(kColourGainId, kColourGainMail, record.param, record.data);
  const GainRow* row = RowOf(m_target);
  if (!row || !Holds(row->check, s)) return;
  // Contrast scans only in its own display, and there the knob's B gain is
  // the contrast picture's gain.
  if (s == kContrastScanMode && row->receiver == HBGain::kObjectId) {
    SendMail(HContrastHemoGain::kObjectId, HContrastHemoGain::kMailId, record.param, record.data);
    return;
  }
  SendMail(row->receiver, row->mail, record.param, record.data);
}

void HGainKeyArbiter::OnMail(HMessage& record) {
  if (record.mailId != kKnobMail && record.mailId != kKeyMail) {
    HObject::OnMail(record);
    return;
  }
  // The knob's item is the B column's gain row too: what is not a step
  // (its value asked, a value set) is the B gain's, answered by it.
  const auto op = static_cast<uint8_t>(record.param & 0xFF);
  if (record.mailId == kKnobMail && op > ParaOp::kStepDownBy) {
    record.result = SendMail(HBGain::kObjectId, HBGain::kMailId, record.param, record.data);
    return;
  }
  // A stored image or cine under review keeps its gains.
  if (GetReviewFileState().IsReviewing()) return;
  UpdateTarget();
  if (record.mailId == kKnobMail) {
    Knob(record);
    return;
  }
  if (Frozen() || m_target == 0) return;
  const int32_t next = NextTarget(ScanMode(), m_target, m_triplex);
  if (next == 0 || next == m_target) return;
  m_target = next;
  Light();
}
