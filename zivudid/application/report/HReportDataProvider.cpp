/*
 * Turns a report template, an exam's stored rows and its patient data into what a report layout
 * asks for: a tree of ids to walk, a text with edit coordinates per tag, and a yes or no per
 * condition. The page data is built first, its groups are sorted into kinds, and the derived
 * constructors append the tree from those kinds. The layout then calls GetTagData and
 * CheckCondition with an item id and a qualifier text. Cursors over pictures, charts and growth
 * rows, and the remembered fetal score, are shared between calls, so tags must be asked for in
 * layout order.
 */
#include "zivudid/application/report/HReportDataProvider.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "zivudid/application/report/HGrowCurveInfo.h"
#include "zivudid/application/report/HPatientFieldTextMap.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/results/HReportFindings.h"
#include "zivudid/application/report/HReportGrowthCurve.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HTrendData.h"
#include "zivudid/component/measure/HGrowCurveSelection.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/model/HGrowthTables.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HObAuthors.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/presets/HEMDefinitions.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/results/HRptPageBuilder.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBManage.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/component/Maintenance/HMaintMails.h"

// The number is formatted afresh with its unit's decimals, so a float does not print with the
// digits its stored text happens to have. Other types print their stored text, and an empty value
// prints a dash whatever its type.
std::string ReportValueText(const HMeasRowData& row) {
  if (row.value.empty()) return "-";
  if (row.dataType == MEAS_TYPE_FLOAT) return FormatFloatString(row.number, GetUnitDecimals(row.unit));
  return row.value;
}

namespace {

// Item definitions are asked before study definitions, so an id known to both takes the item's
// name. A definition with a null or empty name is passed over, and the result is empty when
// neither gives one.
std::string DefinitionName(int32_t id) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  if (const HBaseMeasItemDefEx* def = defs.FindItemDef(id))
    if (def->GetName() && *def->GetName()) return def->GetName();
  if (const HMeasStudyDefEx* study = defs.FindStudyDef(id))
    if (study->GetName() && *study->GetName()) return study->GetName();
  return {};
}

// A plain substring test for two spellings, which callers use for the capitalised and the
// lower-case word. It matches inside longer words, and an all-capitals word matches neither
// spelling.
bool Contains(const std::string& text, const char* a, const char* b) {
  return text.find(a) != std::string::npos || text.find(b) != std::string::npos;
}

// The shown row of an item: its average when there is one, else its last.
const HMeasRowData* ShownRow(const std::vector<HMeasRowData>& rows) {
  // While the row kept so far is not an average, each later row replaces it; once an average is
  // kept, nothing does. Results 1, 2, average, 3 give the average, and 1, 2, 3 give 3. No rows
  // give null.
  const HMeasRowData* shown = nullptr;
  for (const HMeasRowData& r : rows)
    if (!shown || shown->resultNo != MEAS_RESULT_AVG) shown = &r;
  return shown;
}

}  // namespace

namespace {
// The qualifier a row's values were stored with, kept as it stands: the
// page's rows of measured items the template does not list.
struct HStoredQualifier {
  explicit HStoredQualifier(std::string stored) : storedQualifier(std::move(stored)) {}
  std::string storedQualifier;
};
// BuildQualifier recognises this kind by a dynamic_cast to the HStoredQualifier base and then
// takes the stored text as it is, where for other items it has FillRptQualifier work the qualifier
// out. Without that base the row's values would be looked for in another slot than the one they
// were stored in.
class HStoredRptItem : public HMeasRptItem, public HStoredQualifier {
 public:
  HStoredRptItem(int32_t itemId, std::string stored) : HMeasRptItem(itemId), HStoredQualifier(std::move(stored)) {}
};

// A nested group's own id does not count as the item, even if the numbers are equal; such a group
// is searched instead. FindIn further down differs here, as it returns the group itself.
bool GroupHasItem(const HRptGroupData& group, int32_t id) {
  for (const auto& item : group.items) {
    if (item->GetId() == id && item->GetKind() != RPT_KIND_GROUP) return true;
    if (item->GetKind() == RPT_KIND_GROUP && GroupHasItem(static_cast<const HRptGroupData&>(*item), id)) return true;
  }
  return false;
}

bool PageHasItem(const HRptPageData& page, int32_t id) {
  for (int32_t i = 0; i < page.GetGroupCount(); ++i)
    if (GroupHasItem(*page.GetGroup(i), id)) return true;
  return false;
}

}  // namespace

// Starts from the page the template gives and then appends one item for each measured id the page
// does not show yet. Without a store the template's page is returned alone, and without a page
// from the builder an empty one takes its place, so the result is not null.
std::unique_ptr<HRptPageData> BuildReportPageData(const HReportTemplate* reportTemplate, HDBInterface* database,
                                                  HDataBase* store, int32_t fetus, const HRptExamKeys& exam) {
  std::unique_ptr<HRptPageData> page = HRptPageBuilder(reportTemplate, database, fetus, exam).TakePageData();
  if (!page) page = std::make_unique<HRptPageData>();
  if (!store) return page;
  std::vector<HMeasRowData> rows;
  store->ReadAllRows(rows);
  // The loop does not stop at the first match, so the last measured group on the page receives the
  // extra rows. ClassifyGroups picks its general group by the same rule; if the two differed, the
  // added rows would land in a group that is not laid out.
  HRptGroupData* measured = nullptr;
  for (int32_t i = 0; i < page->GetGroupCount(); ++i)
    if (page->GetGroup(i)->type == RPT_GROUP_MEASURED) measured = page->GetGroup(i);
  // Made in advance so that target can refer to either group. When the page has a measured group
  // of its own, this one stays empty and is dropped at the end.
  auto others = std::make_unique<HRptGroupData>(RPT_GROUP_MEASURED);
  HRptGroupData& target = measured ? *measured : *others;
  const std::vector<int32_t>& scores = FetalScoreItemIds();
  // Ids already dealt with. The first row of an id decides the qualifier its item is given: two
  // rows of one id under different qualifiers make a single item that looks under the first row's
  // qualifier.
  std::vector<int32_t> seen;
  for (const HMeasRowData& r : rows) {
    // The report's own rows (its texts and pictures) are no measured item.
    if (r.dataId < 0 || std::find(seen.begin(), seen.end(), r.dataId) != seen.end()) continue;
    seen.push_back(r.dataId);
    // Findings and scores print in their own groups, never as values.
    if (PageHasItem(*page, r.dataId) || GroupHasItem(*others, r.dataId) ||
        std::find(scores.begin(), scores.end(), r.dataId) != scores.end() ||
        FindFindingItem(ObFindingTable(), r.dataId) || FindFindingItem(VasFindingTable(), r.dataId))
      continue;
    auto row = std::make_unique<HStoredRptItem>(r.dataId, r.qualifier);
    row->SetName(DefinitionName(r.dataId).c_str());
    // A fetal value its tables date prints its age and due date, listed by
    // the template or not.
    if (const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(r.dataId))
      row->SetValueKind(def->GetProperty(MEAS_PROP_PACKAGE));
    target.AddItem(std::move(row));
  }
  // Added even when no row went into it, so a page built with a store has a measured group in each
  // case. target refers into this group, so it must not be moved before the loop has ended.
  if (!measured) page->AddGroup(std::move(others));
  return page;
}

// Null without a template, whereas BuildReportPageData itself answers with an empty page when the
// page builder gives none.
std::unique_ptr<HRptPageData> ReportPageDataBuilder::Build() const {
  if (!m_template) return nullptr;
  return BuildReportPageData(m_template, m_database, m_store, m_fetus, m_exam);
}

// ----------------------------------------------------------------- base

HReportDataProvider::HReportDataProvider(HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                                         HDBInterface* database, int32_t fetus)
    : m_template(reportTemplate), m_page(std::move(page)), m_database(database), m_fetus(fetus) {
  // Pairs a layout tag with the text to translate. Several tags may share one text, as the LMP
  // labels do. An empty text, as for CALCULATE_GA, stands for a caption left blank on purpose: the
  // tag is still known, so GetCaption does not answer with its error text.
  static const char* const kCaptions[][2] = {
      {"PatientName", "Name"}, {"ID", "ID"}, {"D.O.B", "DOB"}, {"AGE", "Age"}, {"SEX", "Gender"},
      {"Exam Type", "Exam Type"}, {"Exam Mode", "Exam Mode"}, {"Exam Date", "Exam Date"}, {"Location", "Location"},
      {"Accession", "Accession #"}, {"Ref.Physician", "Ref.Physician"}, {"Operator", "Operator"},
      {"Equipment", "Equipment Used"}, {"Telephone", "Telephone"}, {"Fax", "Fax"}, {"Website", "Website"},
      {"Medical Director", "Medical Director"}, {"Associate", "Associate"},
      {"Clinical Indications Data", "Clinical Indications & Data"}, {"Description", "Study Description"},
      {"Primary Indications", "Primary Indications"}, {"Secondary Indications", "Secondary Indications"},
      {"CPT4Code", "CPT4 Code"}, {"CPT4Description", "CPT4 Description"}, {"Height", "Height"},
      {"Weight", "Weight"}, {"BSA", "BSA"}, {"HR", "Heart Rate"}, {"BP", "BP"}, {"RAP", "RA Press"},
      {"BPR", "BP(R)"}, {"BPL", "BP(L)"}, {"PSA", "Serum PSA"}, {"PPSA", "PPSA Coefficient"}, {"LMP", "LMP"},
      {"Clinical GA", "GA"}, {"Age by Last Ultz", "Age by Last Ultz"}, {"Gestations", "Gestations"},
      {"Gravida", "Gravida"}, {"Para", "Para"}, {"Ectopic", "Ectopic"}, {"Aborta", "Abort"},
      {"Clinic Comments", "Clinic Comments"}, {"Prompts", "Prompt"}, {"Findings", "Findings"},
      {"Comments", "Comments"}, {"Signature", "Signature(seal)"}, {"Author", "Formula"},
      {"Value/Unit", "Value/Unit"}, {"GA", "GA"}, {"SD", "SD"},
      {"Average IMT Measurements", "Average IMT Measurements"}, {"Vessel", "Vessel"}, {"View", "View"},
      {"Wall", "Wall"}, {"Max IMT", "Max IMT"}, {"Min IMT", "Min IMT"}, {"Mean IMT", "Mean IMT"},
      {"ROI length", "ROI Length"}, {"Std Dev Mean IMT", "Std Dev Mean IMT"}, {"IMT SD", "IMT SD"},
      {"Composite Mean IMT", "Composite Mean IMT"}, {"USPictureTitle", "Ultrasound Image"},
      {"FetalGrowthTitle", "Fetal Growth"}, {"Smoker", "Smoker"}, {"Diabetes", "Diabetes"},
      {"Total Cholesterol", "Total Cholesterol"}, {"HDL Cholesterol", "HDL Cholesterol"},
      {"MEAS_ITEM", "Meas Item"}, {"FORMULAR", "Formula"}, {"VALUE", "Value"}, {"1", "1"}, {"2", "2"},
      {"3", "3"}, {"METHOD", "Method#03"}, {"CALCULATE_GA", ""}, {"GROWTH_CURVE_PRINT_LABEL", "Print"},
      {"PatientID", "ID"}, {"DOB", "DOB"}, {"Age", "Age"}, {"Gender", "Gender"}, {"Physician", "Ref.Physician"},
      {"RAPress", "RA Press"}, {"SerumPSA", "Serum PSA"}, {"PPSACoefficient", "PPSA Coefficient"},
      {"ClinicalGAMethod", "LMP"}, {"ClinicalGAMethodTrend", "LMP"}, {"ClinicalGa", "GA"},
      {"ClinicalGaTrend", "GA"}, {"ClinicalEDD", "LMP"}, {"ClinicalEDDTrend", "LMP"}, {"USGaMethod", "AUA"},
      {"USEDD", "EDD#02"}, {"GynLmp", "LMP"}, {"TotalCholesterol", "Total Cholesterol"},
      {"HDLCholesterol", "HDL Cholesterol"}, {"ClinicalComment", "Clinic Comments"}, {"Fetus", "Select Fetus"},
      {"EDD", "EDD"}, {"ItemCaption", "Item"}, {"ValueCaption", "Value"}, {"UnitCaption", "Unit"}};
  // Translated once, while the provider is built; GetCaption only looks the results up afterwards.
  // Because emplace keeps the first entry, a tag entered twice would keep its first caption.
  for (const auto& [tag, source] : kCaptions) m_captions.emplace(tag, *source ? Translate(source) : "");
  // Pairs a layout tag with the key its text is read by. FillPatientField works out "Avg Ga",
  // "Ultrasound EDD" and "Select Fetus" itself and replaces what the plain read gave. A tag listed
  // here is taken as a patient field by the OB provider before most other kinds of tag are tried.
  static const char* const kFields[][2] = {
      {"PatientName", "Patient Name"}, {"PatientID", "Patient ID"}, {"ID", "Patient ID"},
      {"DOB", "Patient Birthday"}, {"D.O.B", "Patient Birthday"}, {"Age", "Patient Age"}, {"AGE", "Patient Age"},
      {"Gender", "Patient Sex"}, {"SEX", "Patient Sex"}, {"Exam Type", "Patient ExamType"},
      {"Exam Mode", "Patient ExamMode"}, {"Exam Date", "Patient ExamDate"},
      {"Accession", "Patient AccessionNumber"}, {"Physician", "Patient Physician"},
      {"Ref.Physician", "Patient Physician"}, {"Operator", "Patient Operator"},
      {"Description", "Patient Description"}, {"Primary Indications", "Patient PrimaryIndications"},
      {"Secondary Indications", "Patient SecondaryIndications"}, {"CPT4Code", "Patient CPT4Code"},
      {"CPT4Description", "Patient CPT4Description"}, {"Height", "Patient Height"}, {"Weight", "Patient Weight"},
      {"BSA", "Surface Area"}, {"HR", "Patient HR"}, {"BP", "Patient BP"}, {"RAPress", "Patient Rap"},
      {"RAP", "Patient Rap"}, {"BPR", "Patient BPR"}, {"BPL", "Patient BPL"}, {"SerumPSA", "Patient PSA"},
      {"PSA", "Patient PSA"}, {"PPSACoefficient", "Patient PPSA"}, {"PPSA", "Patient PPSA"},
      {"LMP", "Patient LMP"}, {"ClinicalGAMethod", "Patient LMP"}, {"ClinicalGAMethodTrend", "Patient LMP"},
      {"ClinicalGa", "LMP GA"}, {"ClinicalGaTrend", "LMP GA"}, {"Clinical GA", "LMP GA"},
      {"ClinicalEDD", "LMP EDD"}, {"ClinicalEDDTrend", "LMP EDD"}, {"EDD_LMP", "LMP EDD"},
      {"USGaMethod", "Avg Ga"}, {"CUA/AUA", "Avg Ga"}, {"USEDD", "Ultrasound EDD"},
      {"EDD_CUA/AUA", "Ultrasound EDD"}, {"Gestations", "Patient Gestation"}, {"Gravida", "Patient Gravidity"},
      {"Para", "Patient Parturition"}, {"Ectopic", "Patient Ectopic"}, {"Aborta", "Patient Abortion"},
      {"Fetus", "Select Fetus"}, {"GynLmp", "Patient Gen LMP"}, {"ClinicalComment", "Patient Comments"}};
  for (const auto& [tag, key] : kFields) m_patientFields.emplace(tag, key);
  // FillMeasurementTag uses this map only to tell that a tag is a column heading and takes the
  // text from GetCaption. A tag added here therefore needs an entry in kCaptions too, or its
  // heading prints as "error!!!".
  static const char* const kFixed[][2] = {{"MEAS_ITEM", "Meas Item"}, {"FORMULAR", "Formula"}, {"VALUE", "Value"},
                                          {"1", "1"}, {"2", "2"}, {"3", "3"}, {"METHOD", "Method#03"},
                                          {"GA", "GA"}, {"CALCULATE_GA", "Calculate GA"}, {"SD", "SD"},
                                          {"GROWTH_CURVE_PRINT_LABEL", "print"}, {"EDD", "EDD"},
                                          {"ItemCaption", "Item"}, {"ValueCaption", "Value"}, {"UnitCaption", "Unit"}};
  for (const auto& [tag, caption] : kFixed) m_fixedCaptions.emplace(tag, caption);
  // Gives each cell of a measured row its column number. FillMeasurementRow switches on the number
  // and also stores it in dataColumn, which with dataRow says where an edit belongs. For the value
  // cells the same number is handed to the formatter as the kind of value, so these numbers have
  // to agree with the RPT_VALUE constants.
  m_columns = {{"MEAS_ITEM_NAME", 24}, {"MEAS_VALUE_1", 11}, {"MEAS_VALUE_2", 12}, {"MEAS_VALUE_3", 13},
               {"MEAS_AVER_VALUE", 1}, {"MEAS_VALUE_UNIT_TYPE", 16}, {"MEAS_VALUE_FREE_INDEX", 17},
               {"MEAS_VALUE_SELECT_INDEX", 27}, {"GA_FORMULA_ID", 9}, {"GA_VALUE", 4}, {"SD_VALUE", 6},
               {"EDD_VALUE", 8}, {"Avg_GA_Item", 5},
               // The general layouts' names of the same row's cells.
               {"ItemName", 24}, {"Value", 1}, {"Unit", 16}};
  // The tree is left to the derived constructors, which call BuildItemTree themselves; during this
  // constructor a call would not reach their versions.
  ClassifyGroups();
  // Kept as the displayed text, so later tests compare it with Translate("GYN") and the like
  // rather than with a code. SetPageData does not read it again, since it changes the page and the
  // fetus but not the database.
  m_examType = PatientField("Patient ExamType");
}

