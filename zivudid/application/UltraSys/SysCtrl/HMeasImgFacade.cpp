#include "zivudid/application/UltraSys/SysCtrl/HMeasImgFacade.h"

#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

HMeasImgFacade& HMeasImgFacade::GetInstance() {
  static HMeasImgFacade facade;
  return facade;
}

intptr_t HMeasImgFacade::RunImageAlgorithm(uint32_t command, void* block) {
  HRealImgCmd& cmd = HRealImgCmd::GetInstance();
  switch (command) {
    case 1051: return cmd.InitCardiacBorder(block);
    case 1052: return cmd.SearchCardiacApex(block);
    case 1053: return cmd.DetectCardiacBorder(block);
    case 1054: return cmd.InterpolateCardiacBorder(block);
    case 1055: return cmd.DetectImtBorder(block);
    case 1056: return cmd.InterpolateImtBorder(block);
    default: return 0;
  }
}

bool HMeasImgFacade::BeginImageData(int32_t ticks) { return HRealImgCmd::GetInstance().RedrawAll2dWithin(ticks); }

bool HMeasImgFacade::EndImageData(int32_t ticks) { return HRealImgCmd::GetInstance().FreeRedrawWithin(ticks); }

bool HMeasImgFacade::GetDisplayBuffer(const uint8_t** buffer, int32_t* width, int32_t* height) {
  const uint8_t* data = nullptr;
  int32_t w = 0, h = 0;
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) {
    data = tool->GetRedrawBuffer();
    w = tool->GetGlobalWord1();
    h = tool->GetGlobalWord2();
  }
  if (buffer) *buffer = data;
  if (width) *width = w;
  if (height) *height = h;
  return data != nullptr;
}

HFeAutoTracePara* HMeasImgFacade::GetAutoTraceParams() { return &HFeImgParam::GetInstance().m_AutoTrace; }
