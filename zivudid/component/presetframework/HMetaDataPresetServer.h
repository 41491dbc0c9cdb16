#pragma once
// Table-shaped preset storage. A store declares its tables (type byte, name,
// typed columns with ids and defaults) in code; the file carries the schema
// it was written with beside the rows, so that a file of an older or newer
// build is mapped onto the current schema by column id and type: unknown
// columns are dropped, new columns take their defaults.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/presetframework/HDataServerBase.h"

enum MetaValueType : int32_t {
  META_INT = 0,
  META_FLOAT = 1,
  META_TEXT = 3,
  META_BYTES = 4,
  META_TABLE = 5,
};

// Block and record tags of the stored tables.
enum HMetaTag : uint32_t {
  META_TAG_DESC = 0x0100C000,
  META_TAG_TABLE_DESC = 0x0100C001,
  META_TAG_TABLE_TYPE = 0x0100C002,
  META_TAG_TABLE_NAME = 0x0100C003,
  META_TAG_COLUMN_DESC = 0x0100C004,
  META_TAG_COLUMN_ID = 0x0100C005,
  META_TAG_COLUMN_NAME = 0x0100C006,
  META_TAG_COLUMN_TYPE = 0x0100C007,
  META_TAG_NESTED_TABLE = 0x0100C008,
  META_TAG_DATA = 0x0100C009,
  META_TAG_TABLE_DATA = 0x0100C00A,
  META_TAG_DATA_TYPE = 0x0100C00B,
  META_TAG_DATA_NAME = 0x0100C00C,
  META_TAG_ROW_DATA = 0x0100C00D,
  META_TAG_ROW_START = 0x0100C00E,
  META_TAG_CELL_COLUMN = 0x0100C00F,
  META_TAG_CELL_VALUE = 0x0100C010,
  META_TAG_ROW_END = 0x0100C011,
};

constexpr int32_t kMetaColumnNameChars = 15;
constexpr size_t kMetaMaxTables = 256;
constexpr size_t kMetaMaxColumnsWritten = 65535;

class MetaTable;

// One value: an integer, a float, a text (with its NUL, size = length + 1),
// bytes, or a nested table.
class MetaValue {
 public:
  static std::unique_ptr<MetaValue> Int(int32_t v);
  static std::unique_ptr<MetaValue> Float(float v);
  static std::unique_ptr<MetaValue> Text(const char* text);
  static std::unique_ptr<MetaValue> Bytes(const void* data, int32_t count);
  static std::unique_ptr<MetaValue> Table(std::unique_ptr<MetaTable> table);
  ~MetaValue();

  std::unique_ptr<MetaValue> Clone() const;
  int32_t GetType() const { return m_type; }
  int32_t GetSize() const { return m_size; }
  int32_t GetInt() const { return m_int; }
  float GetFloat() const { return m_float; }
  const char* GetText() const { return m_type == META_TEXT ? reinterpret_cast<const char*>(m_bytes.data()) : ""; }
  const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
  const MetaTable* GetTable() const { return m_table.get(); }

 private:
  MetaValue(int32_t type) : m_type(type) {}
  int32_t m_type;
  int32_t m_size = 0;
  int32_t m_int = 0;
  float m_float = 0;
  std::vector<uint8_t> m_bytes;  // text (with its NUL) or bytes
  std::unique_ptr<MetaTable> m_table;
};

struct MetaColumn {
  int32_t id = 0;
  std::string name;  // at most 15 significant characters
  int32_t type = META_INT;
  std::unique_ptr<MetaValue> defaultValue;  // none when null
};

class MetaRow {
 public:
  explicit MetaRow(const MetaTable& table);
  // Puts the value into the cell of that column when the types agree (the
  // old value is released); a value that finds no cell is released. Answers
  // the cell's value, or the column's default.
  const MetaValue* SetValue(int32_t columnId, std::unique_ptr<MetaValue> value);
  // The cell's own value or the column's default; null for neither or for an
  // unknown column.
  const MetaValue* GetValue(int32_t columnId) const;
  // The cell's own value only.
  const MetaValue* GetOwnValue(int32_t columnId) const;
  const MetaValue* GetValueAt(size_t position) const;