HReportDataProvider::~HReportDataProvider() = default;

int32_t HReportDataProvider::GetCurrentFetus() {
  // Answers -1 for a number outside 1 to 15, so callers can tell that no fetus is chosen from a
  // valid one.
  const int32_t fetus = HMeasParamMng::GetInstance()->GetCurrentFetus();
  return fetus >= 1 && fetus <= 15 ? fetus : -1;
}

// The provider's own fetus wins when it is valid; otherwise the measuring side's current one is
// taken. That may be -1 as well, so callers still have to check the result.
int32_t HReportDataProvider::PageFetus() const { return m_fetus >= 1 && m_fetus <= 15 ? m_fetus : GetCurrentFetus(); }

// The group pointers and the tree describe the old page, which is destroyed by the assignment, so
// all of them are reset before anything reads them. The order after that matters: the groups are
// classified first because the growth curves need the general group, and the tree is built last.
void HReportDataProvider::SetPageData(std::unique_ptr<HRptPageData> page, int32_t fetus) {
  m_fetus = fetus;
  m_page = std::move(page);
  m_general = nullptr;
  m_fetalScore = nullptr;
  m_obFindings.clear();
  m_otherFindings.clear();
  m_studies.clear();
  m_tree.clear();
  ClassifyGroups();
  LoadGrowthCurves();
  BuildItemTree();
}

// Sorts the page's groups by type into plain pointers that stay valid only while m_page holds the
// same page. The last measured and the last score group win. The second test is a range, so it
// relies on the order in which the group types from RPT_GROUP_PROMPT to RPT_GROUP_FINDINGS_TEXT
// are declared. A finding group is judged by its first item: an item of kind RPT_KIND_FETAL_GA
// makes it obstetric, and an empty group goes with the others.
void HReportDataProvider::ClassifyGroups() {
  if (!m_page) return;
  for (int32_t i = 0; i < m_page->GetGroupCount(); ++i) {
    const HRptGroupData* g = m_page->GetGroup(i);
    if (g->type == RPT_GROUP_MEASURED) m_general = g;
    else if (g->type >= RPT_GROUP_PROMPT && g->type <= RPT_GROUP_FINDINGS_TEXT) m_studies.push_back(g);
    else if (g->type == RPT_GROUP_FETAL_SCORE) m_fetalScore = g;
    else if (g->type == RPT_GROUP_FINDING)
      (!g->items.empty() && g->items.front()->GetKind() == RPT_KIND_FETAL_GA ? m_obFindings : m_otherFindings)
          .push_back(g);
  }
}

namespace {
// Copies the nesting of the page's groups to any depth; an item that is not a group becomes a
// leaf.
ReportItemNode GeneralNode(const HRptItem& item) {
  ReportItemNode node{item.GetId(), {}};
  if (item.GetKind() == RPT_KIND_GROUP)
    for (const auto& child : static_cast<const HRptGroupData&>(item).items) node.children.push_back(GeneralNode(*child));
  return node;
}
}  // namespace

// The measured group gets no node of its own: its items stand at the top level of the tree.
// Findings and scores, in contrast, hang below a node with their group's id.
void HReportDataProvider::AddGeneralNodes() {
  if (!m_general) return;
  for (const auto& item : m_general->items) m_tree.push_back(GeneralNode(*item));
}

// Makes one node per group with a single level below it. An id that occurs several times in a
// group gives one child.
void HReportDataProvider::AddFindingNodes(const std::vector<const HRptGroupData*>& groups) {
  for (const HRptGroupData* g : groups) {
    ReportItemNode node{g->id, {}};
    for (const auto& item : g->items)
      if (std::none_of(node.children.begin(), node.children.end(), [&](const auto& c) { return c.id == item->GetId(); }))
        node.children.push_back({item->GetId(), {}});
    m_tree.push_back(std::move(node));
  }
}

void HReportDataProvider::AddFetalScoreNode() {
  if (!m_fetalScore) return;
  ReportItemNode node{m_fetalScore->id, {}};
  // The scores print in the order of the score's own items, whatever order
  // the page keeps them in.
  for (int32_t id : FetalScoreItemIds())
    for (const auto& item : m_fetalScore->items)
      if (item->GetId() == id) node.children.push_back({id, {}});
  // The second pass adds what the score's own list does not name, so no item of the group is lost.
  // With the list a, b, c and a page holding c, x, a, the children come out as a, c, x.
  for (const auto& item : m_fetalScore->items)
    if (std::none_of(node.children.begin(), node.children.end(), [&](const auto& c) { return c.id == item->GetId(); }))
      node.children.push_back({item->GetId(), {}});
  m_tree.push_back(std::move(node));
}

// These groups are leaves although they may hold items: their text is fetched as a whole through
// the tags for prompts, findings and comments.
void HReportDataProvider::AddStudyNodes() {
  for (const HRptGroupData* g : m_studies) m_tree.push_back({g->id, {}});
}

namespace {
// Depth first, and a group is compared before its content, so an id borne by both a group and an
// item inside it finds the group.
const HRptItem* FindIn(const std::vector<std::unique_ptr<HRptItem>>& items, int32_t id) {
  for (const auto& item : items) {
    if (item->GetId() == id) return item.get();
    if (item->GetKind() == RPT_KIND_GROUP)
      if (const HRptItem* found = FindIn(static_cast<const HRptGroupData&>(*item).items, id)) return found;
  }
  return nullptr;
}
}  // namespace

// Looks through the content of the page's groups; the id of a top-level group itself is not
// matched. The pointer belongs to the page and is stale after the next SetPageData. Null without a
// page or a match.
const HRptItem* HReportDataProvider::FindItem(int32_t id) const {
  if (!m_page) return nullptr;
  for (int32_t i = 0; i < m_page->GetGroupCount(); ++i)
    if (const HRptItem* found = FindIn(m_page->GetGroup(i)->items, id)) return found;
  return nullptr;
}

// The name kept on the page wins over the definition's, so an item renamed by the template keeps
// that name. The result is empty when neither has one.
std::string HReportDataProvider::GetItemName(int32_t id) const {
  const HRptItem* item = FindItem(id);
  if (item && *item->GetName()) return item->GetName();
  return DefinitionName(id);
}

// Works out the slot an item's values are looked up in. The item's own slot on the page comes
// first, then words in the text override the side and position. "PrefixRightNear" gives side 2,
// position 3 and the prefix flag, while an empty text leaves the item's slot alone. Right is tried
// before left, and far before middle before near, so only the first match of each kind counts. An
// item not on the page starts from an empty qualifier. prefix may be null.
std::unique_ptr<HMeasQualifier> HReportDataProvider::BuildQualifier(int32_t itemId, const std::string& text,
                                                                    bool* prefix) const {
  auto q = std::make_unique<HMeasQualifier>();
  // The item's own stored slots (its fetus) are where its values are.
  if (const HRptItem* item = FindItem(itemId)) {
    if (const auto* stored = dynamic_cast<const HStoredQualifier*>(item)) q->SetText(stored->storedQualifier);
    else FillRptQualifier(*item, *q);
  }
  if (Contains(text, "Right", "right")) q->SetLoc(2);
  else if (Contains(text, "Left", "left")) q->SetLoc(1);
  if (Contains(text, "Far", "far")) q->SetDist(1);
  else if (Contains(text, "Middle", "middle")) q->SetDist(2);
  else if (Contains(text, "Near", "near")) q->SetDist(3);
  if (prefix) *prefix = Contains(text, "Prefix", "prefix");
  return q;
}

// A tag without a caption shows a visible error text rather than a blank, which an empty caption
// would also give.
std::string HReportDataProvider::GetCaption(const std::string& tag) const {
  auto it = m_captions.find(tag);
  return it == m_captions.end() ? "error!!!" : it->second;
}

std::string HReportDataProvider::PatientField(const std::string& key) const {
  std::string text;
  HReportPatientItems(m_database).GetText(key, text);
  return text;
}

namespace {
// The obstetric date's label: it says what kind of date dated the pregnancy.
std::string ObDateLabel(HDBInterface* database, bool plain) {
  // Filled with the plain LMP caption beforehand, so the label is usable even where GetObDateLabel
  // writes nothing. The buffer holds 40 bytes of text and the terminator; snprintf cuts a longer
  // translation off.
  char label[41] = {};
  std::snprintf(label, sizeof label, "%s", Translate("LMP"));
  GetObDateLabel(database, label, sizeof label, plain);
  return label;
}

// The due date's label by that date's kind.
std::string ObDueDateLabel(const HDBInterface* database) {
  // The plain due date caption is the starting value, which stays where the field map gives no
  // other text.
  std::string label = Translate("EDD#01");
  PatientFieldTextMap(database).GetText("INPUT LMP EDD", label);
  return label;
}
}  // namespace

