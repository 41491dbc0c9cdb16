/*
 * Stores a preset server's settings as self-describing tables: a description block with types,
 * names and columns, then a data block with the rows. Short-lived child servers read and write the
 * nested blocks and reach the table set through notifications, which the store answers from
 * m_inUse, so that pointer must be set while they run. Reading fills a local set from the file,
 * converts its rows to the store's own table layout and hands them over row by row through
 * ApplyRow. Writing takes the set from CollectTableSet and sends it through the same children. The
 * description has to come first, because the data block finds its tables among those already
 * described.
 */
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

#include <algorithm>
#include <cstring>

#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// A nested table description inside a column description is itself a table
// description; files from outside cannot make the reader recurse without end.
constexpr int32_t kMaxNestedTables = 8;

bool WriteWord(HIOBuffer& s, uint32_t tag, uint32_t value) {
  uint8_t b[4];
  PutLE32(b, value);
  return WritePresetRecord(s, tag, 4, b);
}

// The terminating NUL is stored too, so an empty name makes a record of length 1 and not 0.
bool WriteText(HIOBuffer& s, uint32_t tag, const std::string& text) {
  return WritePresetRecord(s, tag, static_cast<uint32_t>(text.size() + 1), text.c_str());
}

// Reads a record of at most what the stream still holds, so that a damaged
// length never makes us allocate more than the file could hold.
bool ReadBytes(HIOBuffer& s, uint32_t length, std::vector<uint8_t>& out) {
  int32_t remaining = s.Remaining();
  // The sign is tested before the cast: a Remaining of -1 would turn into 4294967295 and let any
  // length through.
  if (length == kPresetGroupLength || remaining < 0 || length > static_cast<uint32_t>(remaining)) return false;
  out.resize(length);
  return length == 0 || ReadPresetBytes(s, length, out.data());
}

// Refuses other lengths without consuming anything, so callers skip such a record themselves
// before they get here.
bool ReadWord(HIOBuffer& s, uint32_t length, uint32_t& value) {
  if (length != 4) return false;
  uint8_t b[4];
  if (!ReadPresetBytes(s, 4, b)) return false;
  value = GetLE32(b);
  return true;
}

// Stops at the first NUL or at the end of the bytes, so a stored text needs no terminator to be
// read. The bytes A, B, 0, C give "AB".
std::string TextOf(const std::vector<uint8_t>& bytes) {
  auto end = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  return std::string(bytes.begin(), end);
}

std::string ColumnName(const char* name) {
  std::string n = name ? name : "";
  if (n.size() > static_cast<size_t>(kMetaColumnNameChars)) n.resize(kMetaColumnNameChars);
  return n;
}

// A record whose length does not fit the tag is skipped whole.
bool SkipOrFail(HIOBuffer& s, uint32_t length) { return SkipPresetRecord(s, length); }

}  // namespace

// ---------------------------------------------------------------- values

MetaValue::~MetaValue() = default;

std::unique_ptr<MetaValue> MetaValue::Int(int32_t v) {
  std::unique_ptr<MetaValue> m(new MetaValue(META_INT));
  m->m_int = v;
  m->m_size = 4;
  return m;
}

std::unique_ptr<MetaValue> MetaValue::Float(float v) {
  std::unique_ptr<MetaValue> m(new MetaValue(META_FLOAT));
  m->m_float = v;
  m->m_size = 4;
  return m;
}

// The bytes include the terminator: "ab" gives a size of 3, and a null pointer counts as "" with a
// size of 1. A text value therefore never has empty bytes.
std::unique_ptr<MetaValue> MetaValue::Text(const char* text) {
  std::unique_ptr<MetaValue> m(new MetaValue(META_TEXT));
  const char* t = text ? text : "";
  size_t n = std::strlen(t);
  m->m_bytes.assign(t, t + n + 1);
  m->m_size = static_cast<int32_t>(n + 1);
  return m;
}

// A null pointer or a count of 0 or less gives a value with empty bytes, which the row writer
// leaves out.
std::unique_ptr<MetaValue> MetaValue::Bytes(const void* data, int32_t count) {
  std::unique_ptr<MetaValue> m(new MetaValue(META_BYTES));
  if (data && count > 0) {
    const auto* p = static_cast<const uint8_t*>(data);
    m->m_bytes.assign(p, p + count);
    m->m_size = count;
  }
  return m;
}

