#include "zivudid/application/UltraSys/Image/HImagingStarter.h"

#include <memory>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/probedata/HPodFileSys.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/media/HH264LiveStream.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HVirtualMachine.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"

namespace {
// The engine's pre-processed 2-D frames and M lines.
constexpr int64_t k2dBytes = 10485760;
constexpr int64_t kMBytes = 8192LL * 544;
constexpr uint32_t kRegisterSelector = 0x12;
}  // namespace

HImagingStarter& HImagingStarter::Instance() {
  static HImagingStarter starter;
  return starter;
}

void HImagingStarter::MakeCineMemories() {
  HRealCineDevice& cine = HRealCineDevice::GetInstance();
  if (HBaseImgParam::GetBcCount() == 0) HBaseImgParam::AddBcParam();
  if (HBaseImgParam::GetMCount() == 0) HBaseImgParam::AddMParam();
  m_block2d.assign(static_cast<size_t>(k2dBytes), 0);
  m_blockM.assign(static_cast<size_t>(kMBytes), 0);
  HRealCinePartitionDesc d;
  d.kind = CINE_KIND_PRE_2D;
  d.storage = CINE_STORAGE_MEMORY;
  d.totalBytes = k2dBytes;
  d.frameSize = 32 + 256 * 512;
  d.block = m_block2d.data();
  cine.CreatePartition(d);
  // One B area shows the scanned image until the display modes lay out
  // their areas: its record, its place in the active list and its display
  // cine.
  const int32_t area = 0;
  HBaseImgParam::GetInstance()->SetActiveAreas(&area, 1);
  if (HBeImgRecord* R = HBeImgParam::GetInstance()->GetRecord(area)) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    R->active = true;
    R->imageId = HBaseImgParam::GetBcSn(0);
    R->lineRange = HLineRange{0, DSC_MAX_LINES - 1, 0.0f, static_cast<float>(DSC_MAX_LINES - 1)};
  }
  m_blockDisplay.assign(static_cast<size_t>(k2dBytes), 0);
  d.kind = CINE_KIND_2D;
  d.index = static_cast<uint8_t>(area);
  d.block = m_blockDisplay.data();
  cine.CreatePartition(d);
  d.index = 0;
  d.kind = CINE_KIND_M;
  d.totalBytes = kMBytes;
  d.frameSize = 544;
  d.block = m_blockM.data();
  cine.CreatePartition(d);
}

bool HImagingStarter::Start(HUsbTransport* transport) {
  if (m_started) return true;
  InstallUsbTransport(transport);
  HRealDevice::Install(new HRealDeviceImp);
  auto factory = std::make_unique<HImgFactoryImp>();
  m_factory = factory.get();
  HImgFactoryCtrl::GetInstance().SetFactory(std::move(factory));
  MakeCineMemories();
  // The probe manager and the bitstream service exist before the threads.
  HUsbProbeMng* mng = HUsbProbeMng::Instance();
  HH264LiveStream::GetInstance();
  m_started = HVirtualMachine::GetInstance().Start();
  // The 2-D image list is in place: the 2-D thread takes its B/C stage.
  HRealImgCmd::GetInstance().SelectBcPostProc();
  if (mng->BuildProbeList() > 0 && !mng->GetProbeList().empty())
    mng->SelectProbe(mng->GetProbeList().front().descriptor->GetNumber(), "", 1);
  return m_started;
}

void HImagingStarter::StartFrontEnd(int32_t probeId) {
  // The calculator's first bracket level closes here, which writes the
  // whole register image.
  HFeParamFacade::SetProbeAndExam(probeId, 0);
  HFeParamFacade::EndParaChange();
}

int32_t HImagingStarter::OpenedProbeId() const {
  HUsbProbeMng* mng = HUsbProbeMng::Existing();
  return mng && mng->IsOpened() ? mng->GetProbeId(false) : -1;
}

void HImagingStarter::Stop() {
  if (!m_started) return;
  Freeze();
  HVirtualMachine::GetInstance().Stop();
  HFeParamCalc::DeleteInstance();
  HUsbProbeMng::DestroyInstance();
  HRealDevice::Install(nullptr);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_PRE_2D, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_M, -1);
  HRealCineDevice::GetInstance().RemovePartition(CINE_KIND_2D, 0);
  HImgFactoryCtrl::GetInstance().Release();
  m_factory = nullptr;
  InstallUsbTransport(nullptr);
  m_started = false;
}

bool HImagingStarter::SetScanMode(int32_t code, bool ecg) {
  ApplyScanModeFlags(code, ecg);
  // What a USB probe delivers: 256 PW samples and 16 M lines a block.
  HFeImgParam& fe = HFeImgParam::GetInstance();
  fe.m_Pw.ReadDotCount = 256;
  fe.m_M.ReadLineCount = 16;
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  if (cine) {
    cine->Reset();
    cine->SetFrameSize(32 + (fe.m_Bc.BLineCount + (g_bModeC ? fe.m_Bc.CLineCount : 0)) * 512);
  }
  return HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 1, static_cast<uint32_t>(code));
}

void HImagingStarter::Unfreeze() {
  HVirtualMachine::GetInstance().Unfreeze();
  HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 15, 1);
}

void HImagingStarter::Freeze() {
  HBackboneDev::Instance().WriteCtrlReg(kRegisterSelector, 15, 2);
  HVirtualMachine::GetInstance().Freeze();
}

int32_t HImagingStarter::FramesStored2d() {
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
}