// These tags belong to the growth-curve display, so they read the database of the growth
// information where there is one, and the provider's own only otherwise. The value is cleared
// first so that a text from an earlier fill cannot remain.
bool HReportDataProvider::FillTrendField(HReportDataPair& tag, const std::string& key) const {
  HDBInterface* database = m_growth && m_growth->GetDatabase() ? m_growth->GetDatabase() : m_database;
  tag.value.clear();
  PatientFieldTextMap(database).GetText(key, tag.value);
  if (tag.key == "ClinicalGAMethodTrend") tag.caption = ObDateLabel(database, m_examType == Translate("GYN"));
  else if (tag.key == "ClinicalEDDTrend") tag.caption = ObDueDateLabel(database);
  else tag.caption = GetCaption(tag.key);
  tag.editable = true;
  return true;
}

// Reads the field generally, then replaces value, caption and coordinates for the tags that need
// more. The trend tags leave at once because they may read another database. The order counts: the
// general caption is set first and the special ones overwrite it.
bool HReportDataProvider::FillPatientField(HReportDataPair& tag, const std::string& key) const {
  if (tag.key == "ClinicalGAMethodTrend" || tag.key == "ClinicalGaTrend" || tag.key == "ClinicalEDDTrend")
    return FillTrendField(tag, key);
  tag.value = PatientField(key);
  // The fetus's age averaged over the template's items by the chosen
  // method, and the due date it gives: what the report's age cells show.
  if (key == "Avg Ga") {
    // The text of the general read is dropped before the age is formatted. The page's fetus is
    // used here, not the one held by the patient data.
    tag.value.clear();
    FormatItemGA(m_database, m_template, PageFetus(), tag.value, nullptr);
  } else if (key == "Ultrasound EDD") {
    tag.value.clear();
    FormatEddFromItemGA(m_database, m_template, PageFetus(), tag.value, nullptr);
  }
  tag.caption = GetCaption(tag.key);
  if (tag.key == "LMP" || tag.key == "ClinicalGAMethod")
    tag.caption = ObDateLabel(m_database, m_examType == Translate("GYN"));
  else if (tag.key == "EDD_LMP" || tag.key == "ClinicalEDD")
    tag.caption = ObDueDateLabel(m_database);
  tag.editable = true;
  // The ultrasound age's method, the age and its due date, and the fetus's
  // name are cells the report's handler gives (a worksheet's method cell
  // chooses the method).
  if (tag.key == "CUA/AUA" || tag.key == "USGaMethod") {
    // Any age method other than CUA is labelled as the ultrasound age. The cell's choices below
    // stay the same whichever method is in force.
    tag.caption = Translate(HMeasParamMng::GetInstance()->GetAgeMethod() != HMeasParamMng::kAgeMethodCua
                                ? "Ultrasound Age"
                                : "CUA");
    tag.options = {Translate("CUA"), Translate("AUA")};
    // Both tags share the row but not the column: USGaMethod is the cell where the method is
    // chosen, the other shows the resulting age. IsShownOnlyCell relies on that difference to
    // refuse typing into the age.
    tag.dataRow = 38037;
    tag.dataColumn = tag.key == "USGaMethod" ? REPORT_CELL_AGE_METHOD : REPORT_CELL_US_AGE;
  } else if (tag.key == "EDD_CUA/AUA" || tag.key == "USEDD") {
    tag.caption = Translate("EDD#02");
    tag.dataRow = 38043;
    tag.dataColumn = tag.key == "USEDD" ? REPORT_CELL_EDD_LABEL : REPORT_CELL_US_EDD;
  } else if (tag.key == "Fetus") {
    tag.dataRow = 44;
    tag.dataColumn = REPORT_CELL_FETUS;
  }
  if (key == "Select Fetus") {
    // The fetus the report is on, and every fetus of the exam to choose.
    const int32_t fetus = PageFetus();
    // The text is empty when no valid fetus is known. The choices below stop at 15: an exam with 3
    // fetuses offers three names, one that states 20 offers fifteen, and one that states 0 offers
    // none.
    tag.value = fetus > 0 ? ReportFetusName(fetus) : std::string();
    MeasPatientInfo exam;
    if (m_database) m_database->GetPatientData(&exam);
    tag.options.clear();
    for (int32_t n = 1; n <= std::min(exam.gestation, 15); ++n) tag.options.push_back(ReportFetusName(n));
  }
  return true;
}

// Asks through GetTagData, so a section's condition agrees with what its tags would print. A
// default that GetTagData blanks, such as the PPSA coefficient outside a urology exam, therefore
// does not open a section. It stops at the first tag with a value and uses -1 as the item, since
// these tags belong to none.
bool HReportDataProvider::AnyTagHasValue(const std::vector<const char*>& tags) {
  for (const char* name : tags) {
    std::vector<HReportDataPair> tag(1);
    tag[0].key = name;
    GetTagData(-1, "", tag);
    if (!tag[0].value.empty()) return true;
  }
  return false;
}

// Headings are tried first, then the columns of a measured row. False means the tag is of neither
// kind, or that there is no database for a row cell, and the tag is left as it came.
bool HReportDataProvider::FillMeasurementTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag) {
  if (m_fixedCaptions.count(tag.key)) {
    tag.value = GetCaption(tag.key);
    tag.editable = false;
    return true;
  }
  if (!m_columns.count(tag.key) || !m_database) return false;
  FillMeasurementRow(itemId, qualifier, std::span<HReportDataPair>(&tag, 1));
  return true;
}

namespace {
// The two EFW-GA items, and the fetal-weight items whose age they show.
bool IsEfwGaItem(int32_t id) { return id == 38040 || id == 38041; }
// Every id other than 38040 is taken as the second item, so the caller must have tested the id
// with IsEfwGaItem first. The fixed ids pass through ConvertToNewMeasId before they are used.
int32_t EfwItemBehind(int32_t id) { return ConvertToNewMeasId(id == 38040 ? 38000 : 38032); }
}  // namespace

// Fills any number of cells of one row with a single qualifier and formatter, so they all read the
// same slot. Tags that are no row cells are passed over untouched. The coordinates are set before
// the content, so a cell that stays empty still says where an entry belongs.
void HReportDataProvider::FillMeasurementRow(int32_t itemId, const std::string& qualifier,
                                             std::span<HReportDataPair> tags) {
  if (!m_database) return;
  bool prefix = false;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, qualifier, &prefix);
  // A formula-table item and the EFW-GA items have no single values, no
  // age of their own and no kind of value to choose.
  const bool tableItem = IsObTableItemId(itemId) || IsEfwGaItem(itemId);
  HDBValueFormatter values(m_database, q.get());
  for (HReportDataPair& tag : tags) {
    const auto column = m_columns.find(tag.key);
    if (column == m_columns.end()) continue;
    const int32_t kind = column->second;
    tag.dataRow = itemId;
    tag.dataColumn = kind;
    tag.qualifier = q->GetText();
    // Such an item leaves its age, its three single values and its kind of value blank, but the
    // cell keeps the coordinates set just above.
    if (tableItem && (kind == 4 || (kind >= 11 && kind <= 13) || kind == 27)) continue;
    switch (kind) {
      case 24: {
        // The template names its items as the page keeps them.
        const HRptItem* item = FindItem(itemId);
        const std::string own = item && *item->GetName() ? item->GetName() : std::string();
        // Names are tried in order: the page's own, the definition's, and finally the word "Item"
        // with the id, so a row is not left nameless. The qualifier text is put in brackets only
        // without the prefix word, because with it the side and position already stand before the
        // name.
        FormatItemNameAs(itemId, qualifier, own.empty() ? nullptr : &own, tag.value);
        if (tag.value.empty()) tag.value = GetItemName(itemId);
        // Without the side and position words the row tells its slot by
        // the qualifier's own text.
        if (!prefix && !q->GetText().empty()) tag.value += " (" + q->GetText() + ")";
        if (tag.value.empty()) tag.value = std::string(Translate("Item")) + " " + std::to_string(itemId);
        tag.marked = IsStudyItem(itemId);
        break;
      }
      case 27: {
        // The kind of value the row shows.
        const char* name = ResultKindName(GetItemResultKind(itemId, m_database, q.get()));
        tag.value = name ? name : "";
        tag.editable = false;
        // Chosen from the kinds' list, as a formula is.
        GetResultKindNames(tag.options);
        break;
      }
      case 16:
        values.FormatUnitText(itemId, tag.value);
        tag.editable = false;
        break;
      // The unit is added only to a value that exists, so an empty cell does not show a bare unit.
      // An age taken for an EFW-GA item is complete as formatted and gets no unit.
      case 17: {
        // An EFW-GA item shows the age of the weight behind it.
        if (IsEfwGaItem(itemId)) values.FormatValue(RPT_VALUE_GA, EfwItemBehind(itemId), tag.value);
        else values.FormatValue(RPT_VALUE_AVG, itemId, tag.value);
        std::string unit;
        if (!tag.value.empty() && !IsEfwGaItem(itemId) && values.FormatUnitText(itemId, unit)) tag.value += " " + unit;
        tag.editable = false;
        break;
      }
      case 5:
        tag.value = HMeasParamMng::GetInstance()->IsInIdList(itemId) ? "TRUE" : "FALSE";
        break;
      case 9: {
        tag.value = GrowthTableName(HObMeasStudyDef().GetDefaultFormula(itemId));
        tag.editable = false;
        break;
      }
      case 1:
      case 11:
      case 12:
      case 13:
      case 4:
      case 8: {
        // The column number doubles as the formatter's value kind, which is why the case labels
        // must match the RPT_VALUE constants.
        values.FormatValue(static_cast<uint32_t>(kind), itemId, tag.value);
        // One value and no average yet: that value is the item's.
        if (kind == RPT_VALUE_AVG && tag.value.empty()) values.FormatValue(RPT_VALUE_LAST, itemId, tag.value);
        // Columns 4 and 8, the age and the due date, follow from other values and take no typing.
        // The average and the three single values do.
        tag.editable = kind != 4 && kind != 8;
        break;
      }
      default:
        break;
    }
  }
}

// Reduces a study to at most eighteen result ids, one for each ending in kSuffixes. The candidates
// are gathered from the study's operations first and then sorted into slots by the ending of their
// id text. An unknown study gives an empty list.
void HReportDataProvider::CollectStudyItems(int32_t studyId, std::vector<int32_t>& out) {
  out.clear();
  const HMeasStudyDefEx* study = HMeasDefManagerEx::Instance().FindStudyDef(studyId);
  if (!study) return;
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  std::vector<int32_t> results;
  const auto add = [&results](int32_t id) {
    if (std::find(results.begin(), results.end(), id) == results.end()) results.push_back(id);
  };
  // The angle first, then what the study's operations give.
  for (int32_t id : study->SubOpIds()) {
    const HBaseMeasItemDefEx* item = pool->FindItemDef(id);
    if (item && item->GetIdText() && std::strstr(item->GetIdText(), ".Theta")) {
      // Only the first angle of the study is taken, and it is added before the results of the
      // operations.
      add(id);
      break;
    }
  }
  for (int32_t id : study->SubOpIds())
    if (const auto* op = dynamic_cast<const HMeasOpDef*>(pool->FindOpDef(id)))
      for (int32_t i = 0; i < op->GetEntryCount(); ++i)
        if (const HMeasResultEntry* entry = op->GetEntry(i)) add(entry->itemId);
  // One item per kind of result, the kinds in the order the tests ask them.
  static const char* const kSuffixes[] = {".PV",  ".PS",  ".ED", ".MD", ".TAMAX", ".PPG",    ".MPG",   ".VTI",   ".PI",
                                          ".RI",  ".S.D", ".D.S", ".AT", ".DT",    ".TAMEAN", ".MMPG", ".Theta", ".HR"};
  // Zero marks a slot that no result has filled, so empty slots are left out of the answer.
  std::vector<int32_t> bySuffix(std::size(kSuffixes), 0);
  for (int32_t id : results) {
    const HBaseMeasItemDefEx* def = pool->FindItemDef(id);
    const char* text = def ? def->GetIdText() : nullptr;
    if (!text) continue;
    const std::string key = text;
    for (size_t k = 0; k < std::size(kSuffixes); ++k) {
      const size_t n = std::strlen(kSuffixes[k]);
      // The leading dot is part of the comparison and keeps similar endings apart: a text ending
      // in ".MMPG" has "MMPG" as its last four characters, which does not equal ".MPG".
      if (key.size() >= n && key.compare(key.size() - n, n, kSuffixes[k]) == 0) {
        bySuffix[k] = id;  // a later item of the kind replaces an earlier one
        break;
      }
    }
  }
  // The answer follows the order of kSuffixes, not the order in which the operations list their
  // results.
  for (int32_t id : bySuffix)
    if (id != 0) out.push_back(id);
}