std::unique_ptr<MetaValue> MetaValue::Table(std::unique_ptr<MetaTable> table) {
  std::unique_ptr<MetaValue> m(new MetaValue(META_TABLE));
  m->m_table = std::move(table);
  return m;
}

// Makes a deep copy, since a cell or column owns its value and cannot share it. A default that is
// itself a table is cloned through the same call, level by level.
std::unique_ptr<MetaValue> MetaValue::Clone() const {
  std::unique_ptr<MetaValue> m(new MetaValue(m_type));
  m->m_size = m_size;
  m->m_int = m_int;
  m->m_float = m_float;
  m->m_bytes = m_bytes;
  if (m_table) {
    // Nested tables are schema only (their values are never stored).
    auto copy = std::make_unique<MetaTable>(m_table->GetType(), m_table->GetName());
    for (const auto& c : m_table->Columns())
      copy->AddColumn(c->id, c->name.c_str(), c->type, c->defaultValue ? c->defaultValue->Clone() : nullptr);
    m->m_table = std::move(copy);
  }
  return m;
}

// ---------------------------------------------------------------- rows, tables

MetaRow::MetaRow(const MetaTable& table) {
  // Cells follow the order of the columns at this moment, and a column added later has no cell in
  // this row. The cells point at columns the table owns, so the table must outlive the row.
  m_cells.reserve(table.Columns().size());
  for (const auto& c : table.Columns()) m_cells.push_back(Cell{c.get(), nullptr});
}

// With a repeated id the first cell is found, and later ones cannot be reached by id.
MetaRow::Cell* MetaRow::Find(int32_t columnId) {
  for (Cell& c : m_cells)
    if (c.column->id == columnId) return &c;
  return nullptr;
}

const MetaRow::Cell* MetaRow::Find(int32_t columnId) const {
  for (const Cell& c : m_cells)
    if (c.column->id == columnId) return &c;
  return nullptr;
}

// Takes the value over in any case, but stores it just when its type matches the column; otherwise
// it is destroyed and the cell stays as it was. Null does not clear a cell. The result is the
// value now in effect, which may be the column's default, or null for an unknown column.
const MetaValue* MetaRow::SetValue(int32_t columnId, std::unique_ptr<MetaValue> value) {
  Cell* cell = Find(columnId);
  if (!cell) return nullptr;
  if (value && value->GetType() == cell->column->type) cell->value = std::move(value);
  return cell->value ? cell->value.get() : cell->column->defaultValue.get();
}

const MetaValue* MetaRow::GetValue(int32_t columnId) const {
  const Cell* cell = Find(columnId);
  if (!cell) return nullptr;
  return cell->value ? cell->value.get() : cell->column->defaultValue.get();
}

// Leaves the default out, so a caller can tell a cell that was set from one that falls back.
const MetaValue* MetaRow::GetOwnValue(int32_t columnId) const {
  const Cell* cell = Find(columnId);
  return cell ? cell->value.get() : nullptr;
}

// Goes by position and not by id, with the same fallback to the default.
const MetaValue* MetaRow::GetValueAt(size_t position) const {
  if (position >= m_cells.size()) return nullptr;
  const Cell& c = m_cells[position];
  return c.value ? c.value.get() : c.column->defaultValue.get();
}

// A default of another type is dropped, and a repeated id is accepted. The returned reference
// stays good when more columns are added, because each column has its own allocation and the
// vector moves just the pointers.
MetaColumn& MetaTable::AddColumn(int32_t id, const char* name, int32_t type, std::unique_ptr<MetaValue> defaultValue) {
  auto c = std::make_unique<MetaColumn>();
  c->id = id;
  c->name = ColumnName(name);
  c->type = type;
  if (defaultValue && defaultValue->GetType() == type) c->defaultValue = std::move(defaultValue);
  m_columns.push_back(std::move(c));
  return *m_columns.back();
}

const MetaColumn* MetaTable::FindColumn(int32_t id) const {
  for (const auto& c : m_columns)
    if (c->id == id) return c.get();
  return nullptr;
}

