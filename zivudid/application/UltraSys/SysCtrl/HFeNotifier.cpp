/*
 * Turns calls on the notifier into numbered mails. Direct notices go through Send, which hands
 * back the receiver's answer; the refresh sequences use it to save settings before resetting them.
 * Publish takes on a parameter's id and names no receiver. Data travels in one intptr_t, as a
 * number, two packed halves or an address. The probe request is posted rather than sent, so its
 * sender and record have to outlive the call.
 */
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"

#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "src/kernel/HUiObjectIds.h"

namespace {
using namespace FeNotice;

intptr_t Send(int32_t receiver, int32_t mail, uint16_t param, intptr_t data) {
  HObject sender;
  return sender.SendMail(receiver, mail, param, data);
}
intptr_t Ptr(const void* p) { return reinterpret_cast<intptr_t>(p); }

// The sender takes the parameter object's id only for the one mail.
void Publish(int32_t senderId, int32_t mail, intptr_t data) {
  HObject sender(nullptr, senderId);
  sender.PublishMail(mail, kValueChanged, data);
}
intptr_t Halves(int32_t high, int32_t low) {
  // The masks keep a negative low half out of the high one: high 2 and low -1 give 0x0002FFFF.
  // Bits above the sixteenth are lost, so 65536 packs as 0. Shifting unsigned avoids overflow for
  // a high half of 0x8000 or more.
  return static_cast<intptr_t>(static_cast<uint32_t>(high & 0xFFFF) << 16 | static_cast<uint32_t>(low & 0xFFFF));
}
}  // namespace

HFeNotifier& HFeNotifier::GetInstance() {
  static HFeNotifier notifier;
  return notifier;
}

void HFeNotifier::SetCMScale(const void* value) { Send(kCmScale, 24489, kOpSet, Ptr(value)); }
void HFeNotifier::SetCScale(int32_t value) { Send(kCScale, 24400, kOpSet, value); }
void HFeNotifier::SetPwScale(int32_t level) { Send(PW_SCALE_ID, 24369, kOpSet, level); }
void HFeNotifier::SetPwScaleLimit(const void* value) { Send(PW_SCALE_ID, 24556, 0, Ptr(value)); }
void HFeNotifier::SetCProbeFrq(const void* value) { Send(kCProbeFrq, 24401, 5, Ptr(value)); }
void HFeNotifier::SetPwProbeFrq(const void* value) { Send(kPwProbeFrq, 24403, 5, Ptr(value)); }
void HFeNotifier::SetModeProbeFrq(const void* value) { Send(kModeProbeFrq, 24437, 5, Ptr(value)); }
// The address is that of this call's own parameter, so it is good only until the method returns.
void HFeNotifier::SetFrameRate(float value) { Send(kFrameRate, 24397, kOpSet, Ptr(&value)); }
void HFeNotifier::SetMiti(const FeAcousticOutput& record) { Send(kMiti, 24342, kOpSet, Ptr(&record)); }
void HFeNotifier::SetVolumeCaptureRate(float value) { Send(kVolumeCaptureRate, 24916, kOpSet, Ptr(&value)); }
void HFeNotifier::SendProbeSlotRequest(uint16_t param, intptr_t data) { Send(kProbeSlotManager, kSlotSwitch, param, data); }
void HFeNotifier::SendProbeSlotNotice() { Send(kProbeSlotManager, 24436, 0, 0); }
void HFeNotifier::SendProbeSlotFlag(bool on) { Send(kProbeSlotManager, kSlotUnsupported, 0, on ? 0 : 1); }
void HFeNotifier::SendProbeSlotMode(int32_t mode) {
  // Just the low byte goes out: 256 is sent as 0 and -1 as 255.
  Send(kProbeSlotManager, kSlotAbnormalConnection, static_cast<uint16_t>(mode & 0xFF), 0);
}
void HFeNotifier::BeginHolderBatch() { Send(HOLDER_MANAGER_ID, 2058, 0, 0); }
void HFeNotifier::EndHolderBatch() { Send(HOLDER_MANAGER_ID, 2059, 0, 0); }
void HFeNotifier::SendParaChangeBeginNotice() { ::SendScanStopped(); }
void HFeNotifier::SendImageInactive() { Send(FeMail::kScanStateReceiver, 24560, 0, 0); }
// Without the leading :: the name would find this member, which would then call itself without
// end.
void HFeNotifier::SendPostParaChangeBegin() { ::SendPostParaChangeBegin(); }
void HFeNotifier::SendPostParaChangeEnd() { ::SendPostParaChangeEnd(); }
void HFeNotifier::ShowHelpText(const char* text) {
  // Null takes the same branch as an empty text, and has to be tested before the text is read.
  if (text && *text) {
    Send(HELP_BAR_MANAGER_ID, 16406, 1, Ptr(text));
  } else {
    Send(HELP_BAR_MANAGER_ID, 16407, 0, 0);
  }
}

