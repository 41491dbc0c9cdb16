#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// The tests' preset root.
class PresetRoot : public HPresetRootServer {
 public:
  PresetRoot() : HPresetRootServer(0x100, "D:\\T7\\Preset\\") {}
};

std::string Describe(const MetaValue* v) {
  if (!v) return "-";
  char buf[64];
  switch (v->GetType()) {
    case META_INT:
      return "i:" + std::to_string(v->GetInt());
    case META_FLOAT:
      std::snprintf(buf, sizeof buf, "f:%g", v->GetFloat());
      return buf;
    case META_TEXT:
      return std::string("t:") + v->GetText();
    case META_BYTES: {
      std::string s = "b:";
      for (uint8_t b : v->GetBytes()) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        s += buf;
      }
      return s;
    }
    default:
      return "?";
  }
}

// A store whose schema is given by the test; it records the rows it is handed.
class MetaStore : public HMetaDataPresetServer {
 public:
  MetaStore(HObject* parent, std::vector<MetaTableDescriptor> schema)
      : HMetaDataPresetServer(parent, 0, 0x900), m_schema(std::move(schema)) {
    SetKeyName("TEST_META");
    SetFileName("m.PSD");
  }
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override {
    auto list = std::make_unique<MetaTableSet>();
    BuildMetaTables(*list, m_schema.data(), m_schema.size());
    return list;
  }
  void PrepareTable(MetaTable& t) override {
    if (fill) fill(t);
  }
  void ApplyRow(const MetaTable& t, const MetaRow& row, int32_t index) override {
    std::string s;
    for (const auto& c : t.Columns())
      s += (s.empty() ? "" : " ") + std::to_string(c->id) + "=" + Describe(row.GetValue(c->id));
    applied[t.GetName()].push_back(s);
    EXPECT_EQ(index + 1, static_cast<int32_t>(applied[t.GetName()].size()));
  }
  void OnTableApplied(const MetaTable& t) override { appliedTables.push_back(t.GetName()); }
  void SetDefaults() override {}

  std::function<void(MetaTable&)> fill;
  std::map<std::string, std::vector<std::string>> applied;
  std::vector<std::string> appliedTables;

 private:
  std::vector<MetaTableDescriptor> m_schema;
};

void AddRow(MetaTable& t, std::vector<std::pair<int32_t, std::unique_ptr<MetaValue>>> values) {
  auto row = t.CreateRow();
  for (auto& [id, v] : values) row->SetValue(id, std::move(v));
  t.AddRow(std::move(row));
}

std::vector<std::pair<int32_t, std::unique_ptr<MetaValue>>> Values() { return {}; }
template <typename... Rest>
std::vector<std::pair<int32_t, std::unique_ptr<MetaValue>>> Values(int32_t id, std::unique_ptr<MetaValue> v,
                                                                   Rest&&... rest) {
  auto out = Values(std::forward<Rest>(rest)...);
  out.emplace(out.begin(), id, std::move(v));
  return out;
}

// The key and version records every block starts with, as the reader prints them.
std::string Head(int depth, const std::string& keyHex) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  std::string key = keyHex + std::string(40 - keyHex.size(), '0');
  return pad + "00004000 = " + key + "\n" + pad + "00004001 = 01000000\n";
}

class MetaData : public ::testing::Test {
 protected:
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetPresetFramworkInterfaceHolder().Destroy();
  }
  std::string Psd() {
    ProgramResult r = RunProgram({Python3(), FormatsReader(), "psd", tempRoot.Host("D:\\T7\\Preset\\m.PSD")});
    return r.status == 0 ? r.out : "BAD " + r.out;
  }
  TempRoot tempRoot;
  PresetRoot root;
};

const MetaColumnDescriptor kMarks[] = {
    {1, "Count", META_INT, 1, 7, 0},
    {2, "Label", META_TEXT, 0, 0, 0},
    {3, "Blob", META_BYTES, 0, 0, 0},
};
const MetaColumnDescriptor kPos[] = {{10, "X", META_FLOAT, 1, 0, 0.5f}};

