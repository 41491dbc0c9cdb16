#pragma once
// The measurement state that a still or cine file carries beside its image,
// as the image file layer reads it back: the controllers with their entries
// (one a ruler: its values, the shapes read for it and the ruler made to
// take them), the result groups, the loose objects the file held and the one
// list of the current results. Everything here owns what it points to;
// applying it moves the rulers and groups out, and Release gives the rest
// back in the order the readers built it, so a state that was applied or
// dropped leaves nothing behind.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/calipers/HRulerStore.h"

// Whatever object a saved state owns (rulers, shapes, result windows' data).
class HFrmSavedObject {
 public:
  virtual ~HFrmSavedObject() = default;
};

// One saved ruler of a controller: five values (kValue0, the method code,
// the image area, the 16-bit value widened, kValue4), its eight shape slots
// and a trailing value. The values are 32 bits as the file keeps them.
struct HFrmControllerEntry {
  static constexpr size_t kValues = 5;
  static constexpr size_t kObjects = kRulerShapeSlots;
  static constexpr size_t kMethod = 1, kImageArea = 2;
  std::array<int32_t, kValues> values{};
  HRulerShapeSlots objects;
  int32_t last = 0;
  // Made for the method when read; it takes the shapes when the state is
  // applied, and leaves with it.
  std::unique_ptr<HRuler> ruler;

  // Every value 0 and every object given back.
  void Clear();
  // The leading values 0 and the objects given back; the last value stays.
  void Release();
  void ResetLast() { last = 0; }
};

struct HFrmControllerData {
  // The controller's three values as the file orders them: B, C, then A.
  int32_t b = 0, c = 0, a = 0;
  std::vector<HFrmControllerEntry> entries;
  // Each entry released, in order.
  void ReleaseEntries();
};

// A result group as a saved state holds it.
struct HMeasResultItemList : HMeasResultGroup {
  void Release() {
    items.clear();
    operationIds.clear();
    name.reset();
  }
};

// A result assigned to a chart, as a saved state holds it among its loose
// objects.
struct HFrmAssignedResult : HFrmSavedObject {
  HMeasGraphResultGroup result;
};
struct HFrmMeasState {
  int32_t version = 0;
  int32_t mode = 0;
  std::vector<HFrmControllerData> controllers;
  std::vector<HMeasResultItemList> resultLists;
  std::vector<std::unique_ptr<HFrmSavedObject>> objects;
  HMeasResultItemList current;

  // The controllers' entries, the current list, the loose objects, the
  // result lists, then the controllers themselves.
  void Release();
};
