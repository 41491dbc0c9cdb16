#pragma once
// Obstetric tables: a GA table maps a measured size to a gestational age
// (with its spread), a growth table a GA to the expected size (with low and
// high bounds). Every GA in a row is a whole number of days.
#include <cstdint>
#include <memory>
#include <vector>

// The nine header words the OB table preset file stores for each table.
struct HObTableHeader {
  float minValue = 0, maxValue = 0;
  // sdType: nonzero when the rows carry a spread or bounds.
  int32_t valueUnit = 0, sdType = 0, rowCount = 0, tableId = -1, itemId = -1, ageUnit = 21000, secondUnit = 21000;
};
// A GA row: the size, a second GA value kept with the row, the GA and its
// spread in days.
struct HGATableRow {
  float value = 0;
  int16_t lowDays = 0, gaDays = 0, highDays = 0;
};
struct HFGTableRow {
  int16_t gaDays = 0;
  float low = 0, mean = 0, high = 0;
};

constexpr uint32_t kObTableHeaderBytes = 36;
constexpr uint32_t kGARowBytes = 12;
constexpr uint32_t kFGRowBytes = 16;
constexpr int32_t kObTableMaxRows = 499;
constexpr uint32_t kObTableNameBytes = 20;

// One user-defined table as the OB table store keeps and writes it: its GA
// part, its growth part, or both. The name need not be terminated.
struct HCustomObTable {
  int32_t itemId = -1, tableId = -1;
  char name[kObTableNameBytes] = {};
  uint8_t isNew = 0;
  HObTableHeader gaHeader, fgHeader;
  std::vector<HGATableRow> gaRows;
  std::vector<HFGTableRow> fgRows;
  bool HasGA() const { return !gaRows.empty(); }
  bool HasFG() const { return !fgRows.empty(); }
};

// The point lists of a growth curve.
struct HObCurveData {
  int32_t tableId = 0;
  int32_t unit = 0;
  std::vector<float> means;
  std::vector<uint16_t> gaDays;
  std::vector<float> lows;
  std::vector<float> highs;
};

enum HObTableKind : int32_t { OB_TABLE_GROWTH = 0, OB_TABLE_GA = 1, OB_TABLE_NONE = 2 };

class HObTable {
 public:
  explicit HObTable(const HObTableHeader& h) : header(h) {}
  virtual ~HObTable() = default;
  virtual void FillCurve(HObCurveData&) const {}
  virtual int32_t GetKind() const { return OB_TABLE_NONE; }
  // Turns a spread held in the table's own unit into the caller's unit.
  virtual void ConvertSd(float&, int32_t) const {}
  virtual void SetGaUnitDays() { header.ageUnit = 21000; }
  virtual void ResetSdUnit() {}
  virtual float GetKeyValue(int32_t) const { return 0; }
  virtual uint16_t GetGa(int32_t) const { return 0; }
  virtual float GetLow(int32_t) const { return 0; }
  virtual float GetHigh(int32_t) const { return 0; }
  virtual float GetSd(int32_t) const { return 0; }
  virtual std::unique_ptr<HObTable> Copy() const = 0;
  int32_t RowCount() const { return header.rowCount; }

  // Whether x lies within the keys, allowing half a step of the value unit.
  bool IsInRange(float x) const;
  // GA and spread of key x between rows lo and hi (sorted by ascending key).
  void FindGa(float x, int32_t lo, int32_t hi, int16_t& ga, float& sd) const;
  // The whole size-to-GA lookup of x given in unit; a size outside the table
  // gives GA 0 and spread 0.
  void LookUpGa(float x, int32_t unit, int16_t& ga, float& sd, bool& hasSd) const;
  // The key at GA g (rows sorted by ascending GA).
  float FindValueAtGa(int32_t g, int32_t lo, int32_t hi) const;

  HObTableHeader header;
};

class HGATable final : public HObTable {
 public:
  // Copies rowCount rows, at most as many as given.
  HGATable(const HObTableHeader& h, const std::vector<HGATableRow>& rows);
  int32_t GetKind() const override { return OB_TABLE_GA; }
  void ResetSdUnit() override { header.secondUnit = 21000; }
  float GetKeyValue(int32_t i) const override { return m_rows[Row(i)].value; }
  uint16_t GetGa(int32_t i) const override { return static_cast<uint16_t>(m_rows[Row(i)].gaDays); }
  float GetLow(int32_t i) const override { return m_rows[Row(i)].lowDays; }
  float GetHigh(int32_t i) const override { return m_rows[Row(i)].highDays; }
  float GetSd(int32_t i) const override { return header.sdType ? GetHigh(i) : 0.f; }
  std::unique_ptr<HObTable> Copy() const override { return std::make_unique<HGATable>(*this); }
  const std::vector<HGATableRow>& GetRows() const { return m_rows; }

 private:
  size_t Row(int32_t i) const { return static_cast<size_t>(i); }
  std::vector<HGATableRow> m_rows;
};

class HFGTable final : public HObTable {
 public:
  HFGTable(const HObTableHeader& h, const std::vector<HFGTableRow>& rows);
  void FillCurve(HObCurveData& curve) const override;
  int32_t GetKind() const override { return OB_TABLE_GROWTH; }
  void ConvertSd(float& sd, int32_t unit) const override;
  void ResetSdUnit() override { header.secondUnit = header.valueUnit; }
  float GetKeyValue(int32_t i) const override { return m_rows[Row(i)].mean; }
  uint16_t GetGa(int32_t i) const override { return static_cast<uint16_t>(m_rows[Row(i)].gaDays); }
  float GetLow(int32_t i) const override { return m_rows[Row(i)].low; }
  float GetHigh(int32_t i) const override { return m_rows[Row(i)].high; }
  float GetSd(int32_t i) const override { return header.sdType ? GetHigh(i) - GetKeyValue(i) : 0.f; }
  std::unique_ptr<HObTable> Copy() const override { return std::make_unique<HFGTable>(*this); }
  const std::vector<HFGTableRow>& GetRows() const { return m_rows; }

 private:
  size_t Row(int32_t i) const { return static_cast<size_t>(i); }
  std::vector<HFGTableRow> m_rows;
};

// One user table entry as the GA calculator's store keeps it: at most a
// growth table and a GA table under one table id, item and author name.
class HObTableEntry {
 public:
  static constexpr size_t kNameChars = 20;
  HObTableEntry(int32_t itemId, int32_t tableId, const char* name);
  // The tables of a stored entry, each only when it has rows.
  explicit HObTableEntry(const HCustomObTable& stored);
  HObTableEntry(const HObTableEntry& other);
  HObTableEntry& operator=(const HObTableEntry& other);
  // The table of a kind when it has rows, else null.
  const HObTable* GetTable(int32_t kind) const;
  const char* GetName() const { return m_name; }
  // Replaces the table of the source's kind with a copy of it.
  void SetTable(const HObTable& table);
  // Drops the table of a kind when GetTable gives it.
  void RemoveTable(int32_t kind);
  bool HasGrowthTable() const { return m_tables[OB_TABLE_GROWTH] != nullptr; }
  bool HasGaTable() const { return m_tables[OB_TABLE_GA] != nullptr; }
  // 1 GA, 0 growth, -1 none.
  int32_t GetTableKind() const;
  void SetEnabled(bool on) { m_enabled = on; }
  bool IsEnabled() const { return m_enabled; }

  int32_t itemId;
  int32_t tableId;

 private:
  char m_name[kNameChars + 1] = {};
  std::unique_ptr<HObTable> m_tables[2];
  bool m_enabled = true;
};
