#pragma once
// The report templates' block of the older layout, as a common measurement
// presets file kept it: the template table with one template, then one
// "Opi" table with the items of every template (a study, an item under it,
// an item naming no template and a row without an item id). The template
// store's seeds and the hand-over's test write it.
#include <cstdint>
#include <memory>
#include <utility>

#include "zivudid/component/presetframework/HMetaRowCells.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"

inline std::unique_ptr<MetaTableSet> OlderReportTemplateTables() {
  using namespace MetaCells;
  auto set = std::make_unique<MetaTableSet>();
  auto templates = CreateTemplateTable();
  auto t = templates->CreateRow();
  PutInt(*t, 3, 5);
  PutText(*t, 8, "Old OB");
  PutText(*t, 9, "OLD_OB");
  PutText(*t, 10, "OB_Dog.xml");
  PutInt(*t, 11, 10);
  PutInt(*t, 12, 2);
  templates->AddRow(std::move(t));
  set->Add(std::move(templates));
  auto items = std::make_unique<MetaTable>(2, "Opi");
  for (int32_t id : {15, 17, 1, 18, 19, 22, 23, 24}) items->AddColumn(id, "c", META_INT);
  for (int32_t id : {16, 21, 0}) items->AddColumn(id, "t", META_TEXT);
  struct Row {
    int32_t opd, tp, pid, oid, lrps, fmnps, feps;
    const char *note, *name, *alias;
  } rows[] = {
      {900300, 8, 0, 0, 0, 0, 0, "OLD_OB", "Sac", "SID.OB.Dog.Sac"},
      {108942, 2, 900300, 108942, 5, 2, 6, "OLD_OB", "GS", "DOG.OB.Dog.GS"},
      {900301, 2, 0, 0, 0, 0, 0, "NO_SUCH_TEMPLATE", "Lost", ""},
      {0, 2, 0, 0, 0, 0, 0, "OLD_OB", "No id", ""},
  };
  for (const Row& r : rows) {
    auto row = items->CreateRow();
    if (r.opd) PutInt(*row, 15, r.opd);
    PutInt(*row, 17, r.tp);
    PutInt(*row, 18, r.pid);
    PutInt(*row, 19, r.oid);
    PutInt(*row, 22, r.lrps);
    PutInt(*row, 23, r.fmnps);
    PutInt(*row, 24, r.feps);
    PutText(*row, 16, r.note);
    PutText(*row, 21, r.name);
    PutText(*row, 0, r.alias);
    items->AddRow(std::move(row));
  }
  set->Add(std::move(items));
  return set;
}

// A template store block that writes the given tables as they stand.
class OlderReportTemplateBlock : public HReportTemplatePresetServer {
 public:
  OlderReportTemplateBlock(HObject* parent, std::unique_ptr<MetaTableSet> tables)
      : HReportTemplatePresetServer(parent, 0), m_tables(std::move(tables)) {}
  bool WriteRecords(HIOBuffer& s) override { return WriteTableBlocks(s, *m_tables) && HDataServerBase::WriteRecords(s); }

 private:
  std::unique_ptr<MetaTableSet> m_tables;
};