// Tells whether a value is stored for a side and position; 0 for either keeps what the item's own
// slot says. Side 2 with position 3 asks for right and near, the same codes BuildQualifier sets
// from the words. For a study each of its results is asked until one has a value.
bool HReportDataProvider::HasQualifiedValue(int32_t itemId, int32_t side, int32_t position) {
  if (!m_database) return false;
  const auto holds = [&](int32_t id) {
    std::unique_ptr<HMeasQualifier> q = BuildQualifier(id, "", nullptr);
    if (side > 0) q->SetLoc(side);
    if (position > 0) q->SetDist(position);
    return m_database->HasItemValue(id, q.get());
  };
  // A study holds a value where one of its results does.
  if (HMeasDefManagerEx::Instance().FindStudyDef(itemId)) {
    std::vector<int32_t> items;
    CollectStudyItems(itemId, items);
    return std::any_of(items.begin(), items.end(), holds);
  }
  return holds(itemId);
}

namespace {

// The species formula-table items an OB row prints with its own table's age.
bool IsSpeciesTableItemText(const char* text) {
  static const char* const kItems[] = {"DOG.OB.Dog.CRL",        "DOG.OB.Dog.GS",        "DOG.OB.Dog.HD",
                                       "DOG.OB.Dog.BD",         "CAT.OB.Cat.BD",        "CAT.OB.Cat.HD",
                                       "EQUINE.OB.Equine.GS.H", "EQUINE.OB.Equine.GS.V", "BOVINE.OB.Bovine.CRL",
                                       "BOVINE.OB.Bovine.TD",   "BOVINE.OB.Bovine.HD",  "OVINE.OB.Ovine.CRL",
                                       "OVINE.OB.Ovine.BPD"};
  // A definition without an id text is no such item; testing for null first also keeps strcmp from
  // being handed a null pointer.
  if (!text) return false;
  return std::any_of(std::begin(kItems), std::end(kItems), [&](const char* k) { return std::strcmp(k, text) == 0; });
}

// The fixed OB items with a row of their own.
bool IsFixedObItem(int32_t id) {
  return id == 100036 || id == 100037 || id == 100045 || (id >= 100211 && id <= 100214) || id == 113310;
}

// Whether a definition is one of the species' obstetric packages' items.
bool IsObPackageDefinition(const HBaseMeasItemDefEx& def) {
  // Either way of belonging is enough: the package property names a species' obstetric category,
  // or the definition is a member of one of the packages 10 to 15.
  if (SpeciesOfCategory(def.GetProperty(MEAS_PROP_PACKAGE)) >= 0) return true;
  for (int32_t package = 10; package <= 15; ++package)
    if (def.IsInPackage(package)) return true;
  return false;
}

// A text framed for the worksheet's diagnosis rows.
std::string FramedText(const std::string& text) { return "\r\n" + text + "\r\n\r\n"; }

}  // namespace

// Chooses the row layout that the IsFormatType conditions ask for. The tests run from special to
// general, and the first one that fits decides. The fixed ids come before the definition lookup,
// so they do not depend on the pool knowing them. A measured obstetric item with a default formula
// becomes 1 or 6 even if it is also a calculation; 3 is for the remaining calculations and 2 for
// everything else.
int32_t HReportDataProvider::GetItemFormatType(int32_t id) const {
  if (IsObUnlistedItem(id)) return 8;
  if (IsObTableItemId(id) || IsSwitchablePseudoId(id)) return 5;
  if (IsFixedObItem(id)) return 7;
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(id);
  if (!def) return 2;
  const int32_t kind = def->GetType();
  if ((kind & MEAS_KIND_MEASURE) && IsObPackageDefinition(*def) &&
      HObMeasStudyDef().GetDefaultFormula(id) != kNoObTable)
    return IsSpeciesTableItemText(def->GetIdText()) ? 1 : 6;
  // The definitions keep no report switch of their own: a calculation's
  // single values are reported.
  if (kind & MEAS_KIND_CALC) return 3;
  return 2;
}

// Writes the name anew, with the side directly behind it, as in "Name(Right)". Without the prefix
// word in the qualifier the name stays bare, even if a side is set.
void HReportDataProvider::AppendSideSuffix(const HFindItem& item, const std::string& qualifier,
                                           std::string& out) const {
  bool prefix = false;
  const int32_t side = BuildQualifier(item.id, qualifier, &prefix)->GetLoc();
  out = Translate(item.name);
  // The side in brackets, right after the name.
  if (prefix && (side == 1 || side == 2)) out += std::string("(") + Translate(side == 2 ? "Right" : "Left") + ")";
}

void HReportDataProvider::FormatItemName(int32_t itemId, const std::string& qualifier, std::string& out) const {
  FormatItemNameAs(itemId, qualifier, nullptr, out);
}

// Builds the side and position words, then the name, then a note on what an age is based on. The
// words appear only with the prefix word: "PrefixRightNear" gives the words for right and proximal
// before the name. Three fixed ids ignore ownName; otherwise ownName replaces the definition's
// name. out is overwritten, and may be empty for an id without a definition.
void HReportDataProvider::FormatItemNameAs(int32_t itemId, const std::string& qualifier, const std::string* ownName,
                                           std::string& out) const {
  bool prefix = false;
  const std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, qualifier, &prefix);
  std::string head;
  if (prefix) {
    const int32_t side = q->GetLoc(), position = q->GetDist();
    if (side == 1 || side == 2) head += std::string(Translate(side == 2 ? "Right" : "Left")) + " ";
    // Indexed by position minus one, so the order has to follow the codes BuildQualifier sets: 1
    // far, 2 middle, 3 near.
    static const char* const kPositions[] = {"Far", "Mid", "Prox"};
    if (position >= 1 && position <= 3) head += std::string(Translate(kPositions[position - 1])) + " ";
  }
  std::string name;
  if (itemId == 100216) name = Translate("GA");
  else if (itemId == 38040) name = Translate("EFW1-GA");
  else if (itemId == 38041) name = Translate("EFW2-GA");
  else if (ownName) name = *ownName;
  else if (const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(itemId))
    name = def->GetName() ? def->GetName() : "";
  // An ultrasound based item says in brackets which method is in force, so its name changes with
  // the setting. The next pair of ids takes its note from the kind of date the exam was dated by.
  if (itemId == ConvertToNewMeasId(38034) || itemId == ConvertToNewMeasId(38036)) {
    name += std::string("(") +
            Translate(HMeasParamMng::GetInstance()->GetAgeMethod() != HMeasParamMng::kAgeMethodCua ? "Ultrasound Age"
                                                                                                   : "CUA") +
            ")";
  } else if (itemId == ConvertToNewMeasId(38033) || itemId == ConvertToNewMeasId(38035)) {
    MeasPatientInfo info;
    if (m_database) m_database->GetPatientData(&info);
    name = WithGaBasisName(name, info.eddInputType);
  }
  out = head + name;
}

// An id counts as a study if a definition says so or if the page holds it as a group. The last
// test covers studies of the template that have no definition.
bool HReportDataProvider::IsStudyItem(int32_t id) const {
  if (HMeasDefManagerEx::Instance().FindRptStudyDef(id) || HMeasPoolDefEx::GetInstance()->FindOpDef(id)) return true;
  const HRptItem* item = FindItem(id);
  return item && item->GetKind() == RPT_KIND_GROUP;
}

void HReportDataProvider::FillFetusInfo(HReportDataPair& tag) const {
  MeasPatientInfo info;
  if (m_database) m_database->GetPatientData(&info);
  // The fetus is named only where there are several to tell apart; otherwise the tag keeps the
  // value it came with.
  if (m_template && m_template->application == 7 && info.gestation > 1) tag.value = ReportFetusName(m_fetus);
}

// Different tables can carry the same name, so each name is listed once. Tables without a name are
// left out.
void HReportDataProvider::ListGAAuthorNames(std::vector<std::string>& out) {
  out.clear();
  for (const HGrowthTable& table : BuiltinGrowthTables()) {
    const std::string name = GrowthTableName(table.tableId);
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
}

// Lists the tables an item's age can be read by, matched through the definition's id text and not
// through its number. out is emptied before the early returns, so an item without tables does not
// keep the choices of another one. Ids 1024 to 1054 get an empty list.
void HReportDataProvider::ListGAFormulas(int32_t itemId, std::vector<std::string>& out) {
  out.clear();
  const HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(itemId);
  if (!def || !def->GetIdText() || (itemId >= 1024 && itemId <= 1054)) return;
  if (!(def->GetType() & (MEAS_KIND_MEASURE | MEAS_KIND_CALC)) && !IsObTableItemId(itemId)) return;
  for (const HGrowthTable& table : BuiltinGrowthTables())
    if (table.itemKey == def->GetIdText()) {
      const std::string name = GrowthTableName(table.tableId);
      if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    }
}

void HReportDataProvider::FillFindObTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag) {
  FillFindTagOf(ObFindingTable(), itemId, qualifier, tag);
}

void HReportDataProvider::FillFindVasTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag) {
  FillFindTagOf(VasFindingTable(), itemId, qualifier, tag);
}

// Fills one of three things: a group's heading, an item's name, or its stored text with edit
// coordinates and choices. An id that the table does not hold leaves the tag unchanged, so callers
// must not rely on the value being cleared.
void HReportDataProvider::FillFindTag(const std::vector<HFindGroup>& table, FindPart part, int32_t itemId,
                                      const std::string& qualifier, HReportDataPair& tag) {
  if (part == FIND_GROUP) {
    if (const HFindGroup* group = FindFindingGroup(table, itemId)) tag.value = Translate(group->name);
    return;
  }
  const HFindItem* item = FindFindingItem(table, itemId);
  if (!item) return;
  bool prefix = false;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, qualifier, &prefix);
  if (part == FIND_NAME) {
    AppendSideSuffix(*item, qualifier, tag.value);
    return;
  }
  // Obstetric findings are the fetus's; a vessel's are the animal's own.
  if (&table == &ObFindingTable() && m_fetus > 0) q->SetFetus(m_fetus);
  // Findings are read as the last stored result. A state of zero means that nothing is stored and
  // gives an empty text, though the coordinates are still set so the cell can be filled in.
  HDBStrData text;
  if (m_database) m_database->GetStrData(itemId, MEAS_RESULT_LAST, &text, q.get());
  tag.value = text.state ? text.value : std::string();
  tag.dataRow = itemId;
  tag.dataColumn = 28;
  tag.qualifier = q->GetText();
  tag.editable = true;
  tag.options.clear();
  for (const char* choice : item->choices) tag.options.push_back(Translate(choice));
}

// The score is read once, by the FetalScoreItem tag, which remembers its number and description;
// the tags for the data and the description only hand these out. The item tag must therefore come
// first in each row, or the cells show the previous row's score.
void HReportDataProvider::FillFetalScoreTag(int32_t itemId, HReportDataPair& tag) {
  if (tag.key == "FetalScoreGroup") {
    tag.value = Translate("Fetus Score");
  } else if (tag.key == "FetalScoreItem") {
    std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, "", nullptr);
    if (m_fetus > 0) q->SetFetus(m_fetus);
    HDBIntData score;
    if (m_database) m_database->GetIntData(itemId, MEAS_RESULT_LAST, &score, q.get());
    // The printed row spells the score's item out; the page keeps its short name.
    m_scoreName = *FetalScoreItemName(itemId) ? Translate(FetalScoreItemName(itemId)) : GetItemName(itemId);
    // A score of 0 is a real answer and prints as "0"; the state tells it apart from a score that
    // was not given, which prints blank.
    m_scoreText = score.state ? std::to_string(score.value) : std::string();
    m_scoreDescription = score.state ? FetalScoreText(itemId, score.value) : std::string();
    tag.value = m_scoreName;
  } else if (tag.key == "FetalScoreData") {
    std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, "", nullptr);
    if (m_fetus > 0) q->SetFetus(m_fetus);
    tag.value = m_scoreText;
    tag.dataRow = itemId;
    tag.dataColumn = 29;
    tag.qualifier = q->GetText();
    tag.options = {"", "0", "2"};
  } else if (tag.key == "FetalScoreDescription") {
    tag.value = m_scoreDescription;
    tag.dataColumn = 30;
  }
}

// A text that is missing, or a provider without a manager, gives two line breaks, so the text is
// not empty and the block keeps some height. The key selects whose texts are read:
// FillDiagnosisText uses the report name of a handler made just for the question,
// FillTemplateDiagnosisText the template's id.
void HReportDataProvider::FillDiagnosisTextUnder(int32_t kind, const std::string& key, HReportDataPair& tag) const {
  std::string text;
  if (m_manager) HReportDataHandler::GetCommentText(kind, m_manager->GetDataStore(), text, key);
  tag.value = text.empty() ? std::string("\n\n") : text;
}

void HReportDataProvider::FillDiagnosisText(int32_t kind, HReportDataPair& tag) const {
  // Under the key the report's handler keeps its texts by.
  FillDiagnosisTextUnder(kind, m_manager ? HReportDataHandler(m_manager).ReportName() : std::string(), tag);
}

void HReportDataProvider::FillTemplateDiagnosisText(int32_t kind, HReportDataPair& tag) const {
  FillDiagnosisTextUnder(kind, m_template ? m_template->id : std::string(), tag);
}

