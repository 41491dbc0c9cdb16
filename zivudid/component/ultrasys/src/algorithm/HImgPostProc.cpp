#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {
HImgPostProcAlgmBC* CreateAlgorithm(bool cine) {
  HImgFactory* f = HImgFactory::GetInstance();
  return f ? f->CreatePostProcBc(cine) : nullptr;
}
}  // namespace

HImgPostProcBc::HImgPostProcBc() : m_current(CreateAlgorithm(false)), m_real(m_current) {}

void HImgPostProcBc::SetRun(bool on) {
  m_run = on;
  if (!on) return;
  m_real = CreateAlgorithm(false);
  m_current = m_real;
  if (m_current) m_current->Restart();
}

bool HImgPostProcBc::Process() {
  if (!m_current) return false;
  const int32_t record[4] = {HBaseImgParam::GetInstance()->GetCurBcSn(), -1, -1, -1};
  return m_current->Process(record);
}

int32_t HImgPostProcBc::OnCommand(uint32_t request, intptr_t argument) {
  if (request == 1030) {
    // Cine review: the cine version of the algorithm takes over.
    m_cine = CreateAlgorithm(true);
    if (!m_cine) return 0;
    m_current = m_cine;
    const auto* record = reinterpret_cast<const int32_t*>(argument);
    m_cineValue = record ? record[0] : 0;
    if (record) m_current->Process(record);
    return 0;
  }
  if (request == 1067) {
    RedrawAll();
    return 0;
  }
  if (request == 1068) {
    if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->FreeRedrawBuffer();
    return 0;
  }
  HImgPostProcAlgmBC* a = m_current;
  if (!a) return 0;
  switch (request) {
    case 1027: a->Redisplay(static_cast<int32_t>(argument)); break;
    case 1032: a->CopyLines(argument); break;
    case 1051: a->InitCardiacBorder(argument); break;
    case 1052: a->SearchCardiacApex(argument); break;
    case 1053: a->DetectCardiacBorder(argument); break;
    case 1054: a->InterpolateCardiacBorder(argument); break;
    case 1055: a->DetectImtBorder(argument); break;
    case 1056: a->InterpolateImtBorder(argument); break;
    case 1059: a->SpareA(); break;
    case 1060: a->SpareB(); break;
    case 1087: a->SpareD(argument); break;
    case 1088: a->SpareE(argument); break;
    case 1089: a->SpareF(); break;
    case 1124: a->SpareC(argument); break;
    default: break;
  }
  return 0;
}

void HImgPostProcBc::RedrawAll() {
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->AllocRedrawBuffer();
  HBaseImgParam* base = HBaseImgParam::GetInstance();
  // The images cannot come or go while they are redrawn.
  base->Lock();
  if (HImgPostProcAlgmBC* a = m_current) {
    for (int32_t i = 0; i < HBaseImgParam::GetBcCount(); ++i) {
      const uint8_t before = a->m_forcedDisplay;
      a->m_forcedDisplay = 1;
      a->Redisplay(HBaseImgParam::GetBcSn(i));
      a->m_forcedDisplay = before;
    }
  }
  base->Unlock();
}
