#include "zivudid/application/UltraSys/HModeOnOffs.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/marks/HModeKeyCtrl.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/views/HMarkLines.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
// The mode keys' controller takes the tissue key; the display-mode context
// the wide-view key.
constexpr int32_t kModeKeys = HModeKeyCtrl::kObjectId, kTissueKey = HColorModeCtrl::kTissueKey;
constexpr int32_t kWideViewKey = 25063;
// What makes TDI change: the B, M and PW images' colour kind and TDI mode,
// as their transmitters announce them (the B image's colour kind goes out
// under the colour mode's own notice here).
struct Notice {
  int32_t mail, sender;
};
constexpr Notice kTdiNotices[] = {{FE_COLOUR_KIND_SHOWN, B_TRANSMITTER_ID},
                                  {MARK_CHANGE_COLOR_M_KIND, M_TRANSMITTER_ID},
                                  {HBePwTDIMode::kModeTarget, PW_TRANSMITTER_ID}};
constexpr int32_t kTissueVelocity = 3, kTissueEnergy = 4;
constexpr int32_t kFirstWideView = 0x8000, kLastWideView = 0x8002;

// Steps, toggles and presses; the rest are the value's own operations.
bool IsKeyOperation(const HMessage& record) {
  const int16_t op = static_cast<int16_t>(record.param);
  return (op >= 0 && op <= 3) || op == ParaOp::kToggle;
}

bool IsTissueKind(int32_t colourMode) { return colourMode == kTissueVelocity || colourMode == kTissueEnergy; }

bool IsWideView(intptr_t modeId) { return modeId >= kFirstWideView && modeId <= kLastWideView; }

// The display mode a completed change announces (its description's first
// field), else the context's answer.
intptr_t AnnouncedMode(HObject& self, const HMessage& record) {
  if (const auto* info = reinterpret_cast<const HDispModeInfo*>(record.data)) return info->modeId;
  return self.SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
}
}  // namespace

bool IsTdiActive(const HDispModeInfo* mode) {
  if (!mode) return false;
  const HModeImage* bc = mode->active2DCount > 0 ? mode->active2D[0]
                         : mode->shown2DCount == 1 ? mode->shown2D[0]
                                                   : nullptr;
  if (const auto* b = bc ? dynamic_cast<const HBCImg*>(bc->GetImage()) : nullptr;
      b && b->GetQueryProxy() && IsTissueKind(b->GetQueryProxy()->GetColorMode()))
    return true;
  if (mode->shownMCount > 0) {
    const int32_t index = mode->activeShownIndex >= 0 && mode->activeShownIndex < mode->shownMCount ? mode->activeShownIndex : 0;
    const HModeImage* m = mode->shownM[index];
    if (const auto* image = m ? dynamic_cast<const HMImg*>(m->GetImage()) : nullptr;
        image && image->GetQueryProxy() && IsTissueKind(image->GetQueryProxy()->GetMColorMode()))
      return true;
  }
  if (mode->pwShown != 0 && mode->pwImg) {
    const auto* pw = dynamic_cast<const HPwImg*>(mode->pwImg->GetImage());
    if (pw && pw->GetQueryProxy() && pw->GetQueryProxy()->GetTdiMode() == 1) return true;
  }
  return false;
}

// ----------------------------------------------------------------- TDI

HTDIOnOff::HTDIOnOff(HObject* parent) : HBoolParameter(parent, kObjectId) {
  Configure(kMail, kChange, false);
  for (const Notice& n : kTdiNotices) SubscribeMail(n.mail, n.sender);
  SubscribeMail(DISP_MODE_MAIL_CHANGING, DISP_MODE_CONTEXT_ID);
  SubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
}

HTDIOnOff::~HTDIOnOff() {
  for (const Notice& n : kTdiNotices) UnsubscribeMail(n.mail, n.sender);
  UnsubscribeMail(DISP_MODE_MAIL_CHANGING, DISP_MODE_CONTEXT_ID);
  UnsubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
}

void HTDIOnOff::ApplyTdiState() {
  const auto* mode = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (IsTdiActive(mode))
    SwitchOn();
  else
    SwitchOff();
}

void HTDIOnOff::OnMail(HMessage& record) {
  switch (record.mailId) {
    case DISP_MODE_MAIL_CHANGING:
      m_enabled = false;
      return;
    case DISP_MODE_CHANGED_MAIL:
      m_enabled = true;
      ApplyTdiState();
      return;
    default:
      break;
  }
  for (const Notice& n : kTdiNotices)
    if (record.mailId == n.mail) {
      if (m_enabled) ApplyTdiState();
      return;
    }
  if (record.mailId != kMail || !m_enabled) return;
  if (IsKeyOperation(record)) {
    // The key asks; the value follows the display mode it brings.
    SendMail(kModeKeys, kTissueKey, 0, 0);
    return;
  }
  HBoolParameter::OnMail(record);
}

void HTDIOnOff::SendValue() {
  PublishValue(m_value);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kChange, ParaOp::kPublish, m_value));
}

// ----------------------------------------------------------- wide view

HWVOnOff::HWVOnOff(HObject* parent) : HBoolParameter(parent, kObjectId) {
  Configure(kMail, kChange, false);
  SubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID);
}

HWVOnOff::~HWVOnOff() { UnsubscribeMail(DISP_MODE_CHANGED_MAIL, DISP_MODE_CONTEXT_ID); }

void HWVOnOff::OnMail(HMessage& record) {
  if (record.mailId == DISP_MODE_CHANGED_MAIL) {
    // Entering a wide-view state leaves the value to the key that asked.
    if (!IsWideView(AnnouncedMode(*this, record))) SwitchOff();
    return;
  }
  if (record.mailId != kMail) return;
  if (!IsKeyOperation(record)) {
    HBoolParameter::OnMail(record);
    return;
  }
  // The display modes refuse the wide view on a phased array.
  SendMail(DISP_MODE_CONTEXT_ID, kWideViewKey, 0, 0);
  if (IsWideView(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0)))
    SwitchOn();
  else
    SwitchOff();
  record.result = m_value;
}

void HWVOnOff::SendValue() {
  PublishValue(m_value);
  HChangeCollector::Record(HIdentifiableVariant(kObjectId, kChange, ParaOp::kPublish, m_value));
}