// A refused table is destroyed on return, as the parameter owns it. Code that wants to keep a
// refused table has to test the count before calling.
bool MetaTableSet::Add(std::unique_ptr<MetaTable> table) {
  if (!table || m_tables.size() >= kMetaMaxTables) return false;
  m_tables.push_back(std::move(table));
  return true;
}

MetaTable* MetaTableSet::FindByType(uint8_t type) const {
  for (const auto& t : m_tables)
    if (t->GetType() == type) return t.get();
  return nullptr;
}

MetaTable* MetaTableSet::FindByName(const std::string& name) const {
  for (const auto& t : m_tables)
    if (t->GetName() == name) return t.get();
  return nullptr;
}

// Turns static descriptors into tables without rows. Defaults are made for whole numbers and
// floats; columns of other types get none, even with hasDefault set.
void BuildMetaTables(MetaTableSet& list, const MetaTableDescriptor* descriptors, size_t count) {
  for (size_t i = 0; descriptors && i < count; ++i) {
    const MetaTableDescriptor& d = descriptors[i];
    auto table = std::make_unique<MetaTable>(d.type, d.name ? d.name : "");
    for (uint8_t j = 0; d.columns && j < d.columnCount; ++j) {
      const MetaColumnDescriptor& c = d.columns[j];
      std::unique_ptr<MetaValue> def;
      if (c.hasDefault && c.type == META_INT) def = MetaValue::Int(c.intDefault);
      if (c.hasDefault && c.type == META_FLOAT) def = MetaValue::Float(c.floatDefault);
      table->AddColumn(c.id, c.name, c.type, std::move(def));
    }
    list.Add(std::move(table));
  }
}

// ---------------------------------------------------------------- temporary servers
//
// Each block of the stored tables is read or written by a short-lived child
// server. The children ask the store for the list in use through child
// notifications, which their own parents pass up unchanged.

namespace {

// Common base of the temporary servers. It fills in the required hooks with ones that do nothing,
// so a derived class overrides just the records it handles.
class HMetaTempServer : public HDataServerBase {
 public:
  HMetaTempServer(HObject* parent, uint32_t id, const char* key)
      : HDataServerBase(parent, 0, static_cast<int32_t>(id)) {
    SetKeyName(key);
    SetVersion(1);
    SetReportErrors(false);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}

 protected:
  // The result is borrowed from the store and is null when no set is in use, so callers test it.
  MetaTableSet* ListInUse() { return reinterpret_cast<MetaTableSet*>(NotifyParent(NOTIFY_PRESET_META_TABLES, 0, 0)); }
};

}  // namespace

// Handles the columns of one table. An id record opens a column, and the name, type and nested
// table records after it belong to that column, so the writer must keep this order.
class HMetaDataPresetServer::HMetaColumnDescSvr : public HMetaTempServer {
 public:
  // Writing: the columns of table `index` of the list in use. Reading: the
  // columns go into `table`.
  HMetaColumnDescSvr(HObject* parent, uint16_t index, MetaTable* table, int32_t depth)
      : HMetaTempServer(parent, META_TAG_COLUMN_DESC, "META_COLUMN_DESC"),
        m_index(index),
        m_table(table),
        m_depth(depth) {}

  bool WriteOwnRecords(HIOBuffer& s) override {
    // The answer travels as a plain integer, so this cast has to match the type whose address the
    // store puts into the result.
    auto* columns = reinterpret_cast<const std::vector<std::unique_ptr<MetaColumn>>*>(
        NotifyParent(NOTIFY_PRESET_META_TABLES, m_index, 1));
    if (!columns) return true;
    for (const auto& c : *columns) {
      if (!WriteWord(s, META_TAG_COLUMN_ID, static_cast<uint32_t>(c->id)) ||
          !WriteText(s, META_TAG_COLUMN_NAME, c->name) ||
          !WriteWord(s, META_TAG_COLUMN_TYPE, static_cast<uint32_t>(c->type)))
        return false;
    }
    return true;
  }

  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;