namespace {
constexpr int32_t kEMOptions = 5;

// 1..5 for "MEAS_EM_ITEM_OPTIONn" (checked: with "_checked" after it);
// 0 for another tag.
int32_t EMOptionNumber(const std::string& key, bool& checked) {
  // "MEAS_EM_ITEM_OPTION3" gives 3 with checked false, and "MEAS_EM_ITEM_OPTION3_checked" gives 3
  // with checked true. "MEAS_EM_ITEM_OPTION12" gives 0, because after the digit 1 the rest is
  // neither empty nor "_checked". checked is left alone when the result is 0. The length test
  // ensures there is a digit to read.
  static const std::string kPrefix = "MEAS_EM_ITEM_OPTION";
  if (key.compare(0, kPrefix.size(), kPrefix) != 0 || key.size() <= kPrefix.size()) return 0;
  const char digit = key[kPrefix.size()];
  if (digit < '1' || digit > '0' + kEMOptions) return 0;
  const std::string rest = key.substr(kPrefix.size() + 1);
  if (rest.empty()) checked = false;
  else if (rest == "_checked") checked = true;
  else return 0;
  return digit - '0';
}
}  // namespace

// Answers are numbered from 1, so 0 can stand for no answer, no database or an unset value. The
// fetus goes into the qualifier unless it is 0.
int32_t HReportDataProvider::StoredEMAnswer(int32_t itemId) const {
  if (!m_database) return 0;
  HMeasQualifier q;
  if (m_fetus != 0) q.SetFetus(m_fetus);
  HDBIntData value;
  m_database->GetIntData(itemId, 0, &value, &q);
  return value.IsSet() ? value.value : 0;
}

// An id that is neither an item nor a study leaves the tag's value as it came.
void HReportDataProvider::FillEMItemName(int32_t itemId, HReportDataPair& tag) const {
  if (const HEMDefineData* item = GetEMDefineData(itemId)) tag.value = item->name;
  else if (const HEMStudyDefineData* study = GetEMStudyDefineData(itemId)) tag.value = study->name;
}

void HReportDataProvider::FillEMOptionText(int32_t itemId, HReportDataPair& tag) const {
  bool checked = false;
  const int32_t option = EMOptionNumber(tag.key, checked);
  const HEMDefineData* item = GetEMDefineData(itemId);
  // A tag that asks for the check mark is not for this method, and an option beyond the item's own
  // answers stays blank. Option numbers start at 1 and the answers at index 0, hence the
  // subtraction below.
  if (option == 0 || checked || !item || static_cast<size_t>(option) > item->answers.size()) return;
  tag.value = item->answers[static_cast<size_t>(option - 1)];
}

void HReportDataProvider::FillEMOptionChecked(int32_t itemId, HReportDataPair& tag) const {
  bool checked = false;
  const int32_t option = EMOptionNumber(tag.key, checked);
  // The mark appears on the one option that equals the stored answer. With no answer stored, 0
  // matches none, as option is at least 1 here.
  if (option != 0 && checked && StoredEMAnswer(itemId) == option) tag.value = std::string(1, kEMCheckedMark);
}

// Each request uses up one picture, so a layout must ask once per picture cell. The conditions for
// picture rows look at the same cursor without moving it, which is how a layout knows whether
// another row is needed. Past the last picture the cell is blank.
void HReportDataProvider::FillUSPictureName(HReportDataPair& tag) {
  if (m_pictureCursor < m_pictures.size()) tag.value = m_pictures[m_pictureCursor++];
  else tag.value.clear();
}

bool HReportDataProvider::IsFindItem(int32_t id) const {
  // It is the group ids that are tested here, not the ids of single findings.
  return FindFindingGroup(ObFindingTable(), id) || FindFindingGroup(VasFindingTable(), id) ||
         id == kFetalScoreGroupId;
}

bool HReportDataProvider::IsLeftRightFindItem(int32_t id) const {
  const HFindItem* item = FindFindingItem(ObFindingTable(), id);
  if (!item) item = FindFindingItem(VasFindingTable(), id);
  return item && item->sided;
}

// An empty stored text counts as no finding. As in FillFindTag, only an obstetric finding is
// looked up under the fetus; if the two differed, a side could be shown for a text that is then
// not found.
bool HReportDataProvider::HasSideFindItem(int32_t id, int32_t side) {
  if (!m_database) return false;
  const bool ob = FindFindingItem(ObFindingTable(), id) != nullptr;
  if (!ob && !FindFindingItem(VasFindingTable(), id)) return false;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(id, "", nullptr);
  q->SetLoc(side);
  if (ob && m_fetus > 0) q->SetFetus(m_fetus);
  HDBStrData text;
  m_database->GetStrData(id, MEAS_RESULT_LAST, &text, q.get());
  return text.state != 0 && !text.value.empty();
}

namespace {
constexpr int32_t kCentimetre = 3001;  // the built-in growth tables' unit
}  // namespace

// Fills the record with an author's curve, first from the GA calculator and otherwise from the
// built-in tables. False leaves the record without new rows. An answer from the calculator that
// holds no points also ends in false; the built-in table is then not tried.
bool HReportDataProvider::GetAuthorCurvePoints(HTrendData& record, int32_t author) {
  std::vector<HTrendData::Row> rows;
  HObCurveData curve;
  curve.tableId = author;
  HObject sender;
  // The address of the local curve travels in the message, so the receiver has to fill it before
  // the call returns. Ages and means must be equally many, because the loop below indexes both by
  // one counter.
  if (sender.SendMail(kGACalculatorId, GA_MAIL_FILL_CURVE, 0, reinterpret_cast<intptr_t>(&curve)) == 1 &&
      curve.gaDays.size() == curve.means.size()) {
    // The bounds only where the table keeps a band.
    const bool band = curve.lows.size() == curve.means.size() && curve.highs.size() == curve.means.size();
    // Without a full band the bounds are written as 0, and hasRange tells the reader to disregard
    // them.
    for (size_t i = 0; i < curve.means.size(); ++i)
      rows.push_back({static_cast<float>(curve.gaDays[i]), band ? curve.lows[i] : 0.0f, curve.means[i],
                      band ? curve.highs[i] : 0.0f});
    record.unit = curve.unit;
    record.hasRange = band;
  } else if (const HGrowthTable* table = FindGrowthTable(author)) {
    for (const HGrowthRow& r : table->rows) rows.push_back({static_cast<float>(r.day), r.lower, r.mean, r.upper});
    record.unit = kCentimetre;
    record.hasRange = true;
  }
  if (rows.empty()) return false;
  record.SetRows(std::move(rows));
  return true;
}

// Slot 0 takes the request's own value and the following slots the other fetuses in their order,
// so the slot number plus one is the fetus number. A fetus without values still fills its slot and
// counts in fetusCount; otherwise the later ones would move up.
void HReportDataProvider::AddTrendToCurve(HTrendData& record, const HGrowCurveChartRequest& data) {
  const auto fill = [&record](size_t n, float value, int32_t unit, int32_t gaDays,
                              const std::vector<HGrowCurveEarlierValue>& earlier) {
    HTrendFetusSlot& fetus = record.slots[n];
    // Zero and negative numbers mean that the fetus has no value now; its history may still hold
    // some.
    fetus.hasValue = value > 0;
    fetus.value = value;
    fetus.gaDays = gaDays;
    fetus.unit = unit;
    for (const HGrowCurveEarlierValue& e : earlier) fetus.history.Push({e.value, e.gaDays, e.unit});
    fetus.hasHistory = !earlier.empty();
    // Each earlier value carries the age its table gives it: with one the
    // chart has ages to place marks at, whether or not the exam is dated.
    if (gaDays > 0 || !earlier.empty()) record.gaKnown = true;
  };
  fill(0, data.value, data.unit, data.gaDays, data.earlier);
  // Fetuses beyond the record's slots are dropped. Slot 0 is taken by the first fetus, so one
  // fewer is free for the others.
  const size_t others = std::min(data.otherFetuses.size(), record.slots.size() - 1);
  for (size_t i = 0; i < others; ++i) {
    const HGrowCurveChartRequest::Fetus& f = data.otherFetuses[i];
    fill(i + 1, f.value, f.unit, f.gaDays, f.earlier);
  }
  record.fetusCount = static_cast<int32_t>(1 + others);
}

// ----------------------------------------------------------------- OB

HOBReportDataProvider::HOBReportDataProvider(HReportTemplate* reportTemplate,
                                             std::unique_ptr<HRptPageData> page, HDBInterface* database,
                                             int32_t fetus, int32_t examKey, std::vector<std::string> pictures)
    : HReportDataProvider(reportTemplate, std::move(page), database, fetus), m_examKey(examKey) {
  // The pictures have to be in place before the tree is built, since their node is added only when
  // there are some. Growth charts are not loaded here: LoadGrowthCurves depends on the data
  // manager, which this constructor is not given.
  m_pictures = std::move(pictures);
  BuildItemTree();
}

HOBReportDataProvider::~HOBReportDataProvider() = default;

namespace {
// The report's growth-curve charts, two to a row.
constexpr size_t kCurvesPerRow = 2;
// The fetuses an exam can hold.
constexpr int32_t kMaxChartFetuses = 15;
void CollectItems(const std::vector<std::unique_ptr<HRptItem>>& items, std::vector<int32_t>& out) {
  // Collects measured items at any depth, in page order; a group contributes its content and not
  // its own id unless it is itself a measured item.
  for (const auto& item : items) {
    if (dynamic_cast<const HMeasRptItem*>(item.get())) out.push_back(item->id);
    if (item->GetKind() == RPT_KIND_GROUP) CollectItems(static_cast<const HRptGroupData&>(*item).items, out);
  }
}
}  // namespace

std::vector<int32_t> HOBReportDataProvider::ShownItemIds() const {
  std::vector<int32_t> out;
  if (m_general) CollectItems(m_general->items, out);
  return out;
}

namespace {
// The age a value gives with its table; 0 for none.
int32_t TableAge(int32_t item, int32_t table, float value, int32_t unit) {
  // Asks the running GA calculator where there is one and the built-in tables otherwise. A failed
  // look-up and an age of zero or less both become 0, so callers test for a positive age.
  HObGaRequest ga;
  ga.itemId = item;
  ga.tableId = table;
  ga.value = value;
  ga.unit = unit;
  const bool ok = GetGACalculator() ? GetGACalculator()->LookUpRowGa(ga)
                                    : LookUpGaInStore(BuiltinObTableStore(), ga, true);
  return ok && ga.gaDays > 0 ? ga.gaDays : 0;
}

// The item's values under the qualifier in the patient's other exams, oldest
// exam first, each at the age its table gives it. Every key and the
// qualifier reach the database as bound values.
std::vector<HGrowCurveEarlierValue> EarlierExamValues(const MeasPatientInfo& exam, int32_t item,
                                                      const std::string& qualifier, int32_t table) {
  std::vector<HGrowCurveEarlierValue> out;
  // An exam without a stored patient cannot have earlier exams in the archive.
  if (exam.patientIndex <= 0) return out;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
  if (!archives) return out;
  HDBSession* session = archives->GetSession();
  HDBManage* engine = session ? session->GetEngine() : nullptr;
  // The join supplies the exam dates for the ordering; results within one exam follow their
  // number. The exam now open is left out by its series index, and rows with a negative result
  // number are skipped.
  HDBStatement* statement =
      engine ? engine->Prepare("SELECT h.Value, h.Unit FROM HistMeasTable h JOIN PatientSeriesInfo s "
                               "ON s.TAG_SeriesIndex = h.TAG_SeriesIndex WHERE h.TAG_PatientIndex = ? AND "
                               "h.DataId = ? AND h.DataItemId = 0 AND h.ResultNo >= 0 AND h.Qualifier = ? AND "
                               "h.TAG_SeriesIndex <> ? ORDER BY s.TAG_SeriesDateTime, h.ResultNo;",
                               -1, true)
             : nullptr;
  // A failed binding ends the chain, and the query is then not run at all. The list stays empty,
  // but the statement and the archive are still released below.
  if (statement && statement->BindInt(1, exam.patientIndex) == 0 && statement->BindInt(2, item) == 0 &&
      statement->BindText(3, qualifier.c_str()) == 0 && statement->BindInt(4, exam.seriesIndex) == 0) {
    HDBRecordSet* rows = statement->Execute();
    // MoveNext answers 100 while there is another row. It stands in the loop's step, so the
    // continue below still moves on to the next row.
    for (bool more = rows && !rows->IsEOF(); more; more = rows->MoveNext() == 100) {
      HGrowCurveEarlierValue v;
      const char* text = rows->GetText(0, "");
      v.unit = rows->GetInt(1, 0);
      const char* end = text + std::strlen(text);
      // from_chars reads a decimal point whatever the system's locale is. A text that does not
      // begin with a number is skipped, and the negated comparison also rejects a value that is
      // not a number, which a plain "<= 0" would let pass.
      if (std::from_chars(text, end, v.value).ec != std::errc() || !(v.value > 0)) continue;
      v.gaDays = TableAge(item, table, v.value, v.unit);
      if (v.gaDays > 0) out.push_back(v);
    }
  }
  // The statement goes back first, because it belongs to the engine of the archive that is
  // released next.
  if (engine && statement) engine->ReleaseStatement(statement);
  manager->ReleaseArchives(archives);
  return out;
}
}  // namespace

