#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/probedata/HPodAccess.h"

FeParaInfo& GetFeParaInfo() {
  static FeParaInfo info;
  return info;
}

void FeParaInfo::UpdateSysDepthLevel() {
  const float depth = PodGetDepthStep() * static_cast<float>(DisplayH_Level + 2);
  for (int32_t i = 0; i < 8; ++i) {
    if (depth <= PodGetBScanCtrlF7(i)) {
      SysDepth_Level = i;
      return;
    }
  }
}

namespace {
void Notify(int32_t receiver, int32_t mail) {
  HObject sender;
  sender.SendMail(receiver, mail, 0, 0);
}
}  // namespace

void SendPostParaChangeBegin() { Notify(FeMail::kPostParaTransmitter, FeMail::kPostParaChangeBegin); }
void SendPostParaChangeEnd() { Notify(FeMail::kPostParaTransmitter, FeMail::kPostParaChangeEnd); }
void SendScanStopped() { Notify(FeMail::kScanStateReceiver, FeMail::kScanStopped); }