 private:
  // The column opened last, or null before the first id record of this block; name and type
  // records that come too early are read and ignored.
  MetaColumn* Current() {
    if (!m_table || m_table->Columns().empty() || !m_started) return nullptr;
    return m_table->Columns().back().get();
  }
  uint16_t m_index;
  MetaTable* m_table;
  int32_t m_depth;
  bool m_started = false;
};

// Collects type and name until the column block arrives, which completes the table. Type and name
// must therefore stand before the columns, as the writer puts them.
class HMetaDataPresetServer::HMetaTableDescSvr : public HMetaTempServer {
 public:
  // A top-level description hands each finished table to the store; a nested
  // one (below a column of type 5) keeps its first table for that column.
  HMetaTableDescSvr(HObject* parent, uint32_t id, int32_t depth)
      : HMetaTempServer(parent, id, "META_TABLE_DESC"), m_depth(depth) {}

  bool WriteOwnRecords(HIOBuffer& s) override {
    MetaTableSet* list = ListInUse();
    for (size_t i = 0; list && i < list->Count(); ++i) {
      const MetaTable* t = list->At(i);
      if (!WriteWord(s, META_TAG_TABLE_TYPE, t->GetType()) || !WriteText(s, META_TAG_TABLE_NAME, t->GetName()))
        return false;
      HMetaColumnDescSvr columns(this, static_cast<uint16_t>(i), nullptr, m_depth);
      if (!columns.WriteData(s)) return false;
    }
    return true;
  }

  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    switch (tag) {
      case META_TAG_TABLE_TYPE: {
        uint32_t v = 0;
        // Skipping a record of odd length keeps the stream at the start of the next one, so the
        // rest of the block can still be read.
        if (length != 4) return SkipOrFail(s, length);
        if (!ReadWord(s, length, v)) return false;
        m_type = static_cast<uint8_t>(v);
        return true;
      }
      case META_TAG_TABLE_NAME: {
        std::vector<uint8_t> bytes;
        if (length == kPresetGroupLength) return SkipOrFail(s, length);
        if (!ReadBytes(s, length, bytes)) return false;
        m_name = TextOf(bytes);
        return true;
      }
      case META_TAG_COLUMN_DESC: {
        if (length != kPresetGroupLength) return SkipOrFail(s, length);
        auto table = std::make_unique<MetaTable>(m_type, m_name);
        {
          HMetaColumnDescSvr columns(this, 0, table.get(), m_depth);
          if (!columns.ReadData(s)) return false;
        }
        Finish(std::move(table));
        // Cleared so that a following table without its own type or name does not take over those
        // of this one.
        m_type = 0;
        m_name.clear();
        return true;
      }
      // Both ways to go deeper, this one and the nested table of a column, add 1 to the depth and
      // stop at 8: a server at depth 7 may open one at 8, which skips any further level. At depth
      // 0 a wrapped description is skipped.
      case META_TAG_TABLE_DESC:
        // A description wrapped once more (the nested form) reads the same way.
        if (length == kPresetGroupLength && m_depth > 0 && m_depth < kMaxNestedTables) {
          HMetaTableDescSvr inner(this, tag, m_depth + 1);
          if (!inner.ReadData(s)) return false;
          if (!m_nested) m_nested = std::move(inner.m_nested);
          return true;
        }
        return SkipOrFail(s, length);
      default:
        return HMetaTempServer::ReadRecord(s, tag, length);
    }
  }

  // Leaves m_nested empty, so the table can be taken once.
  std::unique_ptr<MetaTable> TakeNested() { return std::move(m_nested); }

 private:
  void Finish(std::unique_ptr<MetaTable> table) {
    if (m_depth > 0) {
      if (!m_nested) m_nested = std::move(table);
      return;
    }
    MetaTable* raw = table.release();
    // The store takes the table over when it answers 1; else it stays ours.
    if (NotifyParent(NOTIFY_PRESET_META_ADD, 0, reinterpret_cast<intptr_t>(raw)) != 1) delete raw;
  }

  int32_t m_depth;
  uint8_t m_type = 0;
  std::string m_name;
  std::unique_ptr<MetaTable> m_nested;
};