// Gathers the earlier values first and then the current one. False only says that there is no
// current value: values.earlier may be filled all the same, so callers must test both. The
// database is used without a check, so the caller has to make sure there is one.
bool HOBReportDataProvider::ReadFetusGrowthValues(int32_t itemId, int32_t tableId, int32_t fetus,
                                                  const MeasPatientInfo& exam, HGrowCurveChartRequest::Fetus& values) {
  values = HGrowCurveChartRequest::Fetus{};
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  const bool perFetus = def && def->GetProperty(MEAS_PROP_FETUS) == 1;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, "", nullptr);
  // The first fetus's values are where the item keeps them (an item the
  // report does not show keeps them under the fetus); the others under
  // their own fetus.
  if (q && (fetus > 1 || (perFetus && !FindItem(itemId)))) q->SetFetus(fetus);
  // An item the fetus has only in the patient's earlier exams is charted
  // with those values alone.
  values.earlier = EarlierExamValues(exam, itemId, q ? q->GetText() : std::string(), tableId);
  const HMeasRowData* shown =
      m_database->ReadItemRows(itemId, q.get()) ? ShownRow(m_database->CachedRows()) : nullptr;
  // Only a float can be placed on a chart, so an item whose shown row is a text or another type
  // counts as having no current value.
  if (!shown || shown->dataType != MEAS_TYPE_FLOAT) return false;
  // Copied before the database is asked again, since shown points into the rows it keeps from the
  // last read.
  values.value = shown->number;
  values.unit = shown->unit;
  HDBIntData ga;
  m_database->GetGAData(&ga, itemId, shown->resultNo, q.get());
  // -1 stands for an unknown age, which AddTrendToCurve does not count as a dated value.
  values.gaDays = ga.state == 2 ? ga.value : -1;
  return true;
}

// Item 0 asks for the exam itself. The number is kept within 1 to 15: an exam stating 0 fetuses
// counts as 1 and one stating 20 as 15. An item not kept per fetus gives 1, and only a missing
// database gives 0.
int32_t HOBReportDataProvider::GrowthCurveFetusCount(int32_t itemId) {
  if (!m_database) return 0;
  MeasPatientInfo exam;
  m_database->GetPatientData(&exam);
  const HBaseMeasItemDefEx* def = itemId ? HMeasDefManagerEx::Instance().FindItemDef(itemId) : nullptr;
  // An item kept for the exam as a whole is the first fetus's.
  if (itemId && !(def && def->GetProperty(MEAS_PROP_FETUS) == 1)) return 1;
  return std::clamp(exam.gestation, 1, kMaxChartFetuses);
}

// The two lists are independent: an item measured now and before is in both, and one known only
// from earlier exams is in the second alone. Only items of row layout 1 are considered, and a
// fetus number beyond what the item allows skips it.
void HOBReportDataProvider::GrowthValuesOfFetus(int32_t fetus, std::vector<int32_t>& now,
                                                std::vector<int32_t>& earlier) {
  now.clear();
  earlier.clear();
  if (!m_database) return;
  MeasPatientInfo exam;
  m_database->GetPatientData(&exam);
  const HObMeasStudyDef study;
  for (const HGrowCurveItemEntry& entry : GrowthCurveItemList()) {
    const int32_t id = entry.newId;
    if (GetItemFormatType(id) != 1 || fetus > GrowthCurveFetusCount(id)) continue;
    HGrowCurveChartRequest::Fetus values;
    if (ReadFetusGrowthValues(id, study.GetDefaultFormula(id), fetus, exam, values)) now.push_back(id);
    if (!values.earlier.empty()) earlier.push_back(id);
  }
}

// Puts all fetuses of one item on one request. The first fetus goes into the request's own fields
// and fetus n into otherFetuses at n - 2. A null set means every fetus. False when no fetus has a
// current or an earlier value, so no empty chart is drawn.
bool HOBReportDataProvider::GatherGrowthCurve(int32_t itemId, int32_t tableId, const FetusNumberSet* fetuses,
                                              HGrowCurveChartRequest& request) {
  request = HGrowCurveChartRequest{};
  if (!m_database) return false;
  // The curves span the exam's own species' gestation.
  MeasPatientInfo exam;
  m_database->GetPatientData(&exam);
  const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(itemId);
  request.itemId = itemId;
  if (def) request.itemName = def->GetName() ? def->GetName() : "";
  request.tableId = tableId;
  request.gestationDays = GestationDaysForSpecies(exam.species);
  // Every fetus of the exam has its slot on the item's one chart.
  request.otherFetuses.resize(static_cast<size_t>(GrowthCurveFetusCount(itemId) - 1));
  bool any = false;
  for (int32_t n = 1; n <= 1 + static_cast<int32_t>(request.otherFetuses.size()); ++n) {
    // A fetus that is not chosen leaves its slot empty instead of closing the gap. With three
    // fetuses and 1 and 3 chosen, otherFetuses[0] stays blank and otherFetuses[1] holds fetus 3.
    if (fetuses && !fetuses->Contains(n)) continue;
    HGrowCurveChartRequest::Fetus values;
    if (!ReadFetusGrowthValues(itemId, tableId, n, exam, values) && values.earlier.empty()) continue;
    any = true;
    if (n > 1) {
      request.otherFetuses[static_cast<size_t>(n - 2)] = std::move(values);
      continue;
    }
    request.value = values.value;
    request.unit = values.unit;
    request.gaDays = values.gaDays;
    request.earlier = std::move(values.earlier);
  }
  return any;
}

// Draws the charts in advance and keeps them until GetTagData hands them out. It needs the
// classified page, the database and a data manager that allows curves; without one of them the
// list stays empty.
void HOBReportDataProvider::LoadGrowthCurves() {
  // A repeated load replaces the charts and starts handing them out again.
  m_curves.clear();
  // Set back together with the list, or the cursor would skip charts of the new load.
  m_curveCursor = 0;
  if (!m_general || !m_database) return;
  // A patient without an ID has no values on a chart: none is printed.
  if (!GrowthCurvesUsable(m_manager)) return;
  const HGrowCurveChoice choice = GrowthCurveSelectionOf(*this);
  // One chart a page is one a row; two or four, two.
  m_curvesPerRow = choice.layout == 0 ? 1 : kCurvesPerRow;
  for (const HGrowCurveRow& row : choice.rows) {
    // A row must be switched on and have both an item and a table; a row with either one missing
    // has nothing to draw.
    if (!row.shown || row.item == kNoGrowthCurveItem || row.author == kNoGrowthCurveItem) continue;
    HGrowCurveChartRequest request;
    // Without a choice every fetus of the exam is drawn.
    if (!GatherGrowthCurve(row.item, row.author, choice.chosen ? &choice.fetuses : nullptr, request)) continue;
    if (std::unique_ptr<HPictureGlyph> chart =
            MakeGrowthCurvePicture(request, 100.0 / static_cast<double>(m_curvesPerRow)))
      m_curves.push_back(std::move(chart));
  }
}

void HOBReportDataProvider::AddGrowthCurveNode() {
  // One node stands for all charts together, and it is left out when none was drawn.
  if (!m_curves.empty()) m_tree.push_back({kGrowthCurveNodeId, {}});
}

// The order of the calls is the order in which the parts print. The nodes are appended without
// clearing the tree, so whoever builds it a second time must empty it first, as SetPageData does.
void HOBReportDataProvider::BuildItemTree() {
  AddGeneralNodes();
  AddFindingNodes(m_obFindings);
  AddFetalScoreNode();
  AddFindingNodes(m_otherFindings);
  if (!m_pictures.empty()) m_tree.push_back({kPictureNodeId, {}});
  AddStudyNodes();
}

namespace {

// The query form of the site text mails; the date style of a signature.
constexpr int32_t kSiteTextQuery = 9, kSignedDateStyle = 4;

// A site text of the locale presets (or, for 572, the equipment's model
// name from the maintenance configuration); empty when none answers.
std::string SiteText(int32_t objectId, int32_t mail) {
  // The answer is the address of a text held by the receiver. It is copied at once, so the caller
  // does not depend on how long that text lives.
  HObject sender;
  const auto* text = reinterpret_cast<const char*>(sender.SendMail(objectId, mail, kSiteTextQuery, 0));
  return text ? std::string(text) : std::string();
}

// The PPSA coefficient an exam holds until one is entered, as printed.
const std::string& DefaultPpsaText() {
  // A blank patient record goes through the same formatting as a real one, so the result can be
  // compared with a printed text character by character. It is worked out on first use and then
  // kept.
  static const std::string text = [] {
    MeasPatientInfo info;
    CopyFromPatientRecord(info, HPatientRecord());
    std::string out;
    PatientFieldTextMap(info).GetText("Patient PPSA", out);
    return out;
  }();
  return text;
}

const char* const kReportTitles[] = {"ABD Report",     "GYN Report",    "OB Report",         "SMP Report",
                                     "Kidney Report",  "Carotid Report", "CARD Report",      "Orthopedic Report",
                                     "Urology Report", "VAS Report"};

// The words of a study's side and position in its name tags.
struct HSideStudyTag {
  const char* tag;
  const char* side;
  const char* position;
};
// In tags that name only a position, the word stands in the side column and position is null. The
// printing code can thus put the first word, the second if there is one, and the name together
// without looking at the kind of tag.
const HSideStudyTag kSideStudyTags[] = {
    {"RightNearStudyName", "Right", "Prox"}, {"RightMiddleStudyName", "Right", "Mid"},
    {"RightFarStudyName", "Right", "Far"},   {"LeftNearStudyName", "Left", "Prox"},
    {"LeftMiddleStudyName", "Left", "Mid"},  {"LeftFarStudyName", "Left", "Far"},
    {"RightStudyName", "Right", nullptr},    {"LeftStudyName", "Left", nullptr},
    {"NearStudyName", "Prox", nullptr},      {"MiddleStudyName", "Mid", nullptr},
    {"FarStudyName", "Far", nullptr}};

// The finding tags of the two tables.
struct FindTagKind {
  const char* tag;
  bool ob;
  HReportDataProvider::FindPart part;
  bool both;  // name into the key, text into the value
};
// Finds the entry for a finding tag, or null for other tags, which GetTagData uses as its test.
// The entry lives in a static table, so the pointer stays valid even after the tag's key has been
// changed.
const FindTagKind* FindTag(const std::string& key) {
  using P = HReportDataProvider;
  static const FindTagKind kTags[] = {
      {"FindObGroup", true, P::FIND_GROUP, false},     {"FindObDataName", true, P::FIND_NAME, false},
      {"FindObDataValue", true, P::FIND_VALUE, false}, {"FindObData", true, P::FIND_NAME, true},
      {"FindVasGroup", false, P::FIND_GROUP, false},   {"FindVasDataName", false, P::FIND_NAME, false},
      {"FindVasDataValue", false, P::FIND_VALUE, false}, {"FindVasData", false, P::FIND_NAME, true}};
  for (const FindTagKind& k : kTags)
    if (key == k.tag) return &k;
  return nullptr;
}

// The site texts a report's header names, by their tags: where each is kept
// and whether an empty one prints as blanks.
struct SiteTag {
  const char* tag;
  int32_t objectId, mail;
  bool blankWhenEmpty;
};
const SiteTag kSiteTags[] = {{"MainOfficeName", LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME, false},
                             {"HospitalAddress", LOCALE_STORE_ID, MAIL_LOCALE_ADDRESS, false},
                             {"Telephone", LOCALE_STORE_ID, MAIL_LOCALE_TELEPHONE, true},
                             {"Fax", LOCALE_STORE_ID, MAIL_LOCALE_FAX, true},
                             {"Website", LOCALE_STORE_ID, MAIL_LOCALE_WEBSITE, true},
                             {"Medical Director", LOCALE_STORE_ID, MAIL_LOCALE_DIRECTOR, false},
                             {"Associate", LOCALE_STORE_ID, MAIL_LOCALE_ASSOCIATE, false},
                             {"Location", LOCALE_STORE_ID, MAIL_LOCALE_LOCATION, false},
                             {"Equipment", MAINTENANCE_SERVER_ID, MAINT_MAIL_PRODUCT_NAME, false}};

}  // namespace

// True means that the tag is a site tag, not that a text was found. Without a text, Telephone, Fax
// and Website print ten blanks and the others keep the value they came with.
bool FillReportSiteTag(HReportDataPair& tag) {
  const auto site =
      std::find_if(std::begin(kSiteTags), std::end(kSiteTags), [&](const SiteTag& s) { return tag.key == s.tag; });
  if (site == std::end(kSiteTags)) return false;
  const std::string text = SiteText(site->objectId, site->mail);
  if (!text.empty()) tag.value = text;
  else if (site->blankWhenEmpty) tag.value = std::string(10, ' ');
  return true;
}

