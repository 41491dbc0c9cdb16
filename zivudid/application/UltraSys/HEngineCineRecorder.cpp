#include "zivudid/application/UltraSys/HEngineCineRecorder.h"

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HFileError.h"

namespace {
constexpr uint16_t kSaveFailed = 2;
}  // namespace

void HEngineCineRecorder::Start(bool prospective, int32_t ms, int32_t loops, int32_t ecgChannel,
                                const std::string& folder) {
  // The engine writes its part files right behind the folder's name.
  m_folder = folder;
  if (!m_folder.empty() && m_folder.back() != '\\') m_folder += '\\';
  HCineInterface& cine = HCineInterface::GetInstance();
  const bool asked = prospective ? cine.StartFutureSaving(ms, loops, ecgChannel, m_folder.c_str())
                                 : cine.StartLastSaving(ms, loops, ecgChannel, m_folder.c_str());
  // A recording nobody takes fails as a failed recording reports, so the
  // controller does not wait for it.
  if (!asked) PostToAppThread(MAIL_SAVE_STATUS, kSaveFailed, FILE_ERR_GENERAL);
}

void HEngineCineRecorder::End() { HCineInterface::GetInstance().StopFutureSaving(); }

void HEngineCineRecorder::Cancel(bool prospective) {
  if (prospective)
    HCineInterface::GetInstance().CancelFutureSaving();
  else
    HCineInterface::GetInstance().CancelLastSaving();
}
