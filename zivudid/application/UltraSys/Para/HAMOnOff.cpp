/*
 * Switches whose value follows what the display-mode context shows. A new value is published under
 * the change number and the same change is recorded with HChangeCollector. The toggles here send
 * the context a request instead of flipping the value.
 */
#include "zivudid/application/UltraSys/Para/HAMOnOff.h"

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
constexpr int32_t kAMRequestMail = 24969, kBiplaneRequestMail = 2466;
constexpr int32_t kBiplaneShown = 0xD001, kFirstPlaneShown = 0xD002, kSecondPlaneShown = 0xD003;
// The start of the display-mode description: the mode and its frozen flag.
struct ModeHead {
  int32_t modeId;
  int32_t frozen;
};
bool IsVolumeMode(int32_t id) { return id == 0x7000 || id == 0x7002 || id == 0x7003; }
}  // namespace

HDisplayFamilySwitch::HDisplayFamilySwitch(HObject* parent, int32_t objectId, int32_t mail, int32_t change)
    : HBoolParameter(parent, objectId), m_change(change) {
  Configure(mail, change, false);
}

void HDisplayFamilySwitch::SendValue() {
  PublishMail(m_change, ParaOp::kPublish, m_value);
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), m_change, ParaOp::kPublish, m_value));
}

HAMOnOff::HAMOnOff(HObject* parent) : HDisplayFamilySwitch(parent, kObjectId, kMail, kChange) {}

void HAMOnOff::Toggle() {
  const auto* mode = reinterpret_cast<const ModeHead*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  // With ECG triggering on, the request goes out only if the context reports a frozen picture. A
  // null mode record counts as live here, and the volume test below is then skipped.
  if (SendMail(ECG_PARAMS_ID, ECG_MAIL_TRIGGER, ParaOp::kQuery, 0) != 0 && (!mode || mode->frozen == 0)) return;
  if (mode && IsVolumeMode(mode->modeId)) return;
  SendMail(DISP_MODE_CONTEXT_ID, kAMRequestMail, 0, 0);
}

HRTBIPOnOff::HRTBIPOnOff(HObject* parent) : HDisplayFamilySwitch(parent, kObjectId, kMail, kChange) {
  Configure(kMail, kChange, true);
}

void HRTBIPOnOff::Toggle() {
  SendMail(DISP_MODE_CONTEXT_ID, kBiplaneRequestMail, 0, 0);
  // Asked after the request, so the switch takes the display that resulted. 0xD001 gives 1, 0xD002
  // and 0xD003 give 0, and any other code leaves the value alone.
  const intptr_t shown = SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_CODE, 0, 0);
  if (shown == kBiplaneShown)
    SetValue(1);
  else if (shown == kFirstPlaneShown || shown == kSecondPlaneShown)
    SetValue(0);
}