// The table comes from the caller and the part to fill from the tag's key. The combined tags need
// two passes over the same element, as both parts are written to its value.
void HReportDataProvider::FillFindTagOf(const std::vector<HFindGroup>& table, int32_t itemId,
                                        const std::string& qualifier, HReportDataPair& tag) {
  const FindTagKind* find = FindTag(tag.key);
  if (!find) return;
  if (!find->both) return FillFindTag(table, find->part, itemId, qualifier, tag);
  // Name and value in one: the name becomes the element's key.
  FillFindTag(table, FIND_NAME, itemId, qualifier, tag);
  // Copied, because the next call overwrites the value with the finding's text. The key is
  // replaced last, so until then the tag can still be recognised by it.
  const std::string name = tag.value;
  FillFindTag(table, FIND_VALUE, itemId, qualifier, tag);
  tag.key = name;
}

void HReportDataProvider::FillReportTitle(HReportDataPair& tag) {
  if (!m_template) return;
  const std::string name = GetReportTemplateDisplayName(*m_template);
  for (const char* title : kReportTitles) {
    if (name != title) continue;
    // The translated title is also stored in the template when that has none, so asking for the
    // title can change the template. A title already set there is kept and printed instead. A
    // template whose display name is not listed leaves the tag alone.
    if (m_template->GetDiagnosis().empty()) m_template->SetDiagnosis(Translate(title));
    tag.value = m_template->GetDiagnosis();
    return;
  }
}

void HReportDataProvider::FillClinicComments(HReportDataPair& tag) const {
  tag.value = PatientField("Patient Comments");
  tag.caption = GetCaption("Clinic Comments");
}

// Carries the age found at the patient's previous exam forward to today. If that exam gave 140
// days and took place 14 days ago, 154 days are printed. The tag is left untouched when there is
// no earlier exam, no age from it or no valid date.
void HReportDataProvider::FillAgeByLastExam(HReportDataPair& tag) const {
  if (!m_database) return;
  MeasPatientInfo exam;
  m_database->GetPatientData(&exam);
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = manager->GetCurrentArchives(nullptr);
  if (!archives) return;
  HPatientRecord current, last;
  // The current series is loaded only for its date, which the search for an earlier exam starts
  // from.
  const int32_t series = exam.seriesIndex;
  // The patient's ultrasound before this one, and the age it gave then.
  const int32_t earlier = series > 0 && archives->LoadSeries(series, current)
                              ? archives->GetLatestSeriesBefore(exam.patientIndex, current.series->TAG_SeriesDateTime)
                              : 0;
  // LoadSeries supplies the patient and study keys that LoadRecord needs to read the whole record,
  // so their order cannot be swapped.
  const bool loaded = earlier > 0 && archives->LoadSeries(earlier, last) &&
                      archives->LoadRecord(last.series->TAG_PatientIndex, last.series->TAG_StudyIndex, earlier, last);
  // Released before the result is tested, so the return below does not keep the archive held.
  manager->ReleaseArchives(archives);
  if (!loaded) return;
  MeasPatientInfo before;
  CopyFromPatientRecord(before, last);
  const HExamObDating dating = DateExamPregnancy(before);
  HDateTime then;
  MsToDateTime(before.studyDateTime, then);
  // The days are counted to the current date and not to the date of the open exam, so the printed
  // age grows when a report is opened later.
  const HDate today = CurrentDateTime().date;
  if (dating.gaDays < 0 || !then.date.IsValid() || !today.IsValid()) return;
  const int32_t age = dating.gaDays + (today.DayNumber() - then.date.DayNumber());
  if (age < 0) return;
  tag.value = FormatGAOrDate(age, 4);
}

// Each tag goes through a chain in which the first match decides: patient fields, then site texts,
// then the named special tags, and last the cells of a measured row. A tag that nothing recognises
// stays as it came. Some branches move a cursor or use the remembered fetal score, so asking for
// the same tag twice is not the same as asking once.
void HOBReportDataProvider::GetTagData(int32_t itemId, const std::string& qualifier,
                                       std::vector<HReportDataPair>& tags) {
  for (HReportDataPair& tag : tags) {
    const std::string& key = tag.key;
    if (key == "MainOfficeName") {
      FillReportSiteTag(tag);
      continue;
    }
    auto field = m_patientFields.find(key);
    if (field != m_patientFields.end()) {
      std::string fieldKey = field->second;
      // A gynaecological exam keeps its LMP date under a key of its own, so the same tag reads
      // another field there.
      if (key == "LMP" && m_examType == Translate("GYN")) fieldKey = "Patient Gen LMP";
      FillPatientField(tag, fieldKey);
      // An empty name keeps its line's height.
      if ((key == "PatientName" || key == "ID") && tag.value.empty()) tag.value = std::string(20, ' ');
      // Defaults every exam holds print only where they mean something.
      if (key == "PPSA" && tag.value == DefaultPpsaText() && m_examType != Translate("URO")) tag.value.clear();
      if (key == "Gestations" && tag.value == "1" && m_examType != Translate("OB")) tag.value.clear();
      continue;
    }
    const auto sideStudy = std::find_if(std::begin(kSideStudyTags), std::end(kSideStudyTags),
                                        [&](const HSideStudyTag& s) { return key == s.tag; });
    if (FillReportSiteTag(tag)) {
      tag.caption = GetCaption(key);
    } else if (key == "Age by Last Ultz") {
      FillAgeByLastExam(tag);
      tag.caption = GetCaption(key);
    } else if (key == "Clinic Comments") {
      FillClinicComments(tag);
    } else if (key == "ReportTitle") {
      FillReportTitle(tag);
    } else if (key == "Prompts" || key == "Findings" || key == "Comments") {
      const int32_t kind = key == "Prompts" ? 3 : key == "Findings" ? 5 : 4;
      FillDiagnosisText(kind, tag);
      // Prompts and findings get line breaks around them, while comments print as stored.
      if (kind != 4) tag.value = FramedText(tag.value);
      tag.dataRow = kind == 3 ? kReportPromptsId : kind == 5 ? kReportFindingsId : kReportCommentsId;
      tag.dataColumn = REPORT_DATA_COMMENT;
      tag.caption = GetCaption(key);
    } else if (key == "USPicture") {
      FillUSPictureName(tag);
    } else if (key == "FetalGrowth") {
      // The page takes the chart over; past the last one there is none.
      tag.picture = m_curveCursor < m_curves.size() ? m_curves[m_curveCursor++].release() : nullptr;
    } else if (const FindTagKind* find = FindTag(key)) {
      if (find->ob) FillFindObTag(itemId, qualifier, tag);
      else FillFindVasTag(itemId, qualifier, tag);
    } else if (key == "FetusInfo") {
      FillFetusInfo(tag);
    } else if (key == "FetalScoreGroup" || key == "FetalScoreItem" || key == "FetalScoreData" ||
               key == "FetalScoreDescription") {
      FillFetalScoreTag(itemId, tag);
    } else if (key == "Signature") {
      tag.value = std::string(10, ' ');
      tag.caption = GetCaption(key);
    } else if (key == "DateSigned") {
      // This is the moment the tag is filled, not the date of the exam, although the caption is
      // borrowed from the exam date.
      HDateTime now;
      GetCurrentDateTime(now);
      char signedAt[64] = {};
      FormatDateTimeText(now, signedAt, sizeof signedAt, kSignedDateStyle, 0);
      tag.value = signedAt;
      tag.caption = GetCaption("Exam Date");
    } else if (key == "PageNum1" || key == "PageNum2") {
      // A marker such as "@PageNum1@" is put in instead of a number, as the number is not known at
      // this point.
      tag.value = "@" + key + "@";
    } else if (key == "Clinical Indications Data" || key == "Author" || key == "Value/Unit" || key == "GA" ||
               key == "SD" || key == "USPictureTitle" || key == "FetalGrowthTitle") {
      tag.value = GetCaption(key);
    } else if (sideStudy != std::end(kSideStudyTags)) {
      const std::string name = GetItemName(itemId);
      // Without a name the tag is left as it came, so a side word does not stand alone.
      if (name.empty()) continue;
      tag.value = std::string(Translate(sideStudy->side)) + " ";
      if (sideStudy->position) tag.value += std::string(Translate(sideStudy->position)) + " ";
      tag.value += name;
    } else if (key == "StudyName") {
      const std::string name = GetItemName(itemId);
      if (!name.empty()) tag.value = name;
    } else {
      FillMeasurementTag(itemId, qualifier, tag);
    }
  }
}

// Conditions are recognised by their exact text, brackets included, and an unknown one is false.
// The method has no effect on the cursors; it only looks at them, so a layout may ask the same
// condition repeatedly.
bool HOBReportDataProvider::CheckCondition(int32_t itemId, const std::string& condition) {
  const HRptItem* item = FindItem(itemId);
  if (condition == "IsStudy()") return item && item->GetKind() == RPT_KIND_GROUP;
  if (condition == "IsMeasItem()") return dynamic_cast<const HMeasRptItem*>(item) != nullptr;
  if (condition == "IsFindItem()") return IsFindItem(itemId);
  // A fetal value that its formula dates: its age and due date are shown.
  if (condition == "IsGARow()") return item && item->GetKind() == RPT_KIND_FETAL_GA;
  static const struct {
    const char* name;
    int32_t side, position;
  } kQualified[] = {{"HasRightNear()", 2, 3},  {"HasRightNearValue()", 2, 3},  {"HasRightMiddle()", 2, 2},
                    {"HasRightMiddleValue()", 2, 2}, {"HasRightFar()", 2, 1}, {"HasRightFarValue()", 2, 1},
                    {"HasLeftNear()", 1, 3},   {"HasLeftNearValue()", 1, 3},   {"HasLeftMiddle()", 1, 2},
                    {"HasLeftMiddleValue()", 1, 2},  {"HasLeftFar()", 1, 1},  {"HasLeftFarValue()", 1, 1},
                    {"HasRightStudy()", 2, 0}, {"HasRightItem()", 2, 0},       {"HasRightValue()", 2, 0},
                    {"HasLeftStudy()", 1, 0},  {"HasLeftItem()", 1, 0},        {"HasLeftValue()", 1, 0},
                    {"HasNearStudy()", 0, 3},  {"HasNearItem()", 0, 3},        {"HasNearValue()", 0, 3},
                    {"HasMiddleStudy()", 0, 2}, {"HasMiddleItem()", 0, 2},     {"HasMiddleValue()", 0, 2},
                    {"HasFarStudy()", 0, 1},   {"HasFarItem()", 0, 1},         {"HasFarValue()", 0, 1}};
  for (const auto& q : kQualified)
    if (condition == q.name) return HasQualifiedValue(itemId, q.side, q.position);
  // The side and position a definition's values carry: study definitions
  // first, then the item pool (which holds the report studies too).
  static const struct {
    const char* name;
    bool study;
    int32_t side, position;  // 1: the property is 1; 0: it is not; -1: either
  } kShapes[] = {{"IsLeftRightAndNearMidFarStudy()", true, 1, 1}, {"IsLeftRightStudy()", true, 1, 0},
                 {"IsNearMidFarStudy()", true, 0, 1},            {"IsSimpleStudy()", true, 0, 0},
                 {"IsLeftRightAndNearMidFarItem()", false, 1, 1}, {"IsLeftRightItem()", false, 1, 0},
                 {"IsNearMidFarItem()", false, 0, 1},            {"IsSimpleItem()", false, 0, 0}};
  for (const auto& shape : kShapes) {
    if (condition != shape.name) continue;
    // The two EFW-GA items are treated as plain items with neither side nor position, without a
    // definition being asked.
    if (!shape.study && (itemId == 38040 || itemId == 38041)) return shape.side == 0 && shape.position == 0;
    const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
    const HMeasKeyedDef* def = nullptr;
    // For a study condition the study definitions are asked first, and the item definitions are
    // used when there is none.
    if (shape.study) {
      if (const HMeasStudyDefEx* study = defs.FindStudyDef(itemId)) def = study;
    }
    if (!def) def = defs.FindItemDef(itemId);
    // A study of the template's own, with no definition, carries neither.
    if (!def) return shape.study && item && item->GetKind() == RPT_KIND_GROUP && shape.side == 0 && shape.position == 0;
    // On the page, the id has to be a group to count as a study; off the page, a study definition
    // has to exist. Otherwise a single item could answer to a study's condition.
    if (shape.study && !(item ? item->GetKind() == RPT_KIND_GROUP : defs.FindStudyDef(itemId) != nullptr)) return false;
    const bool side = def->GetProperty(MEAS_PROP_LOC) == 1, position = def->GetProperty(MEAS_PROP_DIST) == 1;
    // Both properties must match exactly, so for one definition only one of the four shapes holds.
    // One with a side but no position is IsLeftRightStudy() and not
    // IsLeftRightAndNearMidFarStudy().
    return side == (shape.side == 1) && position == (shape.position == 1);
  }
  static const char* const kFormatTypes[] = {"IsFormatTypeOne()",  "IsFormatTypeTwo()",   "IsFormatTypeThree()",
                                              "IsFormatTypeFour()", "IsFormatTypeFive()",  "IsFormatTypeSix()",
                                              "IsFormatTypeSeven()", "IsFormatTypeEight()"};
  for (int32_t type = 1; type <= 8; ++type)
    if (condition == kFormatTypes[type - 1]) return GetItemFormatType(itemId) == type;
  if (condition == "IsObWithFormularItem()") {
    const int32_t type = GetItemFormatType(itemId);
    return type == 1 || type == 5 || type == 6;
  }
  if (condition == "IsFindObGroup()") return FindFindingGroup(ObFindingTable(), itemId) != nullptr;
  if (condition == "IsFindVasGroup()") return FindFindingGroup(VasFindingTable(), itemId) != nullptr;
  if (condition == "IsLeftRightFindItem()") return IsLeftRightFindItem(itemId);
  if (condition == "HasRightFindItem()") return HasSideFindItem(itemId, 2);
  if (condition == "HasLeftFindItem()") return HasSideFindItem(itemId, 1);
  if (condition == "HasDiagnoseItems()") return m_template && (m_template->ntFlag || m_template->uwFlag || m_template->udFlag);
  static const char* const kPictureRows[] = {"USPicture_OneColPerRow()", "USPicture_TwoColsPerRow()",
                                             "USPicture_ThreeColsPerRow()", "USPicture_FourColsPerRow()"};
  for (int32_t perRow = 1; perRow <= 4; ++perRow)
    if (condition == kPictureRows[perRow - 1])
      return m_template && m_template->imagesPerRow == perRow && m_pictureCursor < m_pictures.size();
  // True only for the form that fits the charts loaded, and only while one is left. With two to a
  // row the one-column condition is false throughout, so a layout can hold both forms and print
  // one.
  if (condition == "FetalGrowth_OneColPerRow()" || condition == "FetalGrowth_TwoColsPerRow()")
    return (condition == "FetalGrowth_TwoColsPerRow()") == (m_curvesPerRow == 2) && m_curveCursor < m_curves.size();
  if (condition == "IsFetalScoreGroup()") return itemId == 8074;
  if (condition == "IsTotalFetalScore()") return itemId == 8052;
  if (condition == "IsDiagnoseItem()") return itemId == 8053 || itemId == 8054 || itemId == 8055;
  if (condition == "IsPrompts()") return itemId == 8053;
  if (condition == "IsComments()") return itemId == 8054;
  if (condition == "IsFindings()") return itemId == 8055;
  if (condition == "IsGrowthCurve()") return itemId == -1001;
  if (condition == "IsUSPicture()") return itemId == -1002;
  // These are the tags of the clinical section. The two conditions below are exact opposites, so a
  // layout shows either the section or its replacement.
  static const std::vector<const char*> kClinical = {
      "Description", "Primary Indications", "Secondary Indications", "CPT4Code", "CPT4Description", "Height",
      "Weight", "BSA", "HR", "BP", "RAP", "BPR", "BPL", "PSA", "PPSA", "LMP", "Clinical GA", "EDD_LMP",
      "CUA/AUA", "EDD_CUA/AUA", "Age by Last Ultz", "Gestations", "Gravida", "Para", "Ectopic", "Aborta"};
  if (condition == "HasClinicalIndicationsData()") return AnyTagHasValue(kClinical);
  if (condition == "HasNoClinicalIndicationsData()") return !AnyTagHasValue(kClinical);
  if (condition == "HasDescription()") return AnyTagHasValue({"Description"});
  if (condition == "HasPrimaryIndications()") return AnyTagHasValue({"Primary Indications"});
  if (condition == "HasSecondaryIndications()") return AnyTagHasValue({"Secondary Indications"});
  if (condition == "HasCPT4CodeCPT4Description()") return AnyTagHasValue({"CPT4Code", "CPT4Description"});
  if (condition == "HasOBInformation()")
    return AnyTagHasValue({"LMP", "Clinical GA", "EDD_LMP", "CUA/AUA", "EDD_CUA/AUA", "Age by Last Ultz",
                           "Gestations", "Gravida", "Para", "Ectopic", "Aborta"});
  if (condition == "HasGeneralInformation()")
    return AnyTagHasValue({"Height", "Weight", "BSA", "HR", "BP", "RAP", "BPR", "BPL", "PSA", "PPSA"});
  if (condition == "HasClinicComments()") return AnyTagHasValue({"Clinic Comments"});
  if (condition == "HasTwoLinesMainOfficeName()" || condition == "HasLessThanTwoLinesMainOfficeName()") {
    const std::string name = SiteText(LOCALE_STORE_ID, MAIL_LOCALE_HOSPITAL_NAME);
    // Any line break in the name counts as two lines, and an empty name counts as fewer than two.
    const bool twoLines = !name.empty() && name.find_first_of("\r\n") != std::string::npos;
    return twoLines == (condition == "HasTwoLinesMainOfficeName()");
  }
  return false;
}