bool HMetaDataPresetServer::HMetaColumnDescSvr::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  switch (tag) {
    case META_TAG_COLUMN_ID: {
      uint32_t v = 0;
      if (length != 4) return SkipOrFail(s, length);
      if (!ReadWord(s, length, v)) return false;
      if (m_table) {
        // The column starts as META_INT with an empty name; the records that follow replace both.
        m_table->AddColumn(static_cast<int32_t>(v), "", META_INT);
        m_started = true;
      }
      return true;
    }
    case META_TAG_COLUMN_NAME: {
      std::vector<uint8_t> bytes;
      if (length == kPresetGroupLength) return SkipOrFail(s, length);
      if (!ReadBytes(s, length, bytes)) return false;
      if (MetaColumn* c = Current()) c->name = ColumnName(TextOf(bytes).c_str());
      return true;
    }
    case META_TAG_COLUMN_TYPE: {
      uint32_t v = 0;
      if (length != 4) return SkipOrFail(s, length);
      if (!ReadWord(s, length, v)) return false;
      // The number is taken as it stands. Cells of a column with a type the row reader does not
      // handle are dropped later.
      if (MetaColumn* c = Current()) c->type = static_cast<int32_t>(v);
      return true;
    }
    case META_TAG_NESTED_TABLE: {
      MetaColumn* c = Current();
      // The type record must have made this a table column already; a nested description that
      // comes before it is skipped.
      if (length != kPresetGroupLength || !c || c->type != META_TABLE || m_depth >= kMaxNestedTables)
        return SkipOrFail(s, length);
      HMetaTableDescSvr nested(this, tag, m_depth + 1);
      if (!nested.ReadData(s)) return false;
      // The nested layout is kept as the column's default value, which is how it gets into the
      // column without a field of its own.
      if (auto table = nested.TakeNested()) c->defaultValue = MetaValue::Table(std::move(table));
      return true;
    }
    default:
      return HMetaTempServer::ReadRecord(s, tag, length);
  }
}

// A wrapper with no records of its own: it writes one table description block and, when reading,
// passes such a block on at depth 0.
class HMetaDataPresetServer::HMetaDescSvr : public HMetaTempServer {
 public:
  explicit HMetaDescSvr(HObject* parent) : HMetaTempServer(parent, META_TAG_DESC, "META_DESC") {}
  bool WriteRecords(HIOBuffer& s) override {
    HMetaTableDescSvr tables(this, META_TAG_TABLE_DESC, 0);
    return tables.WriteData(s);
  }
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    if (tag == META_TAG_TABLE_DESC && length == kPresetGroupLength) {
      HMetaTableDescSvr tables(this, tag, 0);
      return tables.ReadData(s);
    }
    return HMetaTempServer::ReadRecord(s, tag, length);
  }
};

// Stores a row as a start record, pairs of column position and value, and an end record. A row
// joins the table at its end record, so one that breaks off never gets in.
class HMetaDataPresetServer::HMetaRowDataSvr : public HMetaTempServer {
 public:
  // The rows of `table`; reading with no table reads the rows and drops them.
  HMetaRowDataSvr(HObject* parent, MetaTable* table)
      : HMetaTempServer(parent, META_TAG_ROW_DATA, "META_ROW_DATA"), m_table(table) {}

