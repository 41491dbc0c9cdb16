/*
 * Gives the result records value semantics: a copy gets its own texts and measured value, so
 * either side can be changed or destroyed without touching the other. Copying goes through
 * CopyText and CloneMeasValue, and a group's item vector is copied and compared through the item's
 * own operators. The other functions are small lookups: result keys built and taken apart, profile
 * texts by item and score, and the chart kind of a ruler method.
 */
#include "zivudid/component/measure/HMeasResultGroup.h"

#include <cstdlib>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// Null stays null, so an absent text does not turn into an empty one in the copy.
std::unique_ptr<std::string> CopyText(const std::unique_ptr<std::string>& t) {
  return t ? std::make_unique<std::string>(*t) : nullptr;
}
// A null key is unequal to every key, null included.
bool KeysEqual(const std::unique_ptr<std::string>& a, const std::unique_ptr<std::string>& b) {
  // EqualsNoCase answers 0 for a match, in the way of strcmp, not true.
  return a && b && EqualsNoCase(a->c_str(), b->c_str()) == 0;
}
// Both null is equal; one null is not; two texts ignore letter case.
bool LabelsEqual(const std::unique_ptr<std::string>& a, const std::unique_ptr<std::string>& b) {
  if (!a || !b) return !a && !b;
  return EqualsNoCase(a->c_str(), b->c_str()) == 0;
}
bool ValuesEqual(const HMeasValue* a, const HMeasValue* b) {
  if (!a || !b) return !a && !b;
  return a->IsEqual(b);
}
}  // namespace

HMeasResultItem::HMeasResultItem(const HMeasResultItem& o)
    : key(CopyText(o.key)),
      shown(o.shown),
      properties(o.properties),
      label(CopyText(o.label)),
      kind(o.kind),
      value(CloneMeasValue(o.value.get())),
      unit(o.unit),
      order(o.order),
      extra(o.extra),
      entry(o.entry),
      preview(o.preview) {}

HMeasResultItem& HMeasResultItem::operator=(const HMeasResultItem& o) {
  // Without this check Clear would destroy the source's texts and value before they are copied.
  if (this == &o) return *this;
  Clear();
  // After Clear the owned fields are null, so a null in the source needs no branch of its own.
  if (o.key) key = CopyText(o.key);
  if (o.label) label = CopyText(o.label);
  if (o.value) value = CloneMeasValue(o.value.get());
  shown = o.shown;
  unit = o.unit;
  kind = o.kind;
  extra = o.extra;
  properties = o.properties;
  order = o.order;
  entry = o.entry;
  preview = o.preview;
  return *this;
}

// entry and preview stay too, next to order and extra; the assignment above overwrites all four
// afterwards.
void HMeasResultItem::Clear() {
  key.reset();
  label.reset();
  value.reset();
  properties.clear();
  shown = 0;
  unit = 0;
  kind = 0;
}

bool HMeasResultItem::operator==(const HMeasResultItem& o) const {
  // Because two null keys are unequal, an item without a key is unequal even to its own copy, and
  // so are two groups that hold one.
  return KeysEqual(key, o.key) && shown == o.shown && properties == o.properties && kind == o.kind &&
         ValuesEqual(value.get(), o.value.get()) && unit == o.unit && order == o.order && LabelsEqual(label, o.label);
}

HMeasResultGroup::HMeasResultGroup(const HMeasResultGroup& o)
    : id(o.id),
      valid(o.valid),
      word1(o.word1),
      count(o.count),
      flag2(o.flag2),
      state(o.state),
      owner(o.owner),
      name(CopyText(o.name)),
      items(o.items),
      operationIds(o.operationIds) {}

HMeasResultGroup& HMeasResultGroup::operator=(const HMeasResultGroup& o) {
  if (this == &o) return *this;
  Clear();
  id = o.id;
  valid = o.valid;
  word1 = o.word1;
  count = o.count;
  flag2 = o.flag2;
  state = o.state;
  owner = o.owner;
  name = CopyText(o.name);
  if (o.valid) items = o.items;
  operationIds = o.operationIds;
  return *this;
}

// Apart from id and valid, the fields return to the defaults of a new group. owner is only
// dropped, not deleted: the group holds a plain pointer to it.
void HMeasResultGroup::Clear() {
  name.reset();
  owner = nullptr;
  state = 2;
  word1 = -1;
  count = 1;
  flag2 = 0;
  items.clear();
  operationIds.clear();
}

