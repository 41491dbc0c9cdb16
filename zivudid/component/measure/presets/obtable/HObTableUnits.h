#pragma once
// The units of the OB table editor's columns: the transformers that convert,
// format and complete a column's texts, the choice lists of each unit
// family, the decimal limit of measured values and the SD types a table can
// have. A gestational age is always a whole number of days, shown either as
// "87d" or as "12w3d".
#include <cstdint>
#include <map>
#include <string>

using UnitType = int32_t;
using UnitCategoryType = int32_t;

enum : UnitType {
  OB_UNIT_NONE = 0,
  OB_UNIT_AREA_CM = 2002,
  OB_UNIT_AREA_MM = 2003,
  OB_UNIT_CM = 3001,
  OB_UNIT_MM = 3002,
  OB_UNIT_KG = 8000,
  OB_UNIT_G = 8001,
  OB_UNIT_PLAIN = 13000,
  OB_UNIT_GA_DAYS = 21000,
  OB_UNIT_GA_WEEK_DAY = 21004,
};

// Leading-value readers in the C locale: blanks, a sign, then digits (and,
// for the double, a fraction and exponent); 0 when nothing is there.
double LeadingDouble(const char* text);
int32_t LeadingInt(const char* text);

class HOBTableUnitTransformer {
 public:
  virtual ~HOBTableUnitTransformer() = default;
  virtual void ConvertText(std::string& out, const char* text, UnitType target) = 0;
  virtual bool FormatValue(std::string& out, double value, UnitType unit) = 0;
  virtual bool NormalizeText(std::string& out, const char* text, UnitType unit) { return true; }
  virtual int16_t ParseDays(const char* text, UnitType unit) { return 0; }
  virtual double ConvertValue(double value, UnitType target) { return value; }
};

class HGAUnitTransformer : public HOBTableUnitTransformer {
 public:
  void ConvertText(std::string& out, const char* text, UnitType target) override;
  bool FormatValue(std::string& out, double value, UnitType unit) override;
  bool NormalizeText(std::string& out, const char* text, UnitType unit) override;
  int16_t ParseDays(const char* text, UnitType unit) override;

  // The readers of the two text forms.
  static int32_t WeeksOf(const std::string& text);
  static int32_t DaysOf(const std::string& text);
  static int32_t DaysOnly(const std::string& text);
  static std::string DaysForm(int32_t days);
  static std::string WeekDayForm(int32_t days);
};

// A measured value; the two units of a family differ by the factor.
class HMeasValueUnitTransformer : public HOBTableUnitTransformer {
 public:
  explicit HMeasValueUnitTransformer(double factor) : m_factor(factor) {}
  // The source is the other unit of the target's family.
  double ConvertValue(double value, UnitType target) override;
  // Two decimals, as long as the value needs.
  void ConvertText(std::string& out, const char* text, UnitType target) override;
  // The measured-value cell formats its own values.
  bool FormatValue(std::string& out, double value, UnitType unit) override { return true; }
  double GetFactor() const { return m_factor; }

 private:
  double m_factor;
};
class HMeasValueLengthUnitTransformer : public HMeasValueUnitTransformer {
 public:
  HMeasValueLengthUnitTransformer() : HMeasValueUnitTransformer(10.0) {}
};
class HMeasValueAreaUnitTransformer : public HMeasValueUnitTransformer {
 public:
  HMeasValueAreaUnitTransformer() : HMeasValueUnitTransformer(100.0) {}
};
class HMeasValueWeightUnitTransformer : public HMeasValueUnitTransformer {
 public:
  HMeasValueWeightUnitTransformer() : HMeasValueUnitTransformer(1000.0) {}
};
class HNullUnitTransformer : public HMeasValueUnitTransformer {
 public:
  HNullUnitTransformer() : HMeasValueUnitTransformer(1.0) {}
};

// A column's unit choices in combo-box order.
struct HMeasValueUnitTypeStringIdDataDef {
  UnitType unit = 0;
  std::string text;
};
class HOBTableUnitTypeStrategy {
 public:
  virtual ~HOBTableUnitTypeStrategy() = default;
  virtual int32_t GetCount();
  // Empty, resp. unit 0, for an index without entry.
  virtual std::string GetText(int32_t index);
  virtual int32_t IndexOfUnit(UnitType unit);
  virtual UnitType GetUnit(int32_t index);