 private:
  struct Cell {
    const MetaColumn* column;
    std::unique_ptr<MetaValue> value;
  };
  Cell* Find(int32_t columnId);
  const Cell* Find(int32_t columnId) const;
  std::vector<Cell> m_cells;
};

class MetaTable {
 public:
  MetaTable(uint8_t type, std::string name) : m_type(type), m_name(std::move(name)) {}
  // Columns must all be added before the first row is made.
  MetaColumn& AddColumn(int32_t id, const char* name, int32_t type, std::unique_ptr<MetaValue> defaultValue = nullptr);
  std::unique_ptr<MetaRow> CreateRow() const { return std::make_unique<MetaRow>(*this); }
  void AddRow(std::unique_ptr<MetaRow> row) {
    if (row) m_rows.push_back(std::move(row));
  }

  uint8_t GetType() const { return m_type; }
  void SetType(uint8_t type) { m_type = type; }
  const std::string& GetName() const { return m_name; }
  void SetName(std::string name) { m_name = std::move(name); }
  const std::vector<std::unique_ptr<MetaColumn>>& Columns() const { return m_columns; }
  const MetaColumn* FindColumn(int32_t id) const;
  const std::vector<std::unique_ptr<MetaRow>>& Rows() const { return m_rows; }

 private:
  uint8_t m_type;
  std::string m_name;
  std::vector<std::unique_ptr<MetaColumn>> m_columns;
  std::vector<std::unique_ptr<MetaRow>> m_rows;
};

class MetaTableSet {
 public:
  // false (and the table is released) when the list already holds 256.
  bool Add(std::unique_ptr<MetaTable> table);
  MetaTable* FindByType(uint8_t type) const;
  MetaTable* FindByName(const std::string& name) const;
  size_t Count() const { return m_tables.size(); }
  MetaTable* At(size_t i) const { return i < m_tables.size() ? m_tables[i].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<MetaTable>> m_tables;
};

// The static schema of a store, from which BuildMetaTables makes its tables.
struct MetaColumnDescriptor {
  int32_t id;
  const char* name;
  int32_t type;
  uint8_t hasDefault;
  int32_t intDefault;  // taken for type 0
  float floatDefault;  // taken for type 1
};
struct MetaTableDescriptor {
  uint8_t type;
  const char* name;
  const MetaColumnDescriptor* columns;
  uint8_t columnCount;
};
void BuildMetaTables(MetaTableSet& list, const MetaTableDescriptor* descriptors, size_t count);

class HMetaDataPresetServer : public HDataServerBase {
 public:
  class HMetaDescSvr;
  class HMetaTableDescSvr;
  class HMetaColumnDescSvr;
  class HMetaDataSvr;
  class HMetaTableDataSvr;
  class HMetaRowDataSvr;

  HMetaDataPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  ~HMetaDataPresetServer() override;

  // The store's schema, with no rows.
  virtual std::unique_ptr<MetaTableSet> GetCurrentTableSet() = 0;
  // After the rows of a table were handed over (only when it had rows).
  virtual void OnTableApplied(const MetaTable& table) {}
  virtual void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) = 0;
  // One row per record of the store's state.
  virtual void PrepareTable(MetaTable& table) = 0;
  virtual void LoadTables(const MetaTableSet& list);
  virtual std::unique_ptr<MetaTableSet> CollectTableSet();
  virtual void ConvertTable(MetaTable& target, const MetaTable& loaded);

  bool ReadRecords(HIOBuffer& stream) override;
  bool ReadRecord(HIOBuffer& stream, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& stream) override { return true; }
  bool WriteRecords(HIOBuffer& stream) override;
  void OnBlockRead() override {}
  void OnChildNotify(HChildMessage& record) override;

  // The list in use (only while a load or a save runs).
  MetaTableSet* GetTableListInUse() const { return m_inUse; }

 protected:
  // One description block and one data block for the tables of the list.
  bool WriteTableBlocks(HIOBuffer& s, MetaTableSet& list);
  // Reads the rest of the block: every table described goes into the list
  // in the order met, with the rows of its data block.
  bool ReadTableBlocks(HIOBuffer& s, MetaTableSet& list);

 private:
  MetaTableSet* m_inUse = nullptr;
};
