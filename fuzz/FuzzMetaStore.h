#pragma once
// A metadata store whose schema has a column of every value type, for the
// metadata target and its seeds: the seeds write it with rows, the target
// reads any bytes into it.
#include <cstdint>
#include <memory>

#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

class FuzzMetaStore : public HMetaDataPresetServer {
 public:
  explicit FuzzMetaStore(bool withRows = false) : HMetaDataPresetServer(nullptr, 0, 0x900), m_withRows(withRows) {}
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override {
    static const MetaColumnDescriptor kColumns[] = {
        {1, "I", META_INT, 1, 3, 0},   {2, "F", META_FLOAT, 1, 0, 1.5f}, {3, "T", META_TEXT, 0, 0, 0},
        {4, "B", META_BYTES, 0, 0, 0}, {5, "N", META_TABLE, 0, 0, 0},
    };
    static const MetaTableDescriptor kTables[] = {{1, "One", kColumns, 5}, {2, "Two", kColumns, 2}};
    auto list = std::make_unique<MetaTableSet>();
    BuildMetaTables(*list, kTables, 2);
    return list;
  }
  void ApplyRow(const MetaTable& t, const MetaRow& row, int32_t) override {
    for (const auto& c : t.Columns())
      if (const MetaValue* v = row.GetValue(c->id)) sum += static_cast<uint32_t>(v->GetSize()) + v->GetText()[0];
  }
  void PrepareTable(MetaTable& table) override {
    for (int i = 0; m_withRows && i < 2; ++i) {
      std::unique_ptr<MetaRow> row = table.CreateRow();
      row->SetValue(1, MetaValue::Int(i + 7));
      row->SetValue(2, MetaValue::Float(0.25f * static_cast<float>(i)));
      if (table.FindColumn(3)) row->SetValue(3, MetaValue::Text(i ? "second" : "first"));
      if (table.FindColumn(4)) row->SetValue(4, MetaValue::Bytes("\x01\x02\x03", 3));
      table.AddRow(std::move(row));
    }
  }
  void SetDefaults() override {}
  uint32_t sum = 0;

 private:
  bool m_withRows;
};
