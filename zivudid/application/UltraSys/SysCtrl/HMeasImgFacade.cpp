/*
 * Passes each measurement request on to one of the imaging side's singletons: the 2-D thread's
 * command object, the imaging tool or the front-end parameters. It keeps no state of its own, so
 * the order of calls is the caller's duty: BeginImageData, then GetDisplayBuffer and the reading,
 * then EndImageData. The tool is looked up anew on each call and may be null, which the methods
 * that use it turn into an empty answer.
 */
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
  // Each output may be null if the caller does not want it. The others are written even on
  // failure, so no stale size is left behind.
  if (buffer) *buffer = data;
  if (width) *width = w;
  if (height) *height = h;
  return data != nullptr;
}

HFeAutoTracePara* HMeasImgFacade::GetAutoTraceParams() { return &HFeImgParam::GetInstance().m_AutoTrace; }

int32_t HMeasImgFacade::FirstHeldColumn(int16_t strip) {
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  // The -1 cannot pass for a column: ReadEnvelopeColumns refuses a negative first column.
  return tool ? tool->FirstHeldColumn(strip) : -1;
}

bool HMeasImgFacade::ReadEnvelopeColumns(int16_t strip, int32_t first, int32_t last, int32_t kind,
                                         std::vector<int16_t>& out) {
  // Emptied before the checks, so a refused range does not leave an earlier result in the vector.
  out.clear();
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  // The range bounds the loop: a caller's columns are not trusted.
  if (!tool || first < 0 || last < first || last >= HRealImgTool::kMaxTraceColumns || kind < 0 || kind > 2)
    return false;
  int16_t trace[3];
  // Both ends count: columns 10 to 12 give three values, and out[i] belongs to column first + i. A
  // column that cannot be read still takes its place, as -1, so the later ones do not shift.
  out.reserve(static_cast<size_t>(last - first + 1));
  for (int32_t column = first; column <= last; ++column)
    out.push_back(tool->ReadColumnTrace(strip, column, trace) ? trace[kind] : static_cast<int16_t>(-1));
  return true;
}

HSpecCycleMark HMeasImgFacade::GetCycleMark(int16_t strip) {
  const HRealImgTool* tool = HRealImgTool::GetInstance();
  return tool ? tool->GetCycleMark(strip) : HSpecCycleMark();
}

void HMeasImgFacade::RedrawStrip(int16_t strip) { HRealImgCmd::GetInstance().RedrawTimeLine(strip, 0); }
