/*
 * Builds the item trees of the IMT report and worksheet templates from an exam's measurements. The
 * base constructor makes a template and copies the page settings of a stored preset into it.
 * CreateTemplate of a derived creator then reads rows from the data source, turns them into items
 * below the template's root and moves the template out to the caller. The horizontal worksheet
 * adds a step between reading and building that splits each place's row by repetition. Since the
 * template is moved out, m_template is null afterwards, and a creator serves one call.
 */
#include "zivudid/application/report/HIMTTemplateCreator.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "src/kernel/HObject.h"
#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
constexpr const char* kImtTemplateKey = "IMTReportTemplate";
// Positions of the report item's values.
constexpr int32_t kMaxPosition = 0, kMeanPosition = 1, kSdPosition = 2;
}  // namespace

HIMTTemplateCreator::HIMTTemplateCreator(HDBInterface* source)
    : m_source(source), m_template(std::make_unique<HImpReportTemplate>()) {
  const std::string key = kImtTemplateKey;
  HObject sender;
  // The key travels as the address of a local string, which has to live until SendMail returns.
  // The answer is a pointer packed into an integer; the unique_ptr takes it over and deletes the
  // preset when the constructor ends.
  const std::unique_ptr<HReportTemplate> preset(reinterpret_cast<HReportTemplate*>(sender.SendMail(
      REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_OF_KEY, 0, reinterpret_cast<intptr_t>(&key))));
  HReportTemplate& t = *m_template;
  if (preset) {
    // The page's header settings and texts; nothing of its items.
    t.ssFlag = preset->ssFlag;
    t.source = preset->source;
    t.ftFlag = preset->ftFlag;
    t.oaFlag = preset->oaFlag;
    t.ntFlag = preset->ntFlag;
    t.imagesPerRow = preset->imagesPerRow;
    t.application = preset->application;
    t.name = preset->name;
    t.userPath = preset->userPath;
    t.id = preset->id;
  } else {
    // Without a stored preset the template still gets its id, and the other settings stay as the
    // template's own constructor left them.
    t.id = kImtTemplateKey;
  }
  // The IMT report has no findings or prompt.
  t.uwFlag = false;
  t.udFlag = false;
}

HIMTTemplateCreator::~HIMTTemplateCreator() = default;

std::string HIMTTemplateCreator::MakeStudyLabel(int32_t side, const std::string& vesselName) {
  if (vesselName.empty()) return {};
  // Side 1 is left and every other value reads as right. The two words are translated separately,
  // so the side comes before the vessel in every language.
  return std::string(Translate(side == 1 ? "Left" : "Right")) + " " + Translate(vesselName.c_str());
}

std::unique_ptr<HReportTemplate> HIMTReportTemplateCreator::CreateTemplate() {
  std::vector<HStudyItem<HIMTReportMeasItem>> rows;
  // A null source leaves the rows empty, and the result is a template with its settings but no
  // measured items.
  if (m_source) FillIMTReportTemplate(*m_source, rows);
  for (const HStudyItem<HIMTReportMeasItem>& row : rows) AddReportItem(row);
  return std::move(m_template);
}

void HIMTReportTemplateCreator::AddReportItem(const HStudyItem<HIMTReportMeasItem>& row) {
  // The three places exist from the start, so a missing kind does not shift the others: a row with
  // only a mean still has it at index 1.
  std::vector<HIMTReportValue> values(3);
  for (const HIMTReportMeasItem& group : row.items) {
    // Only the group's first value is used, so a group without values has to be passed over before
    // values[0] is read.
    if (group.values.empty()) continue;
    const HIMTReportValue value{group.values[0].first, group.values[0].second};
    // A later item of one kind replaces an earlier one.
    if (group.key.find(".IMT.Max") != std::string::npos)
      values[kMaxPosition] = value;
    else if (group.key.find(".IMT.Mean") != std::string::npos)
      values[kMeanPosition] = value;
    else if (group.key.find(".IMT.Std") != std::string::npos)
      values[kSdPosition] = value;
  }
  const std::string label = MakeStudyLabel(row.side, row.operationName);
  auto* item = new HIMTWorkSheetTemplateItemDef(row.operationId, label.c_str(), row.operationName.c_str(),
                                                REPORT_ITEM_MEASURE, row.operationId, std::move(values));
  item->AddProperty(IMT_PROP_SIDE, row.side);
  // A negative wall is left out of the item altogether here, whereas the worksheet's AddRowGroup
  // stores the wall whatever its value.
  if (row.wall >= 0) item->AddProperty(IMT_PROP_WALL, row.wall);
  item->AddProperty(IMT_PROP_ANGLE, row.segment);
  m_template->AddItem(m_template->GetReportItemRoot(), item);
}

// HIMTWorkSheetHorTemplateCreator replaces this sequence as a whole to put SplitByMeasurement in
// the middle, so a change to the steps here does not reach it.
std::unique_ptr<HReportTemplate> HIMTWorkSheetTemplateCreator::CreateTemplate() {
  std::vector<HStudyItem<HIMTWorksheetMeasItem>> rows;
  if (m_source) FormatIMTResultRows(*m_source, rows);
  BuildItems(rows);
  return std::move(m_template);
}

