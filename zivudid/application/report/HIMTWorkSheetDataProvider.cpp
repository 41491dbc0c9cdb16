/*
 * Fills the tags of the IMT worksheet's layout from a finished template. GetItemTree gives out one
 * node id per row of the template, and GetTagData takes such an id back and writes the texts into
 * the tags, for a statistic also the place where its value is kept. Titles are filled for any id,
 * the other values only when the id names a row.
 */
#include "zivudid/application/report/HIMTWorkSheetDataProvider.h"

#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/application/report/HIMTTemplateCreator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// The statistics' columns in the order the rows hold them, with the key the
// title's label is made from.
struct Statistic {
  const char* tag;
  const char* title;
  // Also searched for in the aliases of a row's children, so it has to be part of the item's key
  // as well as a marker MakeStatisticLabel knows.
  const char* key;
};
constexpr Statistic kStatistics[] = {{"IMT_MIN", "IMT_MIN_TITLE", "Min"},
                                     {"IMT_MAX", "IMT_MAX_TITLE", "Max"},
                                     {"IMT_MEAN", "IMT_MEAN_TITLE", "Mean"},
                                     {"IMT_ROI", "IMT_ROI_TITLE", "ROI.Length"},
                                     {"IMT_SD", "IMT_SD_TITLE", "Std"}};
}  // namespace

HIMTWorkSheetDataProvider::HIMTWorkSheetDataProvider(std::unique_ptr<HReportTemplate> worksheet, bool editable)
    : m_template(std::move(worksheet)), m_editable(editable) {}

HIMTWorkSheetDataProvider::~HIMTWorkSheetDataProvider() = default;

size_t HIMTWorkSheetDataProvider::RowCount() const {
  const HReportItemDataDef* root = m_template ? m_template->GetReportItemRoot() : nullptr;
  return root ? static_cast<size_t>(root->GetChildCount()) : 0;
}

const HIMTWorkSheetTemplateHorItemDef* HIMTWorkSheetDataProvider::Row(int32_t nodeId) const {
  // Ids count from 1 and children from 0, so id 1 is child 0, and with three rows an id of 4 gives
  // null. RowCount is 0 without a template, so this test also covers a null m_template.
  if (nodeId < 1 || static_cast<size_t>(nodeId) > RowCount()) return nullptr;
  return dynamic_cast<const HIMTWorkSheetTemplateHorItemDef*>(m_template->GetReportItemRoot()->GetChild(nodeId - 1));
}

void HIMTWorkSheetDataProvider::GetItemTree(std::vector<ReportItemNode>& tree) {
  tree.clear();
  for (size_t i = 0; i < RowCount(); ++i) tree.push_back({static_cast<int32_t>(i) + 1, {}});
}

void HIMTWorkSheetDataProvider::GetTagData(int32_t itemId, const std::string&, std::vector<HReportDataPair>& tags) {
  const HIMTWorkSheetTemplateHorItemDef* row = Row(itemId);
  for (HReportDataPair& tag : tags) {
    tag.editable = false;
    if (tag.key == "IMT_SITE_TITLE") tag.value = Translate("Item");
    else if (tag.key == "IMT_ANGLE_TITLE") tag.value = Translate("Angle");
    else if (tag.key == "IMT_WALL_TITLE") tag.value = Translate("Wall");
    // Each key in the table is a marker of MakeStatisticLabel, so the tag's former text is
    // replaced and not just extended by the unit.
    for (const Statistic& s : kStatistics)
      if (tag.key == s.title) HIMTWorkSheetTemplateCreator::MakeStatisticLabel(s.key, tag.value);
    if (!row) continue;
    if (tag.key == "IMT_SITE") tag.value = row->GetName();
    else if (tag.key == "IMT_ANGLE") HIMTReportUtility::GetInstance().GetAngleName(*row, tag.value);
    else if (tag.key == "IMT_WALL") HIMTReportUtility::GetInstance().GetWallName(*row, tag.value);
    for (int32_t p = 0; p < static_cast<int32_t>(std::size(kStatistics)); ++p) {
      if (tag.key != kStatistics[p].tag) continue;
      // The row's children close up over a statistic it lacks: found by key.
      const HReportItemDataDef* cell = nullptr;
      for (int32_t c = 0; !cell && row->FindItem(c); ++c)
        if (std::string(row->FindItem(c)->GetAlias()).find(kStatistics[p].key) != std::string::npos)
          cell = row->FindItem(c);
      // A statistic the row lacks leaves the tag with the text it came with and not editable.
      if (!cell) break;
      static_cast<const HIMTWorkSheetTemplateHorItemDef*>(cell)->GetValueText(0, tag.value);
      // The three fields together address one value: for a maximum in a place's second repetition,
      // the row is the Max item's id, the column is 12 and the qualifier names the place.
      tag.dataRow = cell->GetMeasDefId();
      tag.dataColumn = row->GetId();
      tag.qualifier = HIMTReportUtility::GetInstance().MakeQualifier(*row)->GetText();
      tag.editable = m_editable;
    }
  }
}