TEST_F(MetaData, TablesAreStoredWithTheirSchemaAndReadBack) {
  std::vector<MetaTableDescriptor> schema{{1, "Marks", kMarks, 3}, {2, "Pos", kPos, 1}};
  {
    MetaStore writer(&root, schema);
    writer.fill = [](MetaTable& t) {
      if (t.GetType() == 1) {
        const uint8_t blob[] = {1, 2};
        AddRow(t, Values(1, MetaValue::Int(3), 2, MetaValue::Text("ab"), 3, MetaValue::Bytes(blob, 2)));
        // An empty byte value would be a record of length 0, which ends a block.
        AddRow(t, Values(3, MetaValue::Bytes(nullptr, 0)));
      } else {
        AddRow(t, Values());
      }
    };
    ASSERT_TRUE(writer.SaveToFile());
  }
  std::string expected = "block 00000900\n" + Head(1, "544553545f4d455441") + "  block 0100C000\n" + Head(2, "3142") +
                         "    block 0100C001\n" + Head(3, "3143") +
                         "      0100C002 = 01000000\n"
                         "      0100C003 = 4d61726b7300\n"
                         "      block 0100C004\n" +
                         Head(4, "3144") +
                         "        0100C005 = 01000000\n"
                         "        0100C006 = 436f756e7400\n"
                         "        0100C007 = 00000000\n"
                         "        0100C005 = 02000000\n"
                         "        0100C006 = 4c6162656c00\n"
                         "        0100C007 = 03000000\n"
                         "        0100C005 = 03000000\n"
                         "        0100C006 = 426c6f6200\n"
                         "        0100C007 = 04000000\n"
                         "      end 0100C004\n"
                         "      0100C002 = 02000000\n"
                         "      0100C003 = 506f7300\n"
                         "      block 0100C004\n" +
                         Head(4, "3144") +
                         "        0100C005 = 0a000000\n"
                         "        0100C006 = 5800\n"
                         "        0100C007 = 01000000\n"
                         "      end 0100C004\n"
                         "    end 0100C001\n"
                         "  end 0100C000\n"
                         "  block 0100C009\n" +
                         Head(2, "3147") + "    block 0100C00A\n" + Head(3, "3145") +
                         "      0100C00B = 01000000\n"
                         "      0100C00C = 4d61726b7300\n"
                         "      block 0100C00D\n" +
                         Head(4, "3146") +
                         "        0100C00E = 00000000\n"
                         "        0100C00F = 00000000\n"
                         "        0100C010 = 03000000\n"
                         "        0100C00F = 01000000\n"
                         "        0100C010 = 616200\n"
                         "        0100C00F = 02000000\n"
                         "        0100C010 = 0102\n"
                         "        0100C011 = 00000000\n"
                         "        0100C00E = 01000000\n"
                         "        0100C00F = 00000000\n"
                         "        0100C010 = 07000000\n"
                         "        0100C00F = 01000000\n"
                         "        0100C00F = 02000000\n"
                         "        0100C011 = 01000000\n"
                         "      end 0100C00D\n"
                         "      0100C00B = 02000000\n"
                         "      0100C00C = 506f7300\n"
                         "      block 0100C00D\n" +
                         Head(4, "3146") +
                         "        0100C00E = 00000000\n"
                         "        0100C00F = 00000000\n"
                         "        0100C010 = 0000003f\n"
                         "        0100C011 = 00000000\n"
                         "      end 0100C00D\n"
                         "    end 0100C00A\n"
                         "  end 0100C009\n"
                         "end 00000900\n";
  EXPECT_EQ(Psd(), expected);

  MetaStore reader(&root, schema);
  ASSERT_TRUE(reader.LoadDataFile());
  EXPECT_EQ(reader.applied["Marks"], (std::vector<std::string>{"1=i:3 2=t:ab 3=b:0102", "1=i:7 2=- 3=-"}));
  EXPECT_EQ(reader.applied["Pos"], (std::vector<std::string>{"10=f:0.5"}));
  EXPECT_EQ(reader.appliedTables, (std::vector<std::string>{"Marks", "Pos"}));
}