void HIMTWorkSheetTemplateCreator::MakeStatisticLabel(const std::string& itemKey, std::string& out) {
  // The first marker found in the key wins, so the table's order decides for a key that contains
  // several. A key with "Std" in it gives "SD", and "SD(mm)" once the unit is appended.
  const std::pair<const char*, const char*> labels[] = {
      {"Max", "Max IMT"}, {"Min", "Min IMT"}, {"Mean", "Mean IMT"}, {"ROI.Length", "ROI Length"}, {"Std", "SD"}};
  for (const auto& [marker, label] : labels)
    if (itemKey.find(marker) != std::string::npos) {
      out = Translate(label);
      break;
    }
  out += "(mm)";
}

void HIMTWorkSheetTemplateCreator::AddChildItem(HReportItemDataDef* parent, HReportItemDataDef* child) {
  // MakeStatisticItem returns null for a statistic the row lacks; this test lets AddRowGroup pass
  // that result on unchecked.
  if (parent && child) parent->AddChild(child);
}

std::unique_ptr<HReportTemplate> HIMTWorkSheetHorTemplateCreator::CreateTemplate() {
  std::vector<HStudyItem<HIMTWorksheetMeasItem>> rows;
  if (m_source) FormatIMTResultRows(*m_source, rows);
  // Splitting has to come before BuildItems: AddRowGroup reads an item's values as the pair of
  // value and row id, and on unsplit rows would take the second measurement for an id.
  SplitByMeasurement(rows);
  BuildItems(rows);
  return std::move(m_template);
}

void HIMTWorkSheetHorTemplateCreator::SplitByMeasurement(std::vector<HStudyItem<HIMTWorksheetMeasItem>>& rows) {
  std::vector<HStudyItem<HIMTWorksheetMeasItem>> split;
  for (const HStudyItem<HIMTWorksheetMeasItem>& row : rows) {
    // The first item's number of values sets the repetitions of the whole row. Items with fewer
    // values are filled up with -1 below.
    const size_t repetitions = row.items.empty() ? 0 : row.items.front().values.size();
    int32_t rowId = kFirstRowCell;
    // rowId advances with j even when a repetition is dropped, so it stays tied to the
    // measurement's position: if only the first and third are measured, the rows get 11 and 13.
    for (size_t j = 0; j < repetitions; ++j, ++rowId) {
      HStudyItem<HIMTWorksheetMeasItem> one{row.operationId, row.operationName, row.side, row.segment, row.wall, {}};
      bool measured = false;
      for (const HIMTWorksheetMeasItem& item : row.items) {
        const float value = j < item.values.size() ? item.values[j] : -1.0f;
        measured = measured || HIMTWorkSheetItemDef::HasValue(value);
        // The id travels as a float because values holds floats; whole numbers this small come
        // back exactly from the cast in AddRowGroup.
        one.items.push_back({item.itemId, item.key, item.side, item.segment, item.wall,
                             {value, static_cast<float>(rowId)}});
      }
      if (measured) split.push_back(std::move(one));
    }
  }
  rows = std::move(split);
}

void HIMTWorkSheetHorTemplateCreator::BuildItems(std::vector<HStudyItem<HIMTWorksheetMeasItem>>& rows) {
  for (const HStudyItem<HIMTWorksheetMeasItem>& row : rows) AddRowGroup(row);
}

void HIMTWorkSheetHorTemplateCreator::AddRowGroup(const HStudyItem<HIMTWorksheetMeasItem>& row) {
  // The first measured item supplies the row id. All items of a split row carry the same id, so it
  // does not matter which one is found; the size test covers the read of values[1] below.
  const auto first = std::find_if(row.items.begin(), row.items.end(), [](const HIMTWorksheetMeasItem& item) {
    return item.values.size() >= 2 && HIMTWorkSheetItemDef::HasValue(item.values[0]);
  });
  if (first == row.items.end()) return;
  const auto rowId = static_cast<int32_t>(first->values[1]);
  const std::string label = MakeStudyLabel(row.side, row.operationName);
  auto* group = new HIMTWorkSheetTemplateHorItemDef(rowId, label.c_str(), row.operationName.c_str(),
                                                    REPORT_ITEM_MEAS_GROUP, row.operationId, 0.0f);
  group->AddProperty(IMT_PROP_SIDE, row.side);
  group->AddProperty(IMT_PROP_WALL, row.wall);
  group->AddProperty(IMT_PROP_ANGLE, row.segment);
  // The children are added in this order, and a missing statistic leaves no gap: without Min, Max
  // becomes the first child.
  for (const char* word : {"Min", "Max", "Mean", "ROI.Length", "Std"})
    AddChildItem(group, MakeStatisticItem(row, word, rowId));
  m_template->AddItem(m_template->GetReportItemRoot(), group);
}

HReportItemDataDef* HIMTWorkSheetHorTemplateCreator::MakeStatisticItem(const HStudyItem<HIMTWorksheetMeasItem>& row, const char* word,
                                                                        int32_t rowId) {
  // The first item whose key contains the word stands for the statistic. One that was not measured
  // in this repetition still yields an item, with -1 as its value.
  for (const HIMTWorksheetMeasItem& item : row.items) {
    if (item.key.find(word) == std::string::npos) continue;
    std::string label;
    MakeStatisticLabel(item.key, label);
    auto* value = new HIMTWorkSheetTemplateHorItemDef(rowId, label.c_str(), item.key.c_str(), REPORT_ITEM_MEASURE,
                                                      item.itemId, item.values.empty() ? -1.0f : item.values[0]);
    value->AddProperty(IMT_PROP_SIDE, item.side);
    value->AddProperty(IMT_PROP_WALL, item.wall);
    value->AddProperty(IMT_PROP_ANGLE, item.segment);
    return value;
  }
  return nullptr;
}
