/*
 * Gives callers one place to reach the volume cine, the B/C cine, the front and back end
 * parameters, the volume collector and the renderer. Most methods look their source up afresh at
 * each call and pass the request on, answering 0 or false when a cine or record is absent. Line
 * and sample counts, the slice size and the cine window all derive from FrontEndRanges. Showing a
 * volume takes its frames from the collector, hands them to the renderer and then marks it as
 * current in the cine.
 */
#include "zivudid/application/UltraSys/Para/HSysCtrlFacade.h"

#include <algorithm>

#include "zivudid/application/UltraSys/Image/Volume/HVolumeFrameCollector.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {
constexpr int32_t kBcCineKind = 1, kBcCineIndex = 0, kVolumeCineIndex = -1;

HRealCinePartition* VolumeCine() {
  return HRealCineDevice::GetInstance().GetCineMemory(CINE_KIND_4D, kVolumeCineIndex);
}
HRealCinePartition* BcCine() { return HRealCineDevice::GetInstance().GetCineMemory(kBcCineKind, kBcCineIndex); }

// Both ends of each range are included, so a count is last - first + 1.
struct FacadeRanges {
  int32_t firstLine, lastLine, firstSample, lastSample;
};
// While a volume is swept, the lines and samples the sweep takes (as the
// imaging core set them on the probe) are those of every slice the volume
// cine holds; the front end's box (from the volume shown) serves otherwise.
FacadeRanges FrontEndRanges() {
  // Without an imaging core, or when it has no scan ranges to give, control falls through to the
  // front end's box.
  if (IVolumeImagingCore* core = IVolumeRenderInterface::GetInstance().ImagingCore()) {
    HVolumeScanRanges swept;
    if (core->GetScanRanges(swept)) return {swept.firstLine, swept.lastLine, swept.firstSample, swept.lastSample};
  }
  const HBcFePara& b = HFeImgParam::GetInstance().m_Bc;
  return {b.RoiFirstLine, b.RoiLastLine, b.RoiFirstSample, b.RoiLastSample};
}
}  // namespace

// Made on the first call and shared by all callers, and with it the play state that ShowVolume
// reads.
HSysCtrlFacade& HSysCtrlFacade::GetInstance() {
  static HSysCtrlFacade facade;
  return facade;
}

bool HSysCtrlFacade::WriteVolumeFrame(int32_t index, const void* data, int32_t size) {
  HCineMemoryAccess cine(CINE_KIND_4D, kVolumeCineIndex);
  return cine && cine->WriteFrame(data, size, index);
}

// The position counts from the oldest index the cine reports, not from 0: with a first index of
// 40, position 3 writes frame 43. WriteVolumeFrame passes its index on unchanged.
bool HSysCtrlFacade::WriteBcFrame(const void* data, int32_t size, int32_t position) {
  HCineMemoryAccess cine(kBcCineKind, kBcCineIndex);
  return cine && cine->WriteFrame(data, size, cine->GetFirstIndex() + position);
}

int32_t HSysCtrlFacade::GetLineCount() {
  const FacadeRanges r = FrontEndRanges();
  return r.lastLine - r.firstLine + 1;
}

int32_t HSysCtrlFacade::GetSampleCount() {
  const FacadeRanges r = FrontEndRanges();
  return r.lastSample - r.firstSample + 1;
}

// One byte a sample, plus four bytes for each line and for eight more: 128 lines of 512 samples
// take 65536 + 544 = 66080 bytes.
int32_t HSysCtrlFacade::GetVolumeSliceBytes() {
  const int32_t lines = GetLineCount();
  return lines * GetSampleCount() + (lines + 8) * 4;
}

void HSysCtrlFacade::GetFrontEndRanges(int32_t& firstLine, int32_t& lastLine, int32_t& firstSample,
                                       int32_t& lastSample) {
  // Read once, so that the four values belong to the same source, sweep or box.
  const FacadeRanges r = FrontEndRanges();
  firstLine = r.firstLine;
  lastLine = r.lastLine;
  firstSample = r.firstSample;
  lastSample = r.lastSample;
}

int32_t HSysCtrlFacade::GetVolumeCapacity() { return ProgramVolumeCollector().GetPendingSlices(); }

int32_t HSysCtrlFacade::GetVolumeLimit() { return ProgramVolumeCollector().GetMaxVolumes(); }

void HSysCtrlFacade::SetVolumeLimit(int32_t limit) { ProgramVolumeCollector().SetMaxVolumes(limit); }

void HSysCtrlFacade::SetVolumeSource(intptr_t source) { ProgramVolumeCollector().SetExternalCapture(source); }

uint16_t HSysCtrlFacade::GetBackEndValue() {
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
  return r ? r->bSamplesPerLine : 0;
}

int32_t HSysCtrlFacade::GetBackEndSpan() {
  // The sample bounds run from 0 to the last sample of a line.
  return GetBackEndValue();
}

