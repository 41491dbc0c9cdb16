#include "zivudid/application/UltraSys/HImgMenuCtrl.h"

#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

int32_t HImgMenuCtrl::KindOfScanMode(int32_t s) {
  switch (s) {
    case 5: case 7: case 10: return 3;
    case 4: return 5;
    case 2: case 8: case 18: return 7;
    case 1: case 9: case 19: case 20: return 2;
    default: return 1;
  }
}

void HImgMenuCtrl::OnMail(HMessage& record) {
  if (record.mailId == MAIL_IMG_MENU_STATE) {
    record.result = KindOfScanMode(
        static_cast<int32_t>(SendMail(HScanModePara::kObjectId, HScanModePara::kMailId, ParaOp::kQuery, 0)));
    return;
  }
  if (record.mailId != kMenuKindMail) {
    HObject::OnMail(record);
    return;
  }
  // One step of the on/off, as the panel's 3D/4D key gives it.
  constexpr uint16_t kStepUp = 2;
  if (record.data == kVolumeKind)
    SendMail(UltraImgSysChiefCtrl::kObjectId, VolumeCaptureMail::kVolumeOnOffMail, kStepUp, 1);
}
