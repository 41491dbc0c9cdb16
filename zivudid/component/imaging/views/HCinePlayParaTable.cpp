/*
 * Gathers what a change batch asks of pictures on the screen and carries it out in one pass. The
 * Add and Set methods file requests so that each is held once; Apply drops those a cine replay
 * covers, moves the rest out of the members and sends them through the Services functions. Whether
 * an image still exists is checked when its request is carried out, not when it is filed. Keys
 * pack kind, memory and image number into one 32-bit value, so each number has to fit its field.
 */
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"

#include <algorithm>
#include <utility>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

namespace {

// Keeps the order of first arrival; a repeated value changes nothing.
template <typename T>
void AddOnce(std::vector<T>& list, T value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
}

template <typename T>
void Erase(std::vector<T>& list, T value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// The kind sign-extended before the shift, as the keys are made.
uint32_t KindBits(int16_t kind) { return static_cast<uint32_t>(static_cast<int32_t>(kind)); }

// Memory 2 and image 5 give 0x00020005. DropSuperseded reads the image back from the low 16 bits.
uint32_t Key2D(const HImgDef::PlayCinePara& p) {
  return static_cast<uint32_t>(p.cineIndex) << 16 | static_cast<uint32_t>(p.imageId);
}

// Kind in the upper half, then one byte each for memory and image: kind 4, memory 1, image 2 give
// 0x00040102. A memory or image number above 255 would run into the neighbouring field.
uint32_t KeyTimeline(int16_t kind, const HImgDef::PlayCinePara& p) {
  return (KindBits(kind) << 8 | static_cast<uint32_t>(p.cineIndex)) << 8 | static_cast<uint32_t>(p.imageId);
}

// The program's own services: the imaging threads' windows, the scan
// tables, the front end, the engine's records and cine memories.
HCinePlayParaTable::Services ProgramServices() {
  HCinePlayParaTable::Services s;
  s.request = [](bool timeline, uint32_t message, uintptr_t kind, intptr_t argument) {
    HRealImgTool::SendToThread(GetImgWindow(timeline ? IMG_WINDOW_TIMELINE : IMG_WINDOW_2D), message, kind,
                               argument);
  };
  s.rebuildArea = [](int32_t area) { HDscCoefCtrl::GetInstance()->UpdateArea(area); };
  s.startScanning = [] {
    if (HFeParamCalc* calc = HFeParamCalc::GetInstance()) calc->StartScanning();
  };
  s.imageValid = [](int32_t imageId) {
    HBeImgParam* block = HBeImgParam::GetInstance();
    // Held until the function returns, since the record is read after it has been looked up.
    HBeImgParamLock lock(block);
    const HBeImgRecord* r = block->GetRecord(imageId);
    return r && r->active;
  };
  s.timelineValid = [](int16_t kind, int32_t index) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    switch (kind) {
      case HCinePlayParaTable::kM: return HBeImgParam::GetMPara(index) != nullptr;
      case HCinePlayParaTable::kPw: return HBeImgParam::GetPwPara(index) != nullptr;
      case HCinePlayParaTable::kCw: return HBeImgParam::GetCwPara(index) != nullptr;
      // No ECG module, and the anatomical M strip keeps no parameter entry
      // of its own here.
      default: return false;
    }
  };
  s.cineFrames = [](int32_t kind, int32_t index) {
    HCineMemoryAccess cine(kind, index);
    // A memory that cannot be accessed counts as having no frames, which makes its replay requests
    // fall away.
    return cine ? cine->GetFrameCount() : 0;
  };
  s.activeAreas = [] {
    std::vector<int32_t> areas;
    HBaseImgParam* base = HBaseImgParam::GetInstance();
    // One lock spans the count and the ids, so both belong to the same state of the list.
    base->Lock();
    for (int32_t n = 0; n < base->GetActiveAreaCount(); ++n) areas.push_back(base->GetActiveAreaId(n));
    base->Unlock();
    return areas;
  };
  return s;
}

}  // namespace

HCinePlayParaTable& HCinePlayParaTable::Instance() {
  static HCinePlayParaTable instance;
  return instance;
}

void HCinePlayParaTable::SetServices(Services services) { m_services = std::move(services); }

HCinePlayParaTable::Services& HCinePlayParaTable::Use() {
  // The request function stands for the whole set: if it is empty, all the services are replaced
  // by the program's own. A set put in from outside therefore has to fill it.
  if (!m_services.request) m_services = ProgramServices();
  return m_services;
}

void HCinePlayParaTable::AddArea(int32_t areaId) { AddOnce(areaIds, areaId); }

void HCinePlayParaTable::Add2DImage(int32_t imageId) { AddOnce(images2D, imageId); }

void HCinePlayParaTable::AddPending(intptr_t key) { AddOnce(m_pending, key); }

void HCinePlayParaTable::AddTimelineImage(int16_t kind, int32_t index) {
  // Kind 4 and index 2 give 0x00040002, the replay key without its memory byte.
  AddOnce(timelineImages, KindBits(kind) << 16 | static_cast<uint32_t>(index));
}