// A first of 10 and a second of 100 travel as 100 * 65536 + 10 = 6553610.
void HFeNotifier::PublishBRecvLines(int32_t first, int32_t second) { Publish(3692, 2001, Halves(second, first)); }
void HFeNotifier::PublishDisplayRange(int32_t first, int32_t second) { Publish(3693, 2002, Halves(second, first)); }
void HFeNotifier::PublishRange1966(int32_t first, int32_t second) { Publish(3656, 1966, Halves(first, second)); }
void HFeNotifier::PublishCPrf(int32_t value) { Publish(3592, 1922, value); }
void HFeNotifier::PublishDPrf(int32_t value) { Publish(3629, 1947, value); }
void HFeNotifier::PublishCwPrf(int32_t value) { Publish(3675, 1983, value); }
void HFeNotifier::PublishCwProbeFrq(int32_t index) { Publish(3664, 1978, index); }

void HFeNotifier::RefreshBDisplayRanges() {
  Send(HOLDER_MANAGER_ID, kHolderBatchOpen, 0, 0);
  // Density and point range are read before the resets below, so that they can be set back. The
  // line range is not saved, since it is recalculated.
  const intptr_t density = Send(kBDispDensity, kBDispDensityMail, kOpQuery, 0);
  const intptr_t points = Send(kBDispPointRange, kBDispPointRangeMail, kOpQuery, 0);
  Send(kBDispDensity, kBDispDensityMail, kOpReset, 0);
  Send(kBDispLineRange, kBDispLineRangeMail, kOpReset, 0);
  Send(kBDispPointRange, kBDispPointRangeMail, kOpReset, 0);
  // This falls after all three resets and before the saved settings return, so the order of these
  // mails matters.
  Send(kBDispLineRange, kBDispLineRangeMail, kOpRecalculate, 0);
  Send(kBDispDensity, kBDispDensityMail, kOpSet, density);
  Send(kBDispPointRange, kBDispPointRangeMail, kOpSet, points);
  Send(HOLDER_MANAGER_ID, kHolderBatchClose, 0, 0);
}

void HFeNotifier::RefreshBDisplayLines() {
  Send(kBDispLineRange, kBDispLineRangeMail, kOpReset, 0);
  // Read after the line range's reset but before the density's own, which would otherwise come
  // first and lose the value to set back.
  const intptr_t density = Send(kBDispDensity, kBDispDensityMail, kOpQuery, 0);
  Send(kBDispDensity, kBDispDensityMail, kOpReset, 0);
  Send(kBDispDensity, kBDispDensityMail, kOpSet, density);
}

void HFeNotifier::NotifyProbeGeneralInfo() {
  const HProbeSockets& sockets = HProbeLink::GetInstance().Sockets();
  m_request[0] = sockets.current;
  m_request[1] = sockets.inUse;
  // Asked for with a direct send, so all three entries are filled before the record's address is
  // posted.
  m_request[2] = static_cast<int32_t>(Send(kFeExamMode, kFeExamModeMail, kOpQuery, 0));
  // A posted mail outlives the call: its sender must too, or the record
  // handed on names an object that is gone.
  static HObject poster;
  poster.PostMail(CHIEF_CTRL_ID, kProbeExamRequest, 0, Ptr(m_request));
}
