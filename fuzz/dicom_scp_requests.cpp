// One association served by our SCP from the requestor's bytes: negotiation,
// then C-ECHO, C-STORE into files and storage commitment reports until the
// stream ends. What a store leaves behind is removed after each input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "fuzz/FuzzPeer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCP.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"

namespace {
// As the framework's SCP job processor: stores go to the folder, reports are
// taken by the job that waits for them.
class Notifier : public DcmServiceProgressNotifyInterface {
 public:
  const DcmStatus& Notify(DcmULService* service) override {
    DcmSCP* scp = static_cast<DcmSCP*>(service);
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0001) scp->SetStorePath("D:\\in");
    if (scp->GetNotifyKind() == 0 && scp->GetCommandField() == 0x0100) delete scp->TakeReportDataset();
    return DCM_NORMAL;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& root = FuzzDicomSetUp();
  if (size > (1u << 20)) return 0;
  static DcmConfigParam config = [] {
    DcmConfigParam c;
    c.UseAllTransferSyntaxes();
    std::snprintf(c.m_local.aeTitle, 17, "%s", "HALSCP");
    c.m_local.maxPDU = 0x4000;
    c.m_remote.maxPDU = 0x4000;
    return c;
  }();
  Notifier notifier;
  {
    DcmSCP scp;
    scp.UseOwnPDUBuffer(0x4000 + 128);
    scp.SetConfig(&config);
    scp.SetSocket(new FuzzPeerSocket(data, size));
    scp.SetReceiveTimeout(1);
    if (scp.InitSCPParam().IsGood()) {
      scp.SetProgressNotify(&notifier);
      if (scp.AcceptAssociation().IsGood()) scp.ExcuteSCPService();
    }
  }
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(root + "/D/in", ec)) std::filesystem::remove(e.path(), ec);
  return 0;
}