TEST_F(MetaData, AFileOfAnotherSchemaIsMappedByColumnIdAndType) {
  const MetaColumnDescriptor oldMarks[] = {
      {1, "A", META_INT, 0, 0, 0}, {2, "B", META_TEXT, 0, 0, 0}, {4, "C", META_INT, 0, 0, 0}};
  const MetaColumnDescriptor oldOther[] = {{5, "V", META_INT, 0, 0, 0}};
  {
    MetaStore writer(&root, {{1, "Marks", oldMarks, 3}, {2, "Other", oldOther, 1}});
    writer.fill = [](MetaTable& t) {
      if (t.GetType() == 1) {
        AddRow(t, Values(1, MetaValue::Int(1), 2, MetaValue::Text("gone"), 4, MetaValue::Int(40)));
        AddRow(t, Values(1, MetaValue::Int(2)));
      } else {
        AddRow(t, Values(5, MetaValue::Int(42)));
      }
    };
    ASSERT_TRUE(writer.SaveToFile());
  }
  // Column 2 is gone, 3 is new, 4 changed its type; "Other" changed its type
  // byte and is found by name; "Empty" is not in the file.
  const MetaColumnDescriptor newMarks[] = {
      {1, "A", META_INT, 0, 0, 0}, {3, "D", META_FLOAT, 1, 0, 0.5f}, {4, "C", META_FLOAT, 1, 0, 2.5f}};
  const MetaColumnDescriptor newOther[] = {{5, "V", META_INT, 0, 0, 0}};
  const MetaColumnDescriptor empty[] = {{1, "E", META_INT, 1, 9, 0}};
  MetaStore reader(&root, {{1, "Marks", newMarks, 3}, {9, "Other", newOther, 1}, {3, "Empty", empty, 1}});
  ASSERT_TRUE(reader.LoadDataFile());
  EXPECT_EQ(reader.applied["Marks"], (std::vector<std::string>{"1=i:1 3=f:0.5 4=f:2.5", "1=i:2 3=f:0.5 4=f:2.5"}));
  EXPECT_EQ(reader.applied["Other"], (std::vector<std::string>{"5=i:42"}));
  EXPECT_EQ(reader.applied.count("Empty"), 0u);
  EXPECT_EQ(reader.appliedTables, (std::vector<std::string>{"Marks", "Other"}));
}

// Writes a record of one little-endian word.
void Word(HIOBuffer& s, uint32_t tag, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  WritePresetRecord(s, tag, 4, b);
}
void Text(HIOBuffer& s, uint32_t tag, const char* t) {
  WritePresetRecord(s, tag, static_cast<uint32_t>(std::strlen(t) + 1), t);
}