int32_t HSysCtrlFacade::GetBackEndRangeLength() {
  HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(0);
  return r ? r->lineRange.last - r->lineRange.first + 1 : 0;
}

uint32_t HSysCtrlFacade::GetBcFrameValue() {
  HRealCinePartition* cine = BcCine();
  return cine ? static_cast<uint32_t>(cine->GetFrameSize()) : 0;
}

int32_t HSysCtrlFacade::GetBcFrameCount() {
  HCineMemoryAccess cine(kBcCineKind, kBcCineIndex);
  return cine ? cine->GetFrameCount() : 0;
}

// Each lock needs its matching unlock. Both look the partition up for themselves and do nothing
// when there is none.
void HSysCtrlFacade::LockBcCine() {
  if (HRealCinePartition* cine = BcCine()) cine->Lock();
}

void HSysCtrlFacade::UnlockBcCine() {
  if (HRealCinePartition* cine = BcCine()) cine->Unlock();
}

void HSysCtrlFacade::LockVolumeCine() {
  if (HRealCinePartition* cine = VolumeCine()) cine->Lock();
}

void HSysCtrlFacade::UnlockVolumeCine() {
  if (HRealCinePartition* cine = VolumeCine()) cine->Unlock();
}

int32_t HSysCtrlFacade::GetVolumeCount() {
  HCineMemoryAccess cine(CINE_KIND_4D, kVolumeCineIndex);
  return cine && cine->GetVolumeInfo() ? cine->GetVolumeInfo()->GetCount() : 0;
}

// The index is compared with the cine's frame indexes, both ends included. An empty cine accepts
// none, whatever its bounds say.
bool HSysCtrlFacade::IsVolumeIndexValid(int32_t index) {
  HCineMemoryAccess cine(CINE_KIND_4D, kVolumeCineIndex);
  return cine && cine->GetFrameCount() > 0 && index >= cine->GetFirstIndex() && index <= cine->GetLastIndex();
}

// The index counts from 1 while the collector and the cine's volume list count from 0, so 3 shows
// entry 2. On false nothing has been sent to the renderer.
bool HSysCtrlFacade::ShowVolume(int32_t index) {
  HImgDef::VolumeInfo volume;
  // The store clamps the index into the volumes it holds.
  if (!ProgramVolumeCollector().GetVolume(index - 1, volume) || volume.frameCount < 1) return false;
  HVolumeFrameStatus shown;
  shown.flag = volume.value != 0 ? 1 : 0;
  shown.index = volume.firstFrame;
  shown.count = volume.frameCount;
  shown.limit = 0;
  IVolumeRenderInterface& render = IVolumeRenderInterface::GetInstance();
  // During cine play the status is handed over without waiting; otherwise the call waits for the
  // renderer.
  if (m_cinePlay)
    render.SetFrameStatus(shown);
  else
    render.SetFrameStatusAndWait(shown);
  HCineMemoryAccess cine(CINE_KIND_4D, kVolumeCineIndex);
  // The count must be above 0, since std::clamp is undefined when its upper bound lies below the
  // lower. With 5 volumes, index 9 marks entry 4 and index 0 marks entry 0.
  if (cine && cine->GetVolumeInfo() && cine->GetVolumeInfo()->GetCount() > 0)
    cine->GetVolumeInfo()->SetCurrent(std::clamp(index - 1, 0, cine->GetVolumeInfo()->GetCount() - 1));
  // True once the renderer has the volume, even if there was no volume list to mark.
  return true;
}

HVolumeLineWindow HSysCtrlFacade::VolumeCineWindow() {
  // The window is filled by position, so this order must match its members.
  const FacadeRanges r = FrontEndRanges();
  return {r.firstLine, r.lastLine, r.firstSample, r.lastSample};
}

// A frame status names a first frame and a count within the cine; after the remake such numbers no
// longer fit, so the renderer's status is reset too.
void HSysCtrlFacade::PrepareVolumeCine() {
  ProgramVolumeCollector().Remake(VolumeCineWindow());
  IVolumeRenderInterface::GetInstance().CurrentData().ResetFrameStatus();
}

void HSysCtrlFacade::Reset4DCine() { ProgramVolumeCollector().Restart(); }

bool HSysCtrlFacade::LoadVolumeCine(const std::vector<std::vector<uint8_t>>& slices,
                                    const std::vector<HImgDef::VolumeInfo>& volumes) {
  return ProgramVolumeCollector().Load(slices, volumes);
}

int32_t HSysCtrlFacade::GetImageToolValue() {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  // Without an image tool the fixed frame header size stands in for the tool's record header size.
  return tool ? tool->GetRecordHeaderSize() : kFrameHeaderBytes;
}

int32_t HSysCtrlFacade::NotifyDisplayWindow() { return 0; }
