#include "zivudid/component/imaging/dispmode/HWideViewModeStates.h"

#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

void HWideViewCaptureMode::PrepareCapture(int32_t lines, const HViewRect& picture) {
  AuxImaging::HAuxImagePara& p = AuxImaging::HAuxImagePara::Instance();
  p.ClearPanorama();
  // The panorama takes the B picture's place, its thumbnail that place's
  // lower right corner.
  const int32_t w = picture.Width(), h = picture.Height();
  if (w > 224 && h > 168) {
    p.SetViewRect(picture.left, picture.top, w, h, 0);
    p.SetViewRect(picture.right - 224, picture.bottom - 168, 224, 168, 1);
  }
  const int32_t vw = p.View(0).width, vh = p.View(0).height;
  p.SetRoi(6, 0, vh - 7, vw - 1);
  p.SetLineRange(0, lines - 1, 512);
  p.m_SweepStepPx = AuxImaging::HAuxImagePara::kSweepLinesPerFrame * vw / (lines > 0 ? lines : 1);
  p.m_NavEnabled = true;
  p.SetViewOn(true, 0);
  // Until the grey-map editor hands the wide view its table, the levels
  // show as the B picture's gray ramp.
  if (p.BlackMap()[127] == 0) {
    uint32_t ramp[256];
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = i * 0x010101U;
    p.SetBlackMap(ramp, 256);
  }
}

void HWideViewCaptureMode::OnEnter(HNestedStateContext& context) {
  HSingleBState::OnEnter(context);
  HViewRect picture;
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    if (const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0)) picture = r->imageRect;
  }
  PrepareCapture(HFeImgParam::GetInstance().m_Bc.BLineCount, picture);
  HRealImgCmd::GetInstance().SelectWvPostProc();
}

void HWideViewCaptureMode::OnExit(HNestedStateContext&) {
  HRealImgCmd::GetInstance().SelectBcPostProc();
  AuxImaging::HAuxImagePara::Instance().SetViewOn(false, 0);
}

bool HWideViewCaptureMode::HandleEvent(HDispModeContext& c, const HModeEvent& event) {
  if (event.code == ModeEvent::kWideView) {
    c.ChangeMode(HDispModeContext::kB1);
    return true;
  }
  return HSingleBState::HandleEvent(c, event);
}
