#pragma once
// The items of the IMT report and worksheet: report items that carry the
// measured intima-media thickness values themselves (in millimetres), so
// that the pages need not look them up; and the names and measurement
// qualifier their side, segment, wall and angle properties stand for.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/presets/HReportItems.h"

class HMeasQualifier;

// Report item properties of an IMT item's qualifiers.
constexpr int32_t IMT_PROP_SIDE = REPORT_PROP_SIDE;      // 1 left, 2 right
constexpr int32_t IMT_PROP_SEGMENT = REPORT_PROP_POSITION;  // 1 .. 3
constexpr int32_t IMT_PROP_WALL = 14;                     // 1 near, 2 far
constexpr int32_t IMT_PROP_ANGLE = 15;                    // 1 .. 12

// An engine item with the IMT values added: the tree and identity answers
// are the inner item's. It is never an operation, is never hidden, keeps no
// note and takes every child.
class HIMTWorkSheetItemDef : public HReportItemDataDef {
 public:
  HIMTWorkSheetItemDef(int32_t id, const char* label, const char* name, int32_t type, int32_t measId);
  ~HIMTWorkSheetItemDef() override;
  HIMTWorkSheetItemDef(const HIMTWorkSheetItemDef&) = delete;
  HIMTWorkSheetItemDef& operator=(const HIMTWorkSheetItemDef&) = delete;

  int32_t GetId() const override { return m_inner->GetId(); }
  void SetId(int32_t id) override { m_inner->SetId(id); }
  int32_t GetMeasId() const override { return m_inner->GetMeasId(); }
  const char* GetName() const override { return m_inner->GetName(); }
  const char* GetAlias() const override { return m_inner->GetAlias(); }
  void SetName(const char* name) override { m_inner->SetName(name); }
  int32_t GetType() const override { return m_inner->GetType(); }
  void AddProperty(int32_t key, int32_t value) override { m_inner->AddProperty(key, value); }
  int32_t GetProperty(int32_t key) const override { return m_inner->GetProperty(key); }
  bool HasProperty(int32_t key) const override { return m_inner->HasProperty(key); }
  void InsertChild(HReportItemDataDef* child, int32_t) override { AddChild(child); }
  void AddChild(HReportItemDataDef* child) override { m_inner->AddChild(child); }
  void RemoveChild(const HReportItemDataDef* item) override { m_inner->RemoveChild(item); }
  bool IsGroup() const override { return m_inner->IsGroup(); }
  HReportItemDataDef* FindItem(int32_t id) const override { return m_inner->FindItem(id); }
  void CopyFrom(const HReportItemDataDef* item) override { m_inner->CopyFrom(item); }
  void CopyProperties(const HReportItemDataDef* item) override { m_inner->CopyProperties(item); }
  bool IsRapItem() const override { return m_inner->IsRapItem(); }
  int32_t GetChildCount() const override { return m_inner->GetChildCount(); }
  HReportItemDataDef* GetChild(int32_t position) const override { return m_inner->GetChild(position); }
  const std::vector<HReportItemPropertyPairDataDef>& Properties() const override { return m_inner->Properties(); }

  // The text of the value at a position replaces `out`; a missing value, or
  // a position the item has none for, leaves it as it was.
  virtual void GetValueText(int32_t position, std::string& out) const = 0;
  virtual float GetMeanValue() const = 0;
  virtual void ClearValues() = 0;
  // The key the value at a position came with; 0 without one.
  virtual int32_t GetValueKey(int32_t) const { return 0; }

  // A value is there when it is above -0.000001 (0 is, -1 is not).
  static bool HasValue(float value) { return value > -0.000001f; }
  // Millimetres with three decimals, no unit; never "-0.000".
  static std::string ValueText(float value);

 private:
  std::unique_ptr<HReportItemDataDef> m_inner;
};

// An item of the horizontal IMT worksheet: one value of its own and child
// items of its own list (a measured row: Min, Max, Mean, ROI length and SD),
// which the engine's tree operations do not see: they are reached by
// position, through FindItem and GetValueText.
class HIMTWorkSheetTemplateHorItemDef final : public HIMTWorkSheetItemDef {
 public:
  HIMTWorkSheetTemplateHorItemDef(int32_t id, const char* label, const char* name, int32_t type, int32_t measId,
                                  float value);
  void AddChild(HReportItemDataDef* child) override;
  // The child at a position (the argument is no id); none outside the list.
  HReportItemDataDef* FindItem(int32_t position) const override;
  void GetValueText(int32_t position, std::string& out) const override;
  // The Mean child's value with three or more children, else 0.
  float GetMeanValue() const override;
  void ClearValues() override {}
  float GetOwnValue() const { return m_value; }

 private:
  float m_value;
  std::vector<std::unique_ptr<HIMTWorkSheetTemplateHorItemDef>> m_children;
};

// A value of the IMT report with the key it came with from the results.
struct HIMTReportValue {
  int32_t key = 0;
  float value = -1.0f;
};

// An item of the IMT report: its values by position (Max, Mean, SD).
class HIMTWorkSheetTemplateItemDef final : public HIMTWorkSheetItemDef {
 public:
  HIMTWorkSheetTemplateItemDef(int32_t id, const char* label, const char* name, int32_t type, int32_t measId,
                               std::vector<HIMTReportValue> values);
  // "?" for a value no length unit can show.
  void GetValueText(int32_t position, std::string& out) const override;
  // The Mean (position 1) with two or more values, else 0.
  float GetMeanValue() const override;
  void ClearValues() override { m_values.clear(); }
  int32_t GetValueKey(int32_t position) const override;

 private:
  std::vector<HIMTReportValue> m_values;
};

// The names of the IMT angle and wall codes (translated once, at the first
// use) and the measurement qualifier an IMT item's properties give.
class HIMTReportUtility {
 public:
  static HIMTReportUtility& GetInstance();
  // The name of the item's code replaces `out`; an unknown or absent code
  // leaves it as it was. Only the property's low 16 bits count.
  void GetAngleName(const HReportItemDataDef& item, std::string& out) const;
  void GetWallName(const HReportItemDataDef& item, std::string& out) const;
  // Side, segment, wall and angle, as far as the item has them.
  std::unique_ptr<HMeasQualifier> MakeQualifier(const HReportItemDataDef& item) const;

 private:
  HIMTReportUtility();
  std::map<int16_t, std::string> m_angles;
  std::map<int16_t, std::string> m_walls;
};
