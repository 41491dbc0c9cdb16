#pragma once
// What the body-mark component asks of the application that hosts it: the
// exam mode, the remembered placements, the image area and the settings it
// starts from. The component never reaches the application's objects
// itself; it goes through the one interface the application installs among
// the component's configuration values.
#include <cstdint>
#include <vector>

#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"

class HBodyMarkPresetParamInterface;

// The component's configuration values. The folder points at text the
// interface keeps (a setting's value or a built-in path), never a copy.
struct HBodyMarkConfig {
  const char* pictureFolder = nullptr;
  int32_t browserItemWidth = 0;
  int32_t browserItemsPerPage = 0;
  uint32_t itemColour = 1;
  uint32_t firstItemColour = 2;
  uint32_t browserItemColour = 4;
  HBodyMarkPresetParamInterface* param = nullptr;  // not owned; lives for the run
};
HBodyMarkConfig& BodyMarkConfig();

// A screen point as the interface takes it: x then y.
struct HBodyMarkPoint {
  int16_t x = 0;
  int16_t y = 0;
};

class HBodyMarkPresetParamInterface {
 public:
  using Placements = std::vector<HBodyMarkPosiMng::PosiPara>;
  virtual void Init() = 0;
  virtual int32_t GetCurrentExamMode() = 0;
  // The exam mode's application category; -1 for one nobody holds.
  virtual int32_t GetExamCategory(int32_t) { return 0; }
  // -1: no library is preset.
  virtual int32_t GetPresetLibraryOffset() = 0;
  // The stored records, owned by whoever stores them; null without a store.
  virtual const Placements* GetStoredPlacements() { return nullptr; }
  // Replaces the list's contents by the stored records, in their order.
  virtual void LoadPlacements(Placements&) {}
  virtual void SavePlacements(const Placements&) {}
  // `list` is the exam-mode library's own list type, handed on untouched.
  virtual void GetExamModeList(intptr_t list) = 0;
  virtual void SendExamModeCommand(int16_t index) = 0;
  virtual int32_t IsPlacementStoreEnabled() { return 1; }
  virtual bool IsInImageArea(HBodyMarkPoint point) = 0;

  // The layer's words for the same operations.
  void InitSettings() { Init(); }
  bool IsAppReady() { return IsPlacementStoreEnabled() != 0; }
  void LoadPositions(Placements& list) { LoadPlacements(list); }
  void SavePositions(const Placements& list) { SavePlacements(list); }

 protected:
  // Never deleted through this base: the one implementation lives for the run.
  ~HBodyMarkPresetParamInterface() = default;
};