  bool WriteOwnRecords(HIOBuffer& s) override {
    if (!m_table) return true;
    const auto& columns = m_table->Columns();
    size_t columnCount = std::min(columns.size(), kMetaMaxColumnsWritten);
    uint32_t index = 0;
    for (const auto& row : m_table->Rows()) {
      if (!WriteWord(s, META_TAG_ROW_START, index)) return false;
      for (size_t j = 0; j < columnCount; ++j) {
        // The position is stored, not the column's id: columns with ids 10 and 20 are written as 0
        // and 1. It makes sense together with the description in the same file, which lists the
        // columns in the same order.
        if (!WriteWord(s, META_TAG_CELL_COLUMN, static_cast<uint32_t>(j))) return false;
        // Includes the default, so a cell that was never set is stored with the default of the
        // time of writing.
        const MetaValue* v = row->GetValueAt(j);
        if (!v) continue;
        bool ok = true;
        switch (v->GetType()) {
          case META_INT:
            ok = WriteWord(s, META_TAG_CELL_VALUE, static_cast<uint32_t>(v->GetInt()));
            break;
          case META_FLOAT: {
            uint32_t bits;
            float f = v->GetFloat();
            // Copying the bits keeps the float exact and lets it be stored as a little-endian word
            // like the rest.
            std::memcpy(&bits, &f, 4);
            ok = WriteWord(s, META_TAG_CELL_VALUE, bits);
            break;
          }
          case META_TEXT:
          case META_BYTES:
            // A record of length 0 would end the block: empty bytes are left out.
            if (!v->GetBytes().empty())
              ok = WritePresetRecord(s, META_TAG_CELL_VALUE, static_cast<uint32_t>(v->GetBytes().size()),
                                     v->GetBytes().data());
            break;
          default:
            break;  // nested tables are not stored
        }
        if (!ok) return false;
      }
      if (!WriteWord(s, META_TAG_ROW_END, index)) return false;
      ++index;
    }
    return true;
  }

  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    switch (tag) {
      case META_TAG_ROW_START:
        if (!SkipOrFail(s, length)) return false;
        m_row = m_table ? m_table->CreateRow() : nullptr;  // an unfinished row is dropped
        m_column = nullptr;
        return true;
      case META_TAG_CELL_COLUMN: {
        uint32_t v = 0;
        if (length != 4) return SkipOrFail(s, length);
        if (!ReadWord(s, length, v)) return false;
        // A position beyond the described columns selects none, and the values that follow it are
        // read and dropped.
        m_column = (m_table && v < m_table->Columns().size()) ? m_table->Columns()[v].get() : nullptr;
        return true;
      }
      case META_TAG_CELL_VALUE: {
        if (length == kPresetGroupLength) return SkipOrFail(s, length);
        std::vector<uint8_t> bytes;
        if (!ReadBytes(s, length, bytes)) return false;
        // Tested after the bytes are read, so that a dropped value still moves the stream on to
        // the next record.
        if (!m_row || !m_column) return true;
        std::unique_ptr<MetaValue> value;
        switch (m_column->type) {
          case META_INT:
            // A value of the wrong size leaves the cell unset, and the column's default, if there
            // is one, applies.
            if (bytes.size() == 4) value = MetaValue::Int(static_cast<int32_t>(GetLE32(bytes.data())));
            break;
          case META_FLOAT:
            if (bytes.size() == 4) {
              uint32_t bits = GetLE32(bytes.data());
              float f;
              std::memcpy(&f, &bits, 4);
              value = MetaValue::Float(f);
            }
            break;
          case META_TEXT:
            value = MetaValue::Text(TextOf(bytes).c_str());
            break;
          case META_BYTES:
            value = MetaValue::Bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
            break;
          default:
            break;  // other kinds of value are dropped
        }
        if (value) m_row->SetValue(m_column->id, std::move(value));
        return true;
      }
      case META_TAG_ROW_END:
        if (!SkipOrFail(s, length)) return false;
        if (m_row && m_table) m_table->AddRow(std::move(m_row));
        m_row.reset();
        m_column = nullptr;
        return true;
      default:
        return HMetaTempServer::ReadRecord(s, tag, length);
    }
  }

 private:
  MetaTable* m_table;
  std::unique_ptr<MetaRow> m_row;
  const MetaColumn* m_column = nullptr;
};

// Pairs each type and name with the rows that follow. When reading, m_current holds the table the
// next row block goes into.
class HMetaDataPresetServer::HMetaTableDataSvr : public HMetaTempServer {
 public:
  explicit HMetaTableDataSvr(HObject* parent) : HMetaTempServer(parent, META_TAG_TABLE_DATA, "META_TABLE_DATA") {}

