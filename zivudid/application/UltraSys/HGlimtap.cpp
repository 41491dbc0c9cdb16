#include "zivudid/application/UltraSys/HGlimtap.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HZivudidDspPara.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"

HGlimtap::HGlimtap(HObject* parent) : HObject(parent, kObjectId) {}

void HGlimtap::OnMail(HMessage& record) {
  if (record.mailId == kKeyMail) {
    switch (GetFeParaInfo().CurScanMode) {
      case 0:
      case 9:
      case 17:
      case 20:
        SendMail(HBTeq::kObjectId, HBTeq::kMailId, ParaOp::kToggle, 0);
        break;
      case 5:
      case 7:
      case 10:
        SendMail(HPwTeq::kObjectId, HPwTeq::kMailId, ParaOp::kToggle, 0);
        break;
      default:
        break;
    }
  } else if (record.mailId == kRestoreMail) {
    SendMail(HBTeq::kObjectId, HBTeq::kMailId, static_cast<uint16_t>(record.param), record.data);
  } else {
    return;
  }
  PublishMail(kStateChanged, 0, 0);
}
