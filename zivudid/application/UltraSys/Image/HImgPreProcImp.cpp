#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"

#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/framework/arch/HMsgManager.h"

HImgPreProcImp::HImgPreProcImp(HImgFactoryImp* owner) : m_raw(kRawBytes), m_owner(owner) {}

HImgPreProcImp::~HImgPreProcImp() {
  if (m_owner) m_owner->ForgetPreProc(this);
}

int32_t HImgPreProcImp::OnCommand(uint32_t request, int32_t kind, intptr_t argument) {
  switch (request) {
    case 1025:
      SetRunning(1);
      HFeImgParam::GetInstance().m_nPacketCount = 0;
      m_source.Reset();
      m_parser.ResetProcessors();
      return 1;
    case 1026:
      SetRunning(0);
      m_parser.Stop();
      return 1;
    case 1031:
      m_parser.SetDump(argument != 0);
      return 1;
    case 1071:
      m_parser.SetEcgLoopCounter(reinterpret_cast<void*>(argument));
      return 1;
    default:
      // Zivudid commands reach the parser only below the request numbers.
      if (kind >= 4 && kind <= 6 && request < 512) return m_parser.OnZivudidCommand(request, kind, argument);
      return 1;
  }
}

bool HImgPreProcImp::ReadPass(int32_t eventIndex) {
  uint8_t* buffer = m_parser.GetBuffer();
  int32_t length = 0;
  if (HRealDevice* device = HRealDevice::GetInstance(); device && device->IsBoardOpen()) {
    if (!device->ReadBlock(buffer, 0x100000, eventIndex)) return false;
    length = 0x100000;
  } else if (!m_source.ReadFrame(buffer, m_parser.GetBufferSize(), &length)) {
    return false;
  }
  return m_parser.Parse(buffer, length, reinterpret_cast<intptr_t>(&m_bc), reinterpret_cast<intptr_t>(&m_volume));
}

bool HImgPreProcImp::RawPoll() {
  int32_t length = 0;
  if (!m_source.Poll(m_raw.data(), kRawBytes, &length)) return false;
  return m_parser.Parse(m_raw.data(), length, reinterpret_cast<intptr_t>(&m_bc), reinterpret_cast<intptr_t>(&m_volume));
}

bool HRealDeviceImp::ReadBlock(void* buffer, int32_t size, int32_t eventIndex) {
  return HBackboneDev::Instance().ReadRegisters(buffer, size, eventIndex);
}

bool HRealDeviceImp::SetDataEvent(HOperationSystem::HEvent* event) {
  return HBackboneDev::Instance().IsOpen() && HBackboneDev::Instance().RegisterEvent(event);
}

bool HRealDeviceImp::ClearDataEvent() { return HBackboneDev::Instance().ReleaseEvent(); }

// Lost packages are reported on every link: USB probes have no board, and
// their losses matter as much.
void HRealDeviceImp::ReportPackageLost() { PostToAppThread(MAIL_PACKAGE_LOST, 0, 0); }

bool HRealDeviceImp::IsBoardOpen() { return HBackboneDev::Instance().IsOpen(); }

void HRealDeviceImp::ReportSaveStatus(int32_t status, int32_t value) {
  PostToAppThread(MAIL_SAVE_STATUS, static_cast<uint16_t>(status), value);
}

void HRealDeviceImp::NotifyProgress(int32_t value, int32_t kind) {
  PostToAppThread(MAIL_DEVICE_PROGRESS, static_cast<uint16_t>(kind), value);
}
