#pragma once
// The report page of one exam as the measurement side hands it to the
// report screens: groups of entries, each a plain entry, a measured item, a
// finding or a nested group, carrying only what a reader needs to fetch and
// label a stored value (the item id, a kind saying how to qualify it, the
// name and the side, distance and fetus). The values stay in the exam's
// measurement database. The page owns its groups, a group its entries.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/measure/model/HMeasDefs.h"

// Kinds of an entry.
enum HRptItemKind : int32_t {
  RPT_KIND_PLAIN = 1,
  RPT_KIND_MEAS = 2,
  // Stored per fetus, with a gestational age from its formula.
  RPT_KIND_FETAL_GA = 3,
  RPT_KIND_GROUP = 4,
  // Stored per fetus, without a gestational age.
  RPT_KIND_FETAL = 5,
  RPT_KIND_OB_TABLE = 6,
};
// Qualifier keys of an entry.
enum HRptQualifierKey : int32_t {
  RPT_QUALIFIER_SIDE = 2,
  RPT_QUALIFIER_DIST = 3,
  RPT_QUALIFIER_FETUS = 4,
};
// Group types the builder makes.
enum HRptGroupType : int32_t {
  RPT_GROUP_MEASURED = 1,
  RPT_GROUP_PROMPT = 3,
  RPT_GROUP_COMMENTS = 4,
  RPT_GROUP_FINDINGS_TEXT = 5,
  RPT_GROUP_FETAL_SCORE = 7,
  RPT_GROUP_FINDING = 9,
  RPT_GROUP_EMERGENCY = 11,
};
// The items the report's typed texts are kept under; each text section's
// group carries its item as the group id.
constexpr int32_t kReportPromptsId = 8053, kReportCommentsId = 8054, kReportFindingsId = 8055;

// 0 for value type 1, 1 for the per-fetus value types (7, 10 to 15), 2 for
// any other.
int32_t ClassifyValueType(int32_t valueType);
// Whether a gestational-age formula dates the item.
bool HasGaFormulas(int32_t itemId);

class HRptItem {
 public:
  explicit HRptItem(int32_t itemId = 0) : id(itemId) {}
  virtual ~HRptItem() = default;
  HRptItem(const HRptItem&) = delete;
  HRptItem& operator=(const HRptItem&) = delete;

  // Whether a reader finds a value behind it.
  virtual bool HasContent() const { return false; }

  int32_t GetId() const { return id; }
  int32_t GetKind() const { return kind; }
  void SetKind(int32_t k) { kind = k; }
  const char* GetName() const { return name.c_str(); }
  void SetName(const char* text) { name = text ? text : ""; }
  // A per-fetus value type makes the entry fetal (kind 3 with formulas, else 5).
  void SetValueKind(int32_t valueType);
  // A per-fetus value type makes a finding kind 3; answers the class.
  int32_t SetFindKind(int32_t valueType);
  // -1 for a key not set.
  int32_t GetQualifier(int32_t key) const { return GetIntMapValue(qualifiers, key); }
  bool HasQualifier(int32_t key) const { return HasIntMapValue(qualifiers, key); }
  void SetQualifier(int32_t key, int32_t value) { SetIntMapValue(qualifiers, key, value); }

  int32_t id;
  int32_t kind = RPT_KIND_PLAIN;
  std::string name;
  std::map<int32_t, int32_t> qualifiers;
};

class HMeasRptItem : public HRptItem {
 public:
  explicit HMeasRptItem(int32_t itemId) : HRptItem(itemId) { kind = RPT_KIND_MEAS; }
  bool HasContent() const override { return true; }
};

// One finding of the findings vocabulary: its name, whether it is kept per
// side (and the side a row of it is for), the choices a user picks its
// text from.
struct HFindItem {
  int32_t id = 0;
  const char* name = "";
  bool sided = false;
  std::vector<const char*> choices;
  int32_t side = 0;
};

class HFindRptItem : public HRptItem {
 public:
  explicit HFindRptItem(const HFindItem& item);
  bool HasContent() const override { return true; }
  // The title and, for a sided finding, its side in brackets; valid until
  // the next call.
  const char* GetDisplayText();

  const char* text;
  std::string display;
  std::vector<const char*> options;
};

class HRptGroupData : public HRptItem {
 public:
  explicit HRptGroupData(int32_t groupType) : type(groupType) { kind = RPT_KIND_GROUP; }
  bool HasContent() const override;

  void AddItem(std::unique_ptr<HRptItem> item) { items.push_back(std::move(item)); }
  int32_t GetItemCount() const { return static_cast<int32_t>(items.size()); }
  HRptItem* GetRptGroupItem(int32_t index) const { return items[static_cast<size_t>(index)].get(); }
  // Takes the entry out; none for an index at or past the end.
  std::unique_ptr<HRptItem> DetachItem(int32_t index);
  // Whether it or a nested group holds an entry that is not a group.
  bool HasLeafItem() const;

  std::vector<std::unique_ptr<HRptItem>> items;
  int32_t type;
};

// The counted items of an emergency template's header.
struct HEmergencyCount {
  int32_t itemId = 0;
  int32_t count = 0;
};

// Whether any counted item of the header was counted at least once.
bool HasCount(const std::vector<HEmergencyCount>& counts);

class HRptPageData {
 public:
  HRptPageData() : groups(50) {}
  // Stores a group holding entries; a group without any is dropped.
  void AddGroup(std::unique_ptr<HRptGroupData> group);
  int32_t GetGroupCount() const { return count; }
  HRptGroupData* GetGroup(int32_t index) const { return groups[static_cast<size_t>(index)].get(); }
  void SetEmergencyCounts(const std::vector<HEmergencyCount>& counts) { emergencyCounts = counts; }
  const std::vector<HEmergencyCount>& GetEmergencyCounts() const { return emergencyCounts; }
  bool HasContent() const;
  int32_t GetCapacity() const { return static_cast<int32_t>(groups.size()); }

  std::vector<std::unique_ptr<HRptGroupData>> groups;
  int32_t count = 0;
  std::vector<HEmergencyCount> emergencyCounts;
  bool hasText = false;
};