 protected:
  void Add(UnitType unit, const char* text);
  std::map<int32_t, HMeasValueUnitTypeStringIdDataDef> m_entries;
};
class HMeasValueLengthUnitTypeStrategy : public HOBTableUnitTypeStrategy {
 public:
  HMeasValueLengthUnitTypeStrategy();
};
class HMeasValueAreaUnitTypeStrategy : public HOBTableUnitTypeStrategy {
 public:
  HMeasValueAreaUnitTypeStrategy();
};
class HMeasValueWeightUnitTypeStrategy : public HOBTableUnitTypeStrategy {
 public:
  HMeasValueWeightUnitTypeStrategy();
};
class HGAUnitTypeStrategy : public HOBTableUnitTypeStrategy {
 public:
  HGAUnitTypeStrategy();
};
class HFGNumStrategy : public HOBTableUnitTypeStrategy {
 public:
  HFGNumStrategy();
};
class HNullUintStrategy : public HOBTableUnitTypeStrategy {
 public:
  HNullUintStrategy();
};

// Cuts the decimals of a measured value beyond the allowed number; nothing is
// rounded.
class HOBTableDotLimitStrategy {
 public:
  explicit HOBTableDotLimitStrategy(int32_t decimals) : m_decimals(decimals) {}
  virtual ~HOBTableDotLimitStrategy() = default;
  virtual bool Apply(std::string& text) = 0;
  int32_t GetDecimals() const { return m_decimals; }

 protected:
  int32_t m_decimals;
};
class HOBTableMeasValueDotLimitStrategy : public HOBTableDotLimitStrategy {
 public:
  using HOBTableDotLimitStrategy::HOBTableDotLimitStrategy;
  bool Apply(std::string& text) override;
};

class HOBTableCharFilterStrategy;

// The editor's fixed unit knowledge and the factory of each unit's helpers.
// A unit outside the tables has family 0, no largest value and the default
// text length; it is never added to the tables.
class HOBTableUnitRegistry {
 public:
  HOBTableUnitRegistry();
  UnitCategoryType GetCategory(UnitType unit) const;
  // 0 for a unit without a largest value.
  float GetMaxValue(UnitType unit) const;
  int16_t GetMaxChars(UnitType unit) const;
  bool IsKnownUnit(UnitType unit) const { return m_family.count(unit) != 0; }
  // New objects the caller deletes; null for a family without one.
  HOBTableUnitTypeStrategy* CreateUnitTypeStrategy(UnitType unit) const;
  HOBTableUnitTransformer* CreateUnitTransformer(UnitType unit) const;
  HOBTableCharFilterStrategy* CreateCharFilter(UnitType unit) const;
  static HOBTableDotLimitStrategy* CreateDotLimitStrategy(int32_t decimals);

 private:
  std::map<UnitType, UnitCategoryType> m_family;
  std::map<UnitType, float> m_maxValue;
  std::map<UnitType, int16_t> m_maxChars;
};

// The five SD types of a table. Type 0 switches the SD checks off.
struct HSDTypeStringMapDataDef {
  int32_t sdType = 0;
  std::string text;
};
class HSDTypeStringMapMng {
 public:
  HSDTypeStringMapMng();
  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }
  std::string GetText(int32_t index) const;
  int32_t GetType(int32_t index) const;
  int32_t IndexOfType(int32_t type) const;

 private:
  std::map<int32_t, HSDTypeStringMapDataDef> m_entries;
};

// What the table editor dialogs make their helpers with: the registry's
// units, plus the decimals an item's measured values keep.
class HOBTableUnitStrategyFactory : public HOBTableUnitRegistry {
 public:
  int16_t GetMaxTextLength(UnitType unit) const { return GetMaxChars(unit); }
  // The GA items measured in finer steps keep three decimals, every other
  // item two.
  static int32_t MeasValueDecimals(int32_t itemId);
  static HOBTableDotLimitStrategy* CreateMeasValueDotLimit(int32_t itemId) {
    return CreateDotLimitStrategy(MeasValueDecimals(itemId));
  }
};

// The SD types as the editors offer them, one entry per type in type order.
class HOBTableSdTypeList : public HSDTypeStringMapMng {
 public:
  // The entry of a stored type; entry 0 ("None") for a type the list lacks.
  int32_t EntryOfType(int32_t type) const {
    const int32_t index = IndexOfType(type);
    return index < GetCount() ? index : 0;
  }
};
