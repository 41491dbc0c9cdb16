#include "zivudid/component/ultrasys/src/algorithm/HImgPostProc.h"

#include <atomic>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgFactory.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HScreenImg.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWideViewRender.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepReal.h"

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
  // Under cine review the review's own requests draw (they name the area);
  // the live step has nothing to show.
  if (!m_current || m_current == m_cine) return false;
  const int32_t record[4] = {HBaseImgParam::GetInstance()->GetCurBcSn(), -1, -1, -1};
  return m_current->Process(record);
}

void HImgPostProcBc::StartKeeping() {
  // A sweep follows no earlier picture: persistence starts over.
  m_real = CreateAlgorithm(false);
  if (!m_real) return;
  m_real->Restart();
  const int32_t record[4] = {HBaseImgParam::GetInstance()->GetCurBcSn(), -1, -1, -1};
  m_real->StartKeeping(record);
}

bool HImgPostProcBc::Keep() {
  if (!m_real) return false;
  const int32_t record[4] = {HBaseImgParam::GetInstance()->GetCurBcSn(), -1, -1, -1};
  return m_real->Keep(record);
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
  if (request == 1067) return RedrawAll() ? 1 : 0;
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

bool HImgPostProcBc::RedrawAll() {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const bool made = tool && tool->AllocRedrawBuffer();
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
  // The screen the images were drawn again on is the copy the askers read:
  // the whole screen fills the buffer, row after row.
  static_assert(HRealImgGlobal::kRedrawBufferBytes ==
                HRealImgGlobal::kScreenWidth * HRealImgGlobal::kScreenHeight * static_cast<int32_t>(sizeof(uint32_t)));
  if (uint8_t* copy = tool ? tool->GetRedrawBuffer() : nullptr) {
    const bool copied = HImgDisplayRenderer::GetInstance()->CopyFrame(
        reinterpret_cast<uint32_t*>(copy), HRealImgGlobal::kScreenWidth, HRealImgGlobal::kScreenHeight);
    tool->SetRedrawSize(copied ? HRealImgGlobal::kScreenWidth : 0, copied ? HRealImgGlobal::kScreenHeight : 0);
  }
  return made;
}

// ------------------------------------------------------------- wide view

namespace {
using AuxImaging::HAuxImagePara;

// The 2-D image output: the views go to the display frame.
class DisplayOutput : public AuxImaging::HWideViewOutput {
 public:
  void Show(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom,
            int32_t rowLength) override {
    HImgDisplayRenderer::GetInstance()->Blit(pixels, HViewRect{left, top, right, bottom}, rowLength);
  }
};

std::atomic<AuxImaging::HWideViewOutput*> g_wideOutput{nullptr};
}  // namespace

HImgPostProcWv::HImgPostProcWv() = default;
HImgPostProcWv::~HImgPostProcWv() { HAuxImagePara::Instance().SetRefresher(nullptr); }

void HImgPostProcWv::SetOutput(AuxImaging::HWideViewOutput* output) { g_wideOutput.store(output); }

AuxImaging::HWideViewOutput& HImgPostProcWv::Output() {
  static DisplayOutput display;
  AuxImaging::HWideViewOutput* o = g_wideOutput.load();
  return o ? *o : display;
}

void HImgPostProcWv::SetRun(bool on) {
  HAuxImagePara& p = HAuxImagePara::Instance();
  if (!m_render) m_render = std::make_unique<AuxImaging::HWideViewRender>(p, Output());
  if (on == m_run) return;
  m_run = on;
  if (on) {
    BeginRun();
    return;
  }
  p.m_RealTime = false;
  if (!m_real) return;
  m_real->Step();
  p.SetFrameTableSize(m_real->FramesStitched());
  for (int32_t i = 0; i < m_real->FramesStitched(); ++i)
    p.SetFramePlace(i, m_real->FrameNumbers()[static_cast<size_t>(i)],
                    m_real->Origin() + m_real->Placements()[static_cast<size_t>(i)]);
  m_real->GetResult(false, 1.0F);
  m_real->Release();
  RenderBoth();
}

// A new run takes the geometry valid now: its pieces are made new.
void HImgPostProcWv::BeginRun() {
  HAuxImagePara& p = HAuxImagePara::Instance();
  HImgFactory* f = HImgFactory::GetInstance();
  HImgFactory fallback;
  HImgFactory& factory = f ? *f : fallback;
  m_capture.reset(factory.CreateWideCapture());
  m_real.reset(factory.CreateWideReal(0));
  if (m_capture) m_capture->Reset();
  if (m_real) m_real->Init(m_capture.get());
  p.ClearPanorama();
  m_speedTold = AuxImaging::HWidesweepReal::kFollowing;
  p.SetStatus(m_speedTold);
  p.m_RealTime = true;
  p.SetViewOn(true, 0);
}

bool HImgPostProcWv::Renew() {
  if (!m_run) return false;
  // What the old geometry stitched is dropped, not finished: the sweep
  // starts again from the next frame.
  if (m_real) m_real->Release();
  BeginRun();
  if (m_render) m_render->Render(0, true);
  return true;
}

bool HImgPostProcWv::Process() {
  if (!m_run || !m_real || !m_render || !m_real->Step()) return false;
  m_real->GetResult(true, 1.0F);
  m_render->Render(0, true);
  // The application prompts the hand only when its speed class changes.
  if (m_real->State() != m_speedTold) {
    m_speedTold = m_real->State();
    if (HRealDevice* device = HRealDevice::GetInstance()) device->ReportSweepSpeed();
  }
  return true;
}

void HImgPostProcWv::RenderBoth() {
  if (!m_render) return;
  m_render->Render(0, true);
  m_render->Render(1, true);
}

int32_t HImgPostProcWv::OnCommand(uint32_t request, intptr_t argument) {
  if (request == 1042 && argument == 0 && !m_run) RenderBoth();
  return 0;
}

void HImgPostProcWv::Leave() {
  ++m_leaves;
  // The B stage draws its picture in the views' place from now on.
  m_run = false;
  HAuxImagePara::Instance().m_RealTime = false;
}
