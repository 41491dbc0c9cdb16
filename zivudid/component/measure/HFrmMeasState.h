#pragma once
// The measurement state that a still or cine file carries beside its image,
// as the image file layer reads it back: the controllers with their entries,
// the result item lists, the loose objects the file held and the one list
// of the current results. Everything here owns what it points to; Release
// gives it all back in the order the readers built it, so a state that was
// applied or dropped leaves nothing behind.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"

// Whatever object a saved state owns (rulers, shapes, result windows' data).
class HFrmSavedObject {
 public:
  virtual ~HFrmSavedObject() = default;
};

// One saved controller's entry: five values, eight owned objects and a
// trailing value. The values are 32 bits as the file keeps them.
struct HFrmControllerEntry {
  static constexpr size_t kValues = 5;
  static constexpr size_t kObjects = 8;
  std::array<int32_t, kValues> values{};
  std::array<std::unique_ptr<HFrmSavedObject>, kObjects> objects;
  int32_t last = 0;

  // Every value 0 and every object given back.
  void Clear();
  // The leading values 0 and the objects given back; the last value stays.
  void Release();
  void ResetLast() { last = 0; }
};

struct HFrmControllerData {
  int32_t id = 0;
  std::vector<HFrmControllerEntry> entries;
  // Each entry released, in order.
  void ReleaseEntries();
};

struct HMeasResultItemList {
  std::vector<HMeasResultItem> items;
  void Release() { items.clear(); }
};

struct HFrmMeasState {
  std::vector<HFrmControllerData> controllers;
  std::vector<HMeasResultItemList> resultLists;
  std::vector<std::unique_ptr<HFrmSavedObject>> objects;
  HMeasResultItemList current;

  // The controllers' entries, the current list, the loose objects, the
  // result lists, then the controllers themselves.
  void Release();
};
