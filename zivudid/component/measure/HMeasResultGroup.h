#pragma once
// What the result windows, the report data and the image files keep of a
// measured item: a group per item, an item per shown value, each owning its
// value; and the compact slot the image store lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/HMeasValue.h"

struct HMeasResultItemProperty {
  int32_t id = 0;
  int32_t data = 0;
  bool operator==(const HMeasResultItemProperty&) const = default;
};
// Image files keep a property as 8 bytes, the id first.
constexpr uint32_t kMeasResultItemPropertyBytes = 8;

// Texts absent (null) are kept apart from empty ones: they compare unequal.
class HMeasResultItem {
 public:
  HMeasResultItem() = default;
  HMeasResultItem(const HMeasResultItem& other);
  HMeasResultItem& operator=(const HMeasResultItem& other);
  // Drops the texts, the value and the properties; order and extra stay.
  void Clear();
  bool operator==(const HMeasResultItem& other) const;

  std::unique_ptr<std::string> key;
  uint8_t shown = 0;
  std::vector<HMeasResultItemProperty> properties;
  std::unique_ptr<std::string> label;
  int32_t kind = 0;
  std::unique_ptr<HMeasValue> value;
  int32_t unit = 0;
  int32_t order = -1;
  int32_t extra = 0;
  // The repetition under which the exam keeps the value; -8 while it keeps
  // none (not compared).
  int32_t entry = -8;
  // What a ruler's cursor stands for before its first point: shown, never
  // kept (not compared).
  uint8_t preview = 0;
};

class HMeasResultGroup {
 public:
  HMeasResultGroup() = default;
  HMeasResultGroup(const HMeasResultGroup& other);
  // Copies the items only when the source is valid; the operation ids always.
  HMeasResultGroup& operator=(const HMeasResultGroup& other);
  // Keeps id and valid.
  void Clear();
  bool IsEmpty() const { return items.empty(); }
  // The operation ids are not compared.
  bool operator==(const HMeasResultGroup& other) const;

  int32_t id = 0;
  uint8_t valid = 0;
  int32_t word1 = -1;
  int32_t count = 1;
  uint8_t flag2 = 0;
  int32_t state = 2;
  const void* owner = nullptr;
  std::unique_ptr<std::string> name;
  std::vector<HMeasResultItem> items;
  std::vector<int32_t> operationIds;
};

// A result item's key: its operation and item ids joined by "_"; a key
// without an underscore is all operation id (item 0).
std::string MakeResultKey(int32_t operationId, int32_t itemId);
int32_t ResultKeyOperation(const std::string* key);
int32_t ResultKeyItem(const std::string* key);

// A measurement whose result is a curve (a grey-level histogram or a
// profile), as the charts on the image take it (mail 3433): show or update
// the chart of its place, or close it. A copy owns a copy of the value.
struct HMeasGraphResultGroup {
  static constexpr int32_t kHistogram = 5, kProfile = 6;
  HMeasGraphResultGroup() = default;
  HMeasGraphResultGroup(const HMeasGraphResultGroup& other);
  HMeasGraphResultGroup& operator=(const HMeasGraphResultGroup& other);

  int32_t measurementId = 0;
  int32_t graphType = 0;
  // Drawn only when an integer array.
  std::unique_ptr<HMeasValue> value;
  int16_t place = 0;
  int16_t show = 0;
};
// Published by a curve measurement; data an HMeasGraphResultGroup.
constexpr int32_t MEAS_MAIL_GRAPH_RESULT = 3433;
// The charts' group on the image, which takes that mail.
constexpr int32_t GRAPH_RESULT_WINDOW_ID = 2134;
constexpr int32_t kNoGraphType = 18;
// The chart kind of a ruler method: the histogram rulers' 5, the profile
// line's 6, else kNoGraphType.
int32_t GraphTypeOfMethod(int32_t method);

struct MeasValueSlot {
  MeasValueSlot() = default;
  MeasValueSlot(const MeasValueSlot& other);
  // Replaces the value only when the source holds one.
  MeasValueSlot& operator=(const MeasValueSlot& other);
  int32_t id = 0;
  int32_t kind = 18;
  std::unique_ptr<HMeasValue> value;
  int16_t count = -1;
  int16_t flag = 0;
};

// The biophysical-profile texts: items 8046 to 8050 by their flag, the
// conclusion 8052 by the total score; null for any other item.
std::unique_ptr<HMeasValue> GetBPPText(int32_t itemCode, int32_t flag);
// The item under which the measurement database keeps a text entry; -1 for
// codes that have none.
int32_t GetTextItemId(int32_t code);
