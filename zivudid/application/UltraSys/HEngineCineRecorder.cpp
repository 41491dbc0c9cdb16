#include "zivudid/application/UltraSys/HEngineCineRecorder.h"

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"

void HEngineCineRecorder::Start(bool prospective, int32_t ms, int32_t loops, int32_t ecgChannel,
                                const std::string& folder) {
  // The engine writes its part files right behind the folder's name.
  m_folder = folder;
  if (!m_folder.empty() && m_folder.back() != '\\') m_folder += '\\';
  HCineInterface& cine = HCineInterface::GetInstance();
  if (prospective)
    cine.StartFutureSaving(ms, loops, ecgChannel, m_folder.c_str());
  else
    cine.StartLastSaving(ms, loops, ecgChannel, m_folder.c_str());
}

void HEngineCineRecorder::End() { HCineInterface::GetInstance().StopFutureSaving(); }

void HEngineCineRecorder::Cancel(bool prospective) {
  if (prospective)
    HCineInterface::GetInstance().CancelFutureSaving();
  else
    HCineInterface::GetInstance().CancelLastSaving();
}