  bool WriteOwnRecords(HIOBuffer& s) override {
    MetaTableSet* list = ListInUse();
    for (size_t i = 0; list && i < list->Count(); ++i) {
      MetaTable* t = list->At(i);
      if (!WriteWord(s, META_TAG_DATA_TYPE, t->GetType()) || !WriteText(s, META_TAG_DATA_NAME, t->GetName()))
        return false;
      HMetaRowDataSvr rows(this, t);
      if (!rows.WriteData(s)) return false;
    }
    return true;
  }

  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    switch (tag) {
      case META_TAG_DATA_TYPE: {
        uint32_t v = 0;
        if (length != 4) return SkipOrFail(s, length);
        if (!ReadWord(s, length, v)) return false;
        MetaTableSet* list = ListInUse();
        // The type decides first; the name record is consulted when no table has that type. If
        // neither matches, m_current is null and the row block is read without keeping anything.
        m_current = list ? list->FindByType(static_cast<uint8_t>(v)) : nullptr;
        return true;
      }
      case META_TAG_DATA_NAME: {
        if (length == kPresetGroupLength) return SkipOrFail(s, length);
        std::vector<uint8_t> bytes;
        if (!ReadBytes(s, length, bytes)) return false;
        MetaTableSet* list = ListInUse();
        if (!m_current && list) m_current = list->FindByName(TextOf(bytes));
        return true;
      }
      case META_TAG_ROW_DATA: {
        if (length != kPresetGroupLength) return SkipOrFail(s, length);
        HMetaRowDataSvr rows(this, m_current);
        return rows.ReadData(s);
      }
      default:
        return HMetaTempServer::ReadRecord(s, tag, length);
    }
  }

 private:
  MetaTable* m_current = nullptr;
};

// The counterpart of the description wrapper: one table data block inside, written and read by a
// child that lives for that call.
class HMetaDataPresetServer::HMetaDataSvr : public HMetaTempServer {
 public:
  explicit HMetaDataSvr(HObject* parent) : HMetaTempServer(parent, META_TAG_DATA, "META_DATA") {}
  bool WriteRecords(HIOBuffer& s) override {
    HMetaTableDataSvr tables(this);
    return tables.WriteData(s);
  }
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override {
    if (tag == META_TAG_TABLE_DATA && length == kPresetGroupLength) {
      HMetaTableDataSvr tables(this);
      return tables.ReadData(s);
    }
    return HMetaTempServer::ReadRecord(s, tag, length);
  }
};

// ---------------------------------------------------------------- the store

HMetaDataPresetServer::HMetaDataPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {}

HMetaDataPresetServer::~HMetaDataPresetServer() = default;

// Hands the rows over table by table, with the index starting at 0 in each. A table without rows
// causes no call at all, so the store is not told about it.
void HMetaDataPresetServer::LoadTables(const MetaTableSet& list) {
  for (size_t i = 0; i < list.Count(); ++i) {
    const MetaTable* t = list.At(i);
    int32_t index = 0;
    for (const auto& row : t->Rows()) ApplyRow(*t, *row, index++);
    if (!t->Rows().empty()) OnTableApplied(*t);
  }
}

// PrepareTable is called on each table before the set goes to the writer.
std::unique_ptr<MetaTableSet> HMetaDataPresetServer::CollectTableSet() {
  std::unique_ptr<MetaTableSet> list = GetCurrentTableSet();
  if (!list) list = std::make_unique<MetaTableSet>();
  for (size_t i = 0; i < list->Count(); ++i) PrepareTable(*list->At(i));
  return list;
}

// Copies rows into the layout of the target, matching columns by id and type. If the target has an
// int column 1 and a float column 2 with default 0.5, and the file holds 7 in column 1 but text in
// column 2, the row becomes 7 and 0.5. Rows are added to those the target already has.
void HMetaDataPresetServer::ConvertTable(MetaTable& target, const MetaTable& loaded) {
  for (const auto& loadedRow : loaded.Rows()) {
    std::unique_ptr<MetaRow> row = target.CreateRow();
    for (const auto& column : target.Columns()) {
      const MetaColumn* from = loaded.FindColumn(column->id);
      const MetaValue* v = (from && from->type == column->type) ? loadedRow->GetValue(column->id) : nullptr;
      if (!v) v = column->defaultValue.get();
      // Cloned because the source belongs to the loaded set or to the column, while the row must
      // own its value.
      if (v) row->SetValue(column->id, v->Clone());
    }
    target.AddRow(std::move(row));
  }
}

