#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"

namespace {
HImgPostProcAlgmBC* CreateAlgorithm(bool cine) {
  HImgFactory* f = HImgFactory::GetInstance();
  return f ? f->CreatePostProcBc(cine) : nullptr;
}
}  // namespace

HImgPostProcBc::HImgPostProcBc() : m_current(CreateAlgorithm(false)), m_real(m_current) {}

void HImgPostProcBc::SetRun(bool on) {
  m_run = on;
  if (on && m_real) m_current = m_real;
}

bool HImgPostProcBc::Process() {
  if (!m_current) return false;
  const int32_t record[4] = {HBaseImgParam::GetInstance()->GetCurBcSn(), -1, -1, -1};
  return m_current->Process(record);
}

int32_t HImgPostProcBc::OnCommand(uint32_t request, intptr_t argument) {
  switch (request) {
    case 1030: {
      // Cine review: the cine version of the algorithm takes over.
      if (!m_cine) m_cine = CreateAlgorithm(true);
      if (!m_cine) return 0;
      m_current = m_cine;
      if (argument) m_cineValue = *reinterpret_cast<const int32_t*>(argument);
      const int32_t* record = reinterpret_cast<const int32_t*>(argument);
      return record && m_current->Process(record) ? 1 : 0;
    }
    case 1027: {
      const int32_t* record = reinterpret_cast<const int32_t*>(argument);
      return record && m_current && m_current->Process(record) ? 1 : 0;
    }
    default:
      return 0;
  }
}