TEST_F(MetaData, DataThatFitsNoTableOrColumnIsDropped) {
  std::vector<uint8_t> buf(4096);
  HMemBuffer w(IOB_WRITE, buf.data(), static_cast<uint32_t>(buf.size()));
  WritePresetGroupStart(w, 0x900);
  WritePresetGroupStart(w, META_TAG_DESC);
  WritePresetGroupStart(w, META_TAG_TABLE_DESC);
  Word(w, META_TAG_TABLE_TYPE, 1);
  Text(w, META_TAG_TABLE_NAME, "Marks");
  WritePresetGroupStart(w, META_TAG_COLUMN_DESC);
  Word(w, META_TAG_COLUMN_ID, 1);
  Word(w, META_TAG_COLUMN_TYPE, META_INT);
  Word(w, META_TAG_COLUMN_ID, 2);
  Word(w, META_TAG_COLUMN_TYPE, META_TABLE);
  WritePresetGroupStart(w, META_TAG_NESTED_TABLE);  // a nested table's schema
  Word(w, META_TAG_TABLE_TYPE, 3);
  WritePresetGroupStart(w, META_TAG_COLUMN_DESC);
  Word(w, META_TAG_COLUMN_ID, 1);
  WritePresetEndRecord(w, META_TAG_COLUMN_DESC);
  WritePresetEndRecord(w, META_TAG_NESTED_TABLE);
  WritePresetEndRecord(w, META_TAG_COLUMN_DESC);
  WritePresetEndRecord(w, META_TAG_TABLE_DESC);
  WritePresetEndRecord(w, META_TAG_DESC);
  WritePresetGroupStart(w, META_TAG_DATA);
  WritePresetGroupStart(w, META_TAG_TABLE_DATA);
  Word(w, META_TAG_DATA_TYPE, 7);
  Text(w, META_TAG_DATA_NAME, "Nope");  // described nowhere: its rows are read and dropped
  WritePresetGroupStart(w, META_TAG_ROW_DATA);
  Word(w, META_TAG_ROW_START, 0);
  Word(w, META_TAG_CELL_COLUMN, 0);
  Word(w, META_TAG_CELL_VALUE, 5);
  Word(w, META_TAG_ROW_END, 0);
  WritePresetEndRecord(w, META_TAG_ROW_DATA);
  Word(w, META_TAG_DATA_TYPE, 1);
  Text(w, META_TAG_DATA_NAME, "Marks");
  WritePresetGroupStart(w, META_TAG_ROW_DATA);
  Word(w, META_TAG_ROW_START, 0);
  Word(w, META_TAG_CELL_COLUMN, 0);
  WritePresetRecord(w, META_TAG_CELL_VALUE, 3, "abc");  // not an integer
  Word(w, META_TAG_CELL_COLUMN, 9);                     // no such column
  Word(w, META_TAG_CELL_VALUE, 1);
  Word(w, META_TAG_ROW_END, 0);
  Word(w, META_TAG_ROW_START, 1);  // never ended
  Word(w, META_TAG_CELL_COLUMN, 0);
  Word(w, META_TAG_CELL_VALUE, 9);
  Word(w, META_TAG_ROW_START, 2);
  Word(w, META_TAG_CELL_COLUMN, 0);
  Word(w, META_TAG_CELL_VALUE, 11);
  Word(w, META_TAG_ROW_END, 2);
  WritePresetEndRecord(w, META_TAG_ROW_DATA);
  WritePresetEndRecord(w, META_TAG_TABLE_DATA);
  WritePresetEndRecord(w, META_TAG_DATA);
  WritePresetEndRecord(w, 0x900);

  const MetaColumnDescriptor cols[] = {{1, "A", META_INT, 1, -1, 0}};
  MetaStore store(&root, {{1, "Marks", cols, 1}});
  HMemBuffer r(IOB_READ, buf.data(), w.GetDataSize());
  uint32_t tag, len;
  ASSERT_TRUE(ReadPresetRecordHeader(r, tag, len));
  ASSERT_TRUE(store.ReadData(r));
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(store.applied["Marks"], (std::vector<std::string>{"1=i:-1", "1=i:11"}));
  EXPECT_EQ(store.applied.size(), 1u);

  // Cut anywhere, the block fails and the store is handed nothing.
  for (uint32_t cut = 8; cut < w.GetDataSize(); cut += 13) {
    MetaStore s(&root, {{1, "Marks", cols, 1}});
    HMemBuffer part(IOB_READ, buf.data(), cut);
    ASSERT_TRUE(ReadPresetRecordHeader(part, tag, len));
    EXPECT_FALSE(s.ReadData(part)) << cut;
    EXPECT_TRUE(s.applied.empty()) << cut;
  }
}

TEST(MetaRows, ValuesOfAnotherTypeOrColumnAreRefused) {
  MetaTable t(1, "T");
  t.AddColumn(1, "a name longer than fifteen", META_INT, MetaValue::Int(4));
  t.AddColumn(2, "B", META_TEXT);
  EXPECT_EQ(t.Columns()[0]->name, "a name longer t");
  auto row = t.CreateRow();
  EXPECT_EQ(row->GetValue(1)->GetInt(), 4);
  EXPECT_EQ(row->SetValue(1, MetaValue::Text("x"))->GetInt(), 4);  // wrong type: the default stays
  EXPECT_EQ(row->SetValue(1, MetaValue::Int(5))->GetInt(), 5);
  EXPECT_EQ(row->SetValue(3, MetaValue::Int(5)), nullptr);
  EXPECT_EQ(row->GetValue(2), nullptr);
  EXPECT_STREQ(row->SetValue(2, MetaValue::Text("hi"))->GetText(), "hi");
  EXPECT_EQ(row->GetValue(2)->GetSize(), 3);

  MetaTableSet list;
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(list.Add(std::make_unique<MetaTable>(static_cast<uint8_t>(i), "t")));
  EXPECT_FALSE(list.Add(std::make_unique<MetaTable>(0, "one too many")));
  EXPECT_EQ(list.FindByType(200), list.At(200));
  EXPECT_EQ(list.FindByName("t"), list.At(0));
}

}  // namespace