bool HMeasResultGroup::operator==(const HMeasResultGroup& o) const {
  // owner is compared by address; what it points to is not looked at.
  return id == o.id && valid == o.valid && word1 == o.word1 && count == o.count && flag2 == o.flag2 &&
         state == o.state && owner == o.owner && LabelsEqual(name, o.name) && items == o.items;
}

MeasValueSlot::MeasValueSlot(const MeasValueSlot& o)
    : id(o.id), kind(o.kind), value(CloneMeasValue(o.value.get())), count(o.count), flag(o.flag) {}

MeasValueSlot& MeasValueSlot::operator=(const MeasValueSlot& o) {
  if (this == &o) return *this;
  id = o.id;
  kind = o.kind;
  count = o.count;
  flag = o.flag;
  if (o.value) value = CloneMeasValue(o.value.get());
  return *this;
}

std::unique_ptr<HMeasValue> GetBPPText(int32_t itemCode, int32_t flag) {
  // \a reads "less than" and \b "at least" in these texts.
  const char* text = nullptr;
  switch (itemCode) {
    case 8046: text = flag ? "One or more AF volume >2x2cm" : "No AF or AF volume < 2x2cm"; break;
    case 8047:
      text = flag ? "Reactive FHR\b15bpm,duration\b15s,\b2 times" : "\a2 times,or Reactive FHR \a15bpm";
      break;
    case 8048: text = flag ? "FM\b3 times(Continuous movement is deemed to 1 time)" : "FM\a2 times"; break;
    case 8049: text = flag ? "FBM\b1 times,duration \b30s" : "No FBM or duration \a30s"; break;
    case 8050: text = flag ? "Limbs and spine stretch-bend\b1 times" : "Limbs stretch,no bend,fingers loose"; break;
    case 8052:
      // The flag is the total score here: 2 reads as high risk, 6 as suspicious and 8 as low.
      text = flag <= 2   ? "Chronic asphyxia risk high"
             : flag <= 6 && flag >= 4 ? "Chronic asphyxia risk suspicious"
                                      : "Normal,chronic asphyxia risk low";
      break;
    // Any other item leaves here, so text is never null when it reaches Translate.
    default: return nullptr;
  }
  return std::make_unique<HStrValue>(Translate(text));
}

int32_t GetTextItemId(int32_t code) {
  // The codes 1 to 8 share the single item 19999.
  for (int32_t c : {1, 2, 3, 4, 6, 5, 7, 8})
    if (c == code) return 19999;
  return -1;
}

// Operation 12 and item 8046 give "12_8046", which the two functions below read back as 12 and
// 8046.
std::string MakeResultKey(int32_t operationId, int32_t itemId) {
  return std::to_string(operationId) + "_" + std::to_string(itemId);
}
// atoi stops at the first character that is no digit, so the underscore ends the operation id. A
// null key reads as 0.
int32_t ResultKeyOperation(const std::string* key) { return key ? std::atoi(key->c_str()) : 0; }
int32_t ResultKeyItem(const std::string* key) {
  // A null key is treated like one without an underscore, so both give item 0.
  const size_t at = key ? key->find('_') : std::string::npos;
  return at == std::string::npos ? 0 : std::atoi(key->c_str() + at + 1);
}

HMeasGraphResultGroup::HMeasGraphResultGroup(const HMeasGraphResultGroup& other)
    : measurementId(other.measurementId), graphType(other.graphType), value(CloneMeasValue(other.value.get())),
      place(other.place), show(other.show) {}

HMeasGraphResultGroup& HMeasGraphResultGroup::operator=(const HMeasGraphResultGroup& other) {
  if (this == &other) return *this;
  measurementId = other.measurementId;
  graphType = other.graphType;
  value = CloneMeasValue(other.value.get());
  place = other.place;
  show = other.show;
  return *this;
}

int32_t GraphTypeOfMethod(int32_t method) {
  // Methods 58 to 61 are the histogram rulers: 60 gives 5, 62 gives 6 and 63 gives 18.
  if (method >= 58 && method <= 61) return HMeasGraphResultGroup::kHistogram;
  return method == 62 ? HMeasGraphResultGroup::kProfile : kNoGraphType;
}
