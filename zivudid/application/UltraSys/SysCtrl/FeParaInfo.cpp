#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

#include <cmath>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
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

int32_t FeParaInfo::BGainLevelOf(int32_t index) {
  // Fine steps at both ends of the range, coarse ones in the middle.
  static constexpr int32_t kLevels[54] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 12, 14, 16, 18, 20, 22, 24,
                                          26, 28, 30, 33, 36, 39, 42, 45, 48, 51, 54, 57, 60, 63, 66, 69, 72, 74,
                                          76, 78, 80, 82, 84, 86, 88, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
  return index >= 0 && index < 54 ? kLevels[index] : 0;
}

namespace {
void Notify(int32_t receiver, int32_t mail) {
  HObject sender;
  sender.SendMail(receiver, mail, 0, 0);
}
}  // namespace

void SendPostParaChangeBegin() { Notify(POST_TRANSMITTER_ID, FeMail::kPostParaChangeBegin); }
void SendPostParaChangeEnd() { Notify(POST_TRANSMITTER_ID, FeMail::kPostParaChangeEnd); }
void SendPostPara(const void* record, int32_t size, int32_t list, int32_t id) {
  HRealPostParaChangedInfo para{list, id, record, size};
  HObject sender;
  sender.SendMail(POST_TRANSMITTER_ID, FeMail::kPostPara, static_cast<uint16_t>(id),
                  reinterpret_cast<intptr_t>(&para));
}
void SendScanStopped() { Notify(FeMail::kScanStateReceiver, FeMail::kScanStopped); }

namespace {
// Down to one decimal; the tolerance keeps a float such as 0.7f (stored a
// hair below) at 0.7.
float OneDecimal(float v) { return static_cast<float>(std::floor(static_cast<double>(v) * 10.0 + 1e-4) / 10.0); }
}  // namespace

void SendAcousticOutput(float mi, float tis, float tib, float tic) {
  FeAcousticOutput out;
  out.mi = OneDecimal(mi);
  out.tis = OneDecimal(tis);
  out.tib = OneDecimal(tib);
  out.tic = OneDecimal(tic);
  // Op 4: the display takes the values as its own and shows them.
  constexpr uint16_t kOpSet = 4;
  HObject sender;
  sender.SendMail(FeMail::kAcousticDisplay, FeMail::kAcousticOutput, kOpSet, reinterpret_cast<intptr_t>(&out));
}