HGeneralReportDataProviderV2::HGeneralReportDataProviderV2(HReportTemplate* reportTemplate,
                                                           std::unique_ptr<HRptPageData> page, HDBInterface* database,
                                                           int32_t fetus, int32_t examKey,
                                                           HReportDataManager* manager, bool currentExam,
                                                           HGrowCurveInfo* growth)
    : HOBReportDataProvider(reportTemplate, std::move(page), database, fetus, examKey),
      m_currentExam(currentExam) {
  // Set before the tree is built, since the growth rows that go into it are read from this object.
  m_growth = growth;
  SetDataManager(manager);
  // The base laid out its own tree while it was being built.
  m_tree.clear();
  BuildItemTree();
}

// Gives each growth row its item and the tables it can choose from. The list keeps the positions
// of the rows, because m_growthIndex is used both as an index here and as the row number in
// m_growth. Without growth information the list stays empty and the tree has no growth nodes.
void HGeneralReportDataProviderV2::LoadGrowthCurveStudies() {
  // A repeated load replaces the rows and starts at the first again.
  m_growthStudies.clear();
  m_growthIndex = 0;
  if (!m_growth) return;
  // Every row keeps its place, one without a growth table too (with no
  // table to offer), so that a row's tags always describe that row.
  for (int32_t row = 0; row < m_growth->GetRowCount(); ++row) {
    ItemAuthor study;
    study.item = m_growth->Row(row)->item;
    if (study.item == kNoGrowthCurveItem) {
      study.authors.emplace_back(kNoGrowthCurveItem, Translate("None"));
    } else {
      for (int32_t author : m_growth->AuthorsOf(study.item)) study.authors.emplace_back(author, GrowthTableName(author));
    }
    m_growthStudies.push_back(std::move(study));
  }
  // One extra entry closes the list. Four rows make five entries, and the format conditions hold
  // while the index plus one is below five, so they are true for rows 0 to 3 and false at the
  // closing entry.
  ItemAuthor none;
  none.item = kNoGrowthCurveItem;
  none.authors.emplace_back(kNoGrowthCurveItem, Translate("None"));
  m_growthStudies.push_back(std::move(none));
}

void HGeneralReportDataProviderV2::BuildItemTree() {
  LoadGrowthCurveStudies();
  AddGeneralNodes();
  AddFindingNodes(m_obFindings);
  AddFetalScoreNode();
  AddFindingNodes(m_otherFindings);
  // One node per entry, the closing one included. All of them share an id, so it is m_growthIndex
  // and not the node that tells which row is meant.
  for (size_t i = 0; i < m_growthStudies.size(); ++i) m_tree.push_back({kGrowthCurveNodeId, {}});
  AddStudyNodes();
}

void HGeneralReportDataProviderV2::GetItemTree(std::vector<ReportItemNode>& tree) {
  // A layout walks the template again for each page it builds anew.
  m_growthIndex = 0;
  HOBReportDataProvider::GetItemTree(tree);
}

// Fills one cell of the row m_growthIndex stands on. The data cell is the one that moves on to the
// next row, so it must be asked for last; an item, author or print tag asked for after it would
// describe the following row.
void HGeneralReportDataProviderV2::FillGrowthCurveTag(HReportDataPair& tag) {
  const std::string& key = tag.key;
  HGrowCurveRow* row = m_growth ? m_growth->Row(m_growthIndex) : nullptr;
  tag.dataRow = m_growthIndex;
  tag.editable = false;
  if (key == "GROWTH_CURVE_ITEM") {
    tag.dataColumn = GROWTH_CELL_ITEM;
    tag.options.clear();
    if (m_growth)
      for (int32_t item : m_growth->ChoosableItems()) tag.options.push_back(m_growth->ItemName(item));
    tag.options.push_back(Translate("None"));
    if (row) tag.value = m_growth->ItemName(row->item);
  } else if (key == "GROWTH_CURVE_AUTHOR") {
    tag.dataColumn = GROWTH_CELL_AUTHOR;
    tag.options.clear();
    tag.value.clear();
    // The index can stand past the last entry once every row has been handed out, so it is checked
    // before the list is read.
    if (m_growthIndex >= 0 && static_cast<size_t>(m_growthIndex) < m_growthStudies.size()) {
      for (const auto& [id, name] : m_growthStudies[static_cast<size_t>(m_growthIndex)].authors) {
        tag.options.push_back(name);
        if (row && id == row->author) tag.value = name;
      }
    }
  } else if (key == "GROWTH_CURVE_PRINT") {
    tag.dataColumn = GROWTH_CELL_PRINT;
    tag.value = row && row->shown ? "TRUE" : "FALSE";
  } else {
    // The chart's record goes to the cell with the answer; the next row's
    // tags describe the next row.
    tag.dataColumn = GROWTH_CELL_DATA;
    auto record = std::make_shared<HGrowCurveData>();
    // The record is attached only if a trend could be filled, so a cell without one has no curve
    // data. The row is advanced in either case, which keeps the following rows in step.
    if (m_growth && m_growth->FillTrend(m_growthIndex, *record)) tag.curveData = std::move(record);
    ++m_growthIndex;
  }
}

namespace {
// Cells the report works out: nothing typed into them is kept.
bool IsShownOnlyCell(int32_t kind) {
  return kind == REPORT_CELL_US_AGE || kind == REPORT_CELL_EDD_LABEL || kind == REPORT_CELL_US_EDD ||
         kind == REPORT_CELL_FETUS;
}
}  // namespace

void HGeneralReportDataProviderV2::GetTagData(int32_t itemId, const std::string& qualifier,
                                              std::vector<HReportDataPair>& tags) {
  // The first tag's key is read below, so an empty list has to leave here. Growth tags are
  // recognised by that first tag alone, and the rest of the list is not filled for them.
  if (tags.empty()) return;
  const std::string& key = tags[0].key;
  if (key == "GROWTH_CURVE_ITEM" || key == "GROWTH_CURVE_AUTHOR" || key == "GROWTH_CURVE_PRINT" ||
      key == "GROWTH_CURVE_DATA") {
    FillGrowthCurveTag(tags[0]);
    return;
  }
  HOBReportDataProvider::GetTagData(itemId, qualifier, tags);
  // Only a cell that names where it is kept can take an edit; a formula
  // choice and the method index are lists, not typing.
  for (HReportDataPair& tag : tags) {
    // Overrides whatever the base decided. An edit needs the running exam, a row and a column to
    // store it in, and a column that is neither a choice from a list nor a value the report works
    // out.
    tag.editable = m_currentExam && tag.dataRow >= 0 && tag.dataColumn >= 0 &&
                   tag.dataColumn != REPORT_CELL_GA_FORMULA && tag.dataColumn != REPORT_CELL_METHOD &&
                   !IsShownOnlyCell(tag.dataColumn);
    // The worksheet offers the tables an age can be read by, and marks no
    // name.
    if (tag.dataColumn == REPORT_CELL_GA_FORMULA && tag.dataRow >= 0) ListGAFormulas(tag.dataRow, tag.options);
    if (tag.dataColumn == REPORT_CELL_ITEM_NAME) tag.marked = false;
  }
}

// Answers what this provider knows better and leaves the rest to the OB provider. The growth
// conditions look at the chosen layout and at whether a row is left, again without moving on.
bool HGeneralReportDataProviderV2::CheckCondition(int32_t itemId, const std::string& condition) {
  static const char* const kFormats[] = {"FetalGrowth_SingleFormat()", "FetalGrowth_DoubleFormat()",
                                         "FetalGrowth_QuadFormat()"};
  for (int32_t layout = 0; layout < 3; ++layout)
    if (condition == kFormats[layout])
      return m_growth && m_growth->GetLayout() == layout &&
             static_cast<size_t>(m_growthIndex) + 1 < m_growthStudies.size();
  if (condition == "HasMultipleFetus()") {
    MeasPatientInfo exam;
    // Without a database the count stays at its initial value, and the test below answers false in
    // that case anyway.
    if (m_database) m_database->GetPatientData(&exam);
    return m_database && exam.gestation > 1;
  }
  static const struct {
    const char* name;
    int32_t application;
  } kHeads[] = {{"IsAbdPatientInfoHead()", 9},  {"IsObPatientInfoHead()", 7},  {"IsGynPatientInfoHead()", 5},
                {"IsCardPatientInfoHead()", 2}, {"IsUroPatientInfoHead()", 6}, {"IsVasPatientInfoHead()", 8},
                {"IsEMPatientInfoHead()", 16}};
  for (const auto& head : kHeads)
    if (condition == head.name) return m_template && m_template->application == head.application;
  // The picture node is the printed report's alone.
  if (condition == "IsUSPicture()") return false;
  return HOBReportDataProvider::CheckCondition(itemId, condition);
}