bool HMetaDataPresetServer::ReadRecords(HIOBuffer& s) {
  // With reading off no set is put in use, and the records go through the base alone.
  if (!m_readEnabled) return HDataServerBase::ReadRecords(s);
  MetaTableSet loaded;
  // A block that breaks off leaves the store as it was; the caller falls back.
  if (!ReadTableBlocks(s, loaded)) return false;
  // The loaded set has the file's layout, so its rows are moved into a fresh set with the store's
  // own. Tables match by type first and then by name; one that matches neither is left out.
  std::unique_ptr<MetaTableSet> builtIn = GetCurrentTableSet();
  if (!builtIn) return true;
  for (size_t i = 0; i < loaded.Count(); ++i) {
    const MetaTable* t = loaded.At(i);
    MetaTable* target = builtIn->FindByType(t->GetType());
    if (!target) target = builtIn->FindByName(t->GetName());
    if (target) ConvertTable(*target, *t);
  }
  // Comes last, when all tables are converted, so the hooks see complete rows in the store's own
  // layout.
  LoadTables(*builtIn);
  return true;
}

bool HMetaDataPresetServer::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  // The description and data groups are taken here while a set is in use; otherwise they go to the
  // base like any other record.
  if (length == kPresetGroupLength && m_inUse) {
    if (tag == META_TAG_DESC) {
      HMetaDescSvr desc(this);
      return desc.ReadData(s);
    }
    if (tag == META_TAG_DATA) {
      HMetaDataSvr data(this);
      return data.ReadData(s);
    }
  }
  return HDataServerBase::ReadRecord(s, tag, length);
}

bool HMetaDataPresetServer::WriteRecords(HIOBuffer& s) {
  std::unique_ptr<MetaTableSet> list = CollectTableSet();
  // No set: the store writes nothing (a reader that never writes its file).
  // The temporary children are gone: the base writes the own records (none)
  // and the blocks of any other inline children.
  return list && WriteTableBlocks(s, *list) && HDataServerBase::WriteRecords(s);
}

// Puts the set in use for the time of the write and then restores the earlier pointer, on failure
// too, as there is no early return. A pointer left behind would outlive the caller's set.
bool HMetaDataPresetServer::WriteTableBlocks(HIOBuffer& s, MetaTableSet& list) {
  MetaTableSet* outer = m_inUse;
  m_inUse = &list;
  bool ok;
  {
    // The inner scope ends the description server before the data server is created.
    HMetaDescSvr desc(this);
    ok = desc.WriteData(s);
  }
  if (ok) {
    HMetaDataSvr data(this);
    ok = data.WriteData(s);
  }
  m_inUse = outer;
  return ok;
}

// The base loop comes back to ReadRecord for each record, which finds the set through m_inUse and
// fills it.
bool HMetaDataPresetServer::ReadTableBlocks(HIOBuffer& s, MetaTableSet& list) {
  MetaTableSet* outer = m_inUse;
  m_inUse = &list;
  bool ok = HDataServerBase::ReadRecords(s);
  m_inUse = outer;
  return ok;
}

// Answers the temporary servers. For the tables request, data 0 asks for the set itself and data 1
// for the columns of the table numbered param; the pointers handed out stay the store's.
void HMetaDataPresetServer::OnChildNotify(HChildMessage& record) {
  switch (record.mailId) {
    case NOTIFY_PRESET_META_TABLES:
      if (record.data == 0) {
        record.result = reinterpret_cast<intptr_t>(m_inUse);
      } else if (record.data == 1) {
        MetaTable* t = m_inUse ? m_inUse->At(record.param) : nullptr;
        record.result = t ? reinterpret_cast<intptr_t>(&t->Columns()) : 0;
      }
      return;
    case NOTIFY_PRESET_META_ADD: {
      auto* table = reinterpret_cast<MetaTable*>(record.data);
      record.result = 0;
      // The count is tested before Add because Add would destroy a table it refuses, and the
      // sender deletes the table itself when the answer is 0. The test keeps it from being freed
      // twice.
      if (table && m_inUse && m_inUse->Count() < kMetaMaxTables) {
        m_inUse->Add(std::unique_ptr<MetaTable>(table));
        record.result = 1;
      }
      return;
    }
    default:
      HDataServerBase::OnChildNotify(record);
      return;
  }
}