// A later frame for the same memory and image replaces the earlier one, so only the last is drawn.
void HCinePlayParaTable::Set2DPlayPara(const HImgDef::PlayCinePara& para) { replay2D[Key2D(para)] = para; }

void HCinePlayParaTable::SetTimelinePlayPara(int16_t kind, const HImgDef::PlayCinePara& para) {
  replayTimeline[KeyTimeline(kind, para)] = para;
}

// The recorded table changes and the apply count are left as they are.
void HCinePlayParaTable::Clear() {
  areaIds.clear();
  images2D.clear();
  timelineImages.clear();
  replay2D.clear();
  replayTimeline.clear();
  restartScan = false;
  m_pending.clear();
}

bool HCinePlayParaTable::IsTimelineImageValid(int16_t kind, int32_t index) const {
  const bool known = kind == kM || kind == kPw || kind == kCw || kind == kEcg || kind == kAnatomicalM;
  // Use may fill in the services at first need, which is why a const method casts here.
  auto& services = const_cast<HCinePlayParaTable*>(this)->Use();
  return known && services.timelineValid(kind, index);
}

bool HCinePlayParaTable::CanReplay2D(const HImgDef::PlayCinePara& para) const {
  auto& services = const_cast<HCinePlayParaTable*>(this)->Use();
  return services.cineFrames(CINE_KIND_2D, para.cineIndex) > 0 && services.imageValid(para.imageId);
}

bool HCinePlayParaTable::CanReplayTimeline(int16_t kind, const HImgDef::PlayCinePara& para) const {
  // The image number of the play parameters serves as the strip's index here.
  if (!IsTimelineImageValid(kind, para.imageId)) return false;
  // The anatomical M strip is sampled again from the B frames: no cine
  // memory of its own is needed.
  if (kind == kAnatomicalM) return true;
  auto& services = const_cast<HCinePlayParaTable*>(this)->Use();
  return services.cineFrames(kind, para.cineIndex) > 0;
}

void HCinePlayParaTable::DropSuperseded() {
  // A picture with a cine frame to draw again is not also processed again
  // from what it holds now.
  for (const auto& [key, para] : replay2D) Erase(images2D, static_cast<int32_t>(key & 0xFFFF));
  // Masking out the memory byte turns 0x00040102 into 0x00040002, the form in which
  // AddTimelineImage files the same strip.
  for (const auto& [key, para] : replayTimeline) Erase(timelineImages, key & ~0xFF00u);
}

void HCinePlayParaTable::Apply() {
  // Counted before the early return, so a batch with nothing to do counts too.
  ++m_applyCount;
  // Keys from AddPending do not count as work; they stay until Clear.
  if (IsEmpty()) return;
  // Taken out first: a request handled here may ask for more, which then
  // waits for the next batch.
  DropSuperseded();
  const std::vector<int32_t> areas = std::exchange(areaIds, {});
  const std::vector<int32_t> images = std::exchange(images2D, {});
  const std::vector<uint32_t> timeline = std::exchange(timelineImages, {});
  const std::map<uint32_t, HImgDef::PlayCinePara> frames2D = std::exchange(replay2D, {});
  const std::map<uint32_t, HImgDef::PlayCinePara> framesTimeline = std::exchange(replayTimeline, {});
  const bool restart = std::exchange(restartScan, false);
  Services& s = Use();
  // A restart goes by the areas active now and leaves the collected area list unused.
  if (restart) {
    // Every active area but the last, which the restart builds itself.
    const std::vector<int32_t> active = s.activeAreas();
    // Written as n + 1 < size because size - 1 would wrap around on an empty list.
    for (size_t n = 0; n + 1 < active.size(); ++n) s.rebuildArea(active[n]);
  } else {
    for (const int32_t area : areas)
      if (area != 4) s.rebuildArea(area);
  }
  for (const int32_t image : images)
    if (s.imageValid(image)) s.request(false, kProcessAgain, k2DKind, image);
  for (const uint32_t key : timeline) {
    // Undoes the packing: 0x00040002 gives kind 4 and index 2.
    const auto kind = static_cast<int16_t>(key >> 16);
    const auto index = static_cast<int32_t>(key & 0xFFFF);
    if (IsTimelineImageValid(kind, index)) s.request(true, kProcessAgain, static_cast<uint16_t>(kind), index);
  }
  for (const auto& [key, para] : frames2D) {
    if (!CanReplay2D(para)) continue;
    HImgDef::PlayCinePara copy = para;  // lives until the thread has handled it
    s.request(false, kReplayFrame, k2DKind, reinterpret_cast<intptr_t>(&copy));
  }
  for (const auto& [key, para] : framesTimeline) {
    const auto kind = static_cast<int16_t>(key >> 16);
    if (!CanReplayTimeline(kind, para)) continue;
    // The request carries the address of this local copy, so a replacement service too must be
    // done with it before returning.
    HImgDef::PlayCinePara copy = para;
    s.request(true, kReplayFrame, static_cast<uint16_t>(kind), reinterpret_cast<intptr_t>(&copy));
  }
  // Scanning starts only after the tables are rebuilt and the requests above have been sent.
  if (restart) s.startScanning();
}
