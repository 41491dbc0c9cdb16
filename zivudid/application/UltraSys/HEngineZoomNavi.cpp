/*
 * Reads a B picture out of an area's cine and loads one into another's, preferring the frozen
 * range and falling back on the live cine memory when no frozen frames exist.
 */
#include "zivudid/application/UltraSys/HEngineZoomNavi.h"

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"

bool HEngineZoomNavi::ReadFrame(int32_t area, int32_t frame, std::vector<uint8_t>& out) {
  HCineInterface& cines = HCineInterface::GetInstance();
  const int32_t count = cines.GetFrozenFrameCount(HCineFamily::Bc, area);
  if (count > 0) return cines.CopyFrame(area, frame >= 1 && frame <= count ? frame : count, out);
  HCineMemoryAccess cine(CINE_KIND_2D, area);
  if (!cine || cine->GetFrameCount() <= 0 || cine->GetFrameSize() <= 0) return false;
  // The frame is read into a local buffer first, so a failed read leaves the caller's out
  // untouched.
  std::vector<uint8_t> newest(static_cast<size_t>(cine->GetFrameSize()));
  if (!cine->ReadFrame(newest.data(), cine->GetFrameSize(), cine->GetLastIndex())) return false;
  out = std::move(newest);
  return true;
}

void HEngineZoomNavi::WriteFrame(int32_t area, const std::vector<uint8_t>& frame) {
  if (!frame.empty()) HCineInterface::GetInstance().LoadFrames(HCineFamily::Bc, area, {frame});
}
