#include "zivudid/application/UltraSys/HImgMenuCtrl.h"

#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

void HImgMenuCtrl::OnMail(HMessage& record) {
  if (record.mailId != kMenuKindMail) {
    HObject::OnMail(record);
    return;
  }
  // One step of the on/off, as the panel's 3D/4D key gives it.
  constexpr uint16_t kStepUp = 2;
  if (record.data == kVolumeKind)
    SendMail(UltraImgSysChiefCtrl::kObjectId, VolumeCaptureMail::kVolumeOnOffMail, kStepUp, 1);
}
