#include "zivudid/application/report/HReportDataProvider.h"

#include <algorithm>

#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/report/presets/HReportTemplate.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"

std::string ReportValueText(const HMeasRowData& row) {
  if (row.value.empty()) return "-";
  if (row.dataType == MEAS_TYPE_FLOAT) return FormatFloatString(row.number, GetUnitDecimals(row.unit));
  return row.value;
}

namespace {

std::string DefinitionName(int32_t id) {
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  if (const HBaseMeasItemDefEx* def = defs.FindItemDef(id))
    if (def->GetName() && *def->GetName()) return def->GetName();
  if (const HMeasStudyDefEx* study = defs.FindStudyDef(id))
    if (study->GetName() && *study->GetName()) return study->GetName();
  return {};
}

bool Contains(const std::string& text, const char* a, const char* b) {
  return text.find(a) != std::string::npos || text.find(b) != std::string::npos;
}

// The shown row of an item: its average when there is one, else its last.
const HMeasRowData* ShownRow(const std::vector<HMeasRowData>& rows) {
  const HMeasRowData* shown = nullptr;
  for (const HMeasRowData& r : rows)
    if (!shown || shown->resultNo != MEAS_RESULT_AVG) shown = &r;
  return shown;
}

}  // namespace

std::unique_ptr<HRptPageData> BuildReportPageData(const HReportTemplate* reportTemplate, HDataBase* store) {
  auto page = std::make_unique<HRptPageData>();
  if (!store) return page;
  std::vector<HMeasRowData> rows;
  store->ReadAllRows(rows);
  // Each measured item once, with the qualifier of its first value.
  std::vector<std::pair<int32_t, std::string>> measured;
  for (const HMeasRowData& r : rows)
    if (std::none_of(measured.begin(), measured.end(), [&](const auto& m) { return m.first == r.dataId; }))
      measured.emplace_back(r.dataId, r.qualifier);
  std::vector<bool> placed(measured.size(), false);
  HRptGroupData general;
  general.type = RPT_GROUP_GENERAL;
  const HReportItemDataDef* root = reportTemplate ? reportTemplate->GetReportItemRoot() : nullptr;
  for (int32_t i = 0; root && i < root->GetChildCount(); ++i) {
    const HReportItemDataDef* study = root->GetChild(i);
    if (!study->IsGroup()) continue;
    HRptItemData node;
    node.id = study->GetId();
    node.kind = RPT_ITEM_STUDY;
    node.name = study->GetName();
    for (int32_t j = 0; j < study->GetChildCount(); ++j) {
      const HReportItemDataDef* item = study->GetChild(j);
      for (size_t m = 0; m < measured.size(); ++m)
        if (!placed[m] && measured[m].first == item->GetMeasId()) {
          placed[m] = true;
          // The template's own name of the item, else its definition's.
          std::string name = item->GetName() ? item->GetName() : "";
          if (name.empty()) name = DefinitionName(measured[m].first);
          node.children.push_back({measured[m].first, RPT_ITEM_MEAS, name, measured[m].second, {}});
        }
    }
    if (!node.children.empty()) general.items.push_back(std::move(node));
  }
  for (size_t m = 0; m < measured.size(); ++m)
    if (!placed[m])
      general.items.push_back({measured[m].first, RPT_ITEM_MEAS, DefinitionName(measured[m].first),
                               measured[m].second, {}});
  page->groups.push_back(std::move(general));
  return page;
}

// ----------------------------------------------------------------- base

HReportDataProvider::HReportDataProvider(const HReportTemplate* reportTemplate, std::unique_ptr<HRptPageData> page,
                                         HDBInterface* database, int32_t fetus)
    : m_template(reportTemplate), m_page(std::move(page)), m_database(database), m_fetus(fetus) {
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
      {"HDLCholesterol", "HDL Cholesterol"}, {"ClinicalComment", "Clinic Comments"}, {"Fetus", "Select Fetus"}};
  for (const auto& [tag, source] : kCaptions) m_captions.emplace(tag, *source ? Translate(source) : "");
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
  static const char* const kFixed[][2] = {{"MEAS_ITEM", "Meas Item"}, {"FORMULAR", "Formula"}, {"VALUE", "Value"},
                                          {"1", "1"}, {"2", "2"}, {"3", "3"}, {"METHOD", "Method#03"},
                                          {"GA", "GA"}, {"CALCULATE_GA", "Calculate GA"}, {"SD", "SD"},
                                          {"GROWTH_CURVE_PRINT_LABEL", "print"}};
  for (const auto& [tag, caption] : kFixed) m_fixedCaptions.emplace(tag, caption);
  m_columns = {{"MEAS_ITEM_NAME", 24}, {"MEAS_VALUE_1", 11}, {"MEAS_VALUE_2", 12}, {"MEAS_VALUE_3", 13},
               {"MEAS_AVER_VALUE", 1}, {"MEAS_VALUE_UNIT_TYPE", 16}, {"MEAS_VALUE_FREE_INDEX", 17},
               {"MEAS_VALUE_SELECT_INDEX", 27}, {"GA_FORMULA_ID", 9}, {"GA_VALUE", 4}, {"SD_VALUE", 6},
               {"EDD_VALUE", 8}, {"Avg_GA_Item", 5}};
  ClassifyGroups();
  m_examType = PatientField("Patient ExamType");
}

HReportDataProvider::~HReportDataProvider() = default;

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
  BuildItemTree();
}

void HReportDataProvider::ClassifyGroups() {
  if (!m_page) return;
  for (const HRptGroupData& g : m_page->groups) {
    if (g.type == RPT_GROUP_GENERAL) m_general = &g;
    else if (g.type >= 3 && g.type <= 5) m_studies.push_back(&g);
    else if (g.type == RPT_GROUP_FETAL_SCORE) m_fetalScore = &g;
    else if (g.type == RPT_GROUP_FINDING)
      (!g.items.empty() && g.items.front().kind == RPT_ITEM_FIND ? m_obFindings : m_otherFindings).push_back(&g);
  }
}

namespace {
ReportItemNode GeneralNode(const HRptItemData& item) {
  ReportItemNode node{item.id, {}};
  if (item.kind == RPT_ITEM_STUDY)
    for (const HRptItemData& child : item.children) node.children.push_back(GeneralNode(child));
  return node;
}
}  // namespace

void HReportDataProvider::AddGeneralNodes() {
  if (!m_general) return;
  for (const HRptItemData& item : m_general->items) m_tree.push_back(GeneralNode(item));
}

void HReportDataProvider::AddFindingNodes(const std::vector<const HRptGroupData*>& groups) {
  for (const HRptGroupData* g : groups) {
    ReportItemNode node{g->id, {}};
    for (const HRptItemData& item : g->items)
      if (std::none_of(node.children.begin(), node.children.end(), [&](const auto& c) { return c.id == item.id; }))
        node.children.push_back({item.id, {}});
    m_tree.push_back(std::move(node));
  }
}

void HReportDataProvider::AddFetalScoreNode() {
  if (!m_fetalScore) return;
  ReportItemNode node{m_fetalScore->id, {}};
  for (const HRptItemData& item : m_fetalScore->items) node.children.push_back({item.id, {}});
  m_tree.push_back(std::move(node));
}

void HReportDataProvider::AddStudyNodes() {
  for (const HRptGroupData* g : m_studies) m_tree.push_back({g->id, {}});
}

namespace {
const HRptItemData* FindIn(const std::vector<HRptItemData>& items, int32_t id) {
  for (const HRptItemData& item : items) {
    if (item.id == id) return &item;
    if (const HRptItemData* found = FindIn(item.children, id)) return found;
  }
  return nullptr;
}
}  // namespace

const HRptItemData* HReportDataProvider::FindItem(int32_t id) const {
  if (!m_page) return nullptr;
  for (const HRptGroupData& g : m_page->groups)
    if (const HRptItemData* found = FindIn(g.items, id)) return found;
  return nullptr;
}

std::string HReportDataProvider::GetItemName(int32_t id) const {
  const HRptItemData* item = FindItem(id);
  if (item && !item->name.empty()) return item->name;
  return DefinitionName(id);
}

std::unique_ptr<HMeasQualifier> HReportDataProvider::BuildQualifier(int32_t itemId, const std::string& text,
                                                                    bool* prefix) const {
  auto q = std::make_unique<HMeasQualifier>();
  // The item's own stored slots (its fetus) are where its values are.
  if (const HRptItemData* item = FindItem(itemId)) q->SetText(item->qualifier);
  if (Contains(text, "Right", "right")) q->SetLoc(2);
  else if (Contains(text, "Left", "left")) q->SetLoc(1);
  if (Contains(text, "Far", "far")) q->SetDist(1);
  else if (Contains(text, "Middle", "middle")) q->SetDist(2);
  else if (Contains(text, "Near", "near")) q->SetDist(3);
  if (prefix) *prefix = Contains(text, "Prefix", "prefix");
  return q;
}

std::string HReportDataProvider::GetCaption(const std::string& tag) const {
  auto it = m_captions.find(tag);
  return it == m_captions.end() ? "error!!!" : it->second;
}

std::string HReportDataProvider::PatientField(const std::string& key) const {
  if (!m_database) return {};
  MeasPatientInfo info;
  m_database->GetPatientData(&info);
  auto number = [](int32_t v) { return v < 0 ? std::string() : std::to_string(v); };
  if (key == "Patient Name") {
    std::string name = info.lastName;
    if (!info.firstName.empty()) name += (name.empty() ? "" : ", ") + info.firstName;
    return name;
  }
  if (key == "Patient ID") return info.patientId;
  if (key == "Patient ExamType") return GetExamTypeAbbrev(info.examType);
  if (key == "Patient ExamDate" && info.studyDateTime > 0) {
    HDateTime when;
    MsToDateTime(info.studyDateTime, when);
    return FormatDateTimeString(when);
  }
  if (key == "Patient Operator") return info.operatorName;
  if (key == "Patient Physician") return info.refPhy;
  if (key == "Patient AccessionNumber") return info.accession;
  if (key == "Patient Description") return info.description;
  if (key == "Patient PrimaryIndications") return info.primaryIndications;
  if (key == "Patient SecondaryIndications") return info.secondaryIndications;
  if (key == "Patient CPT4Code") return info.cpt4Code;
  if (key == "Patient CPT4Description") return info.cpt4Description;
  if (key == "Patient Comments") return info.comment;
  if (key == "Patient Gestation") return number(info.gestation);
  if (key == "Patient Gravidity") return info.gravida > 0 ? number(info.gravida) : "";
  if (key == "Patient Parturition") return info.para > 0 ? number(info.para) : "";
  if (key == "Patient Ectopic") return info.ectopic > 0 ? number(info.ectopic) : "";
  if (key == "Patient Abortion") return info.aborta > 0 ? number(info.aborta) : "";
  if (key == "Patient HR") return info.hr > 0 ? number(info.hr) : "";
  return {};
}

bool HReportDataProvider::FillPatientField(HReportDataPair& tag, const std::string& key) const {
  tag.value = PatientField(key);
  tag.caption = GetCaption(tag.key);
  tag.editable = true;
  return true;
}

bool HReportDataProvider::AnyTagHasValue(const std::vector<const char*>& tags) const {
  for (const char* tag : tags) {
    auto it = m_patientFields.find(tag);
    if (it == m_patientFields.end()) continue;
    const std::string value = PatientField(it->second);
    // One gestation is the default of every exam: it counts only on an OB exam, as it prints.
    if (std::string(tag) == "Gestations" && value == "1" && m_examType != Translate("OB")) continue;
    if (!value.empty()) return true;
  }
  return false;
}

bool HReportDataProvider::FillMeasurementTag(int32_t itemId, const std::string& qualifier, HReportDataPair& tag) {
  if (m_fixedCaptions.count(tag.key)) {
    tag.value = GetCaption(tag.key);
    tag.editable = false;
    return true;
  }
  auto column = m_columns.find(tag.key);
  if (column == m_columns.end() || !m_database) return false;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, qualifier, nullptr);
  tag.dataRow = itemId;
  tag.dataColumn = column->second;
  tag.qualifier = q->GetText();
  switch (column->second) {
    case 24: {
      tag.value = GetItemName(itemId);
      if (!q->GetText().empty()) tag.value += " (" + q->GetText() + ")";
      if (tag.value.empty()) tag.value = std::string(Translate("Item")) + " " + std::to_string(itemId);
      return true;
    }
    case 1:
    case 11:
    case 12:
    case 13:
    case 16: {
      tag.value.clear();
      if (!m_database->ReadItemRows(itemId, q.get())) return true;
      const std::vector<HMeasRowData>& rows = m_database->CachedRows();
      const HMeasRowData* row = nullptr;
      if (column->second == 1 || column->second == 16) {
        row = ShownRow(rows);
      } else {
        for (const HMeasRowData& r : rows)
          if (r.resultNo == column->second - 11) row = &r;
      }
      if (!row) return true;
      tag.value = column->second == 16 ? GetUnitName(row->unit) : ReportValueText(*row);
      tag.editable = column->second != 16;
      return true;
    }
    case 4: {
      HDBIntData ga;
      m_database->GetGAData(&ga, itemId, MEAS_RESULT_AVG, q.get());
      tag.value = ga.state == 2 ? std::to_string(ga.value) : "";
      return true;
    }
    case 8: {
      HDBDateData edd;
      m_database->GetEDDData(&edd, itemId, MEAS_RESULT_AVG, q.get());
      tag.value = edd.state == 2 ? FormatDateString(edd.value) : "";
      return true;
    }
    default:
      return false;
  }
}

bool HReportDataProvider::HasQualifiedValue(int32_t itemId, int32_t side, int32_t position) {
  if (!m_database) return false;
  std::unique_ptr<HMeasQualifier> q = BuildQualifier(itemId, "", nullptr);
  if (side > 0) q->SetLoc(side);
  if (position > 0) q->SetDist(position);
  return m_database->HasItemValue(itemId, q.get());
}

// ----------------------------------------------------------------- OB

HOBReportDataProvider::HOBReportDataProvider(const HReportTemplate* reportTemplate,
                                             std::unique_ptr<HRptPageData> page, HDBInterface* database,
                                             int32_t fetus, int32_t examKey)
    : HReportDataProvider(reportTemplate, std::move(page), database, fetus), m_examKey(examKey) {
  BuildItemTree();
}

void HOBReportDataProvider::BuildItemTree() {
  AddGeneralNodes();
  AddFindingNodes(m_obFindings);
  AddFetalScoreNode();
  AddFindingNodes(m_otherFindings);
  AddStudyNodes();
}

void HOBReportDataProvider::GetTagData(int32_t itemId, const std::string& qualifier,
                                       std::vector<HReportDataPair>& tags) {
  for (HReportDataPair& tag : tags) {
    const std::string& key = tag.key;
    auto field = m_patientFields.find(key);
    if (field != m_patientFields.end()) {
      std::string fieldKey = field->second;
      if (key == "LMP" && m_examType == Translate("GYN")) fieldKey = "Patient Gen LMP";
      FillPatientField(tag, fieldKey);
      // An empty name keeps its line's height.
      if ((key == "PatientName" || key == "ID") && tag.value.empty()) tag.value = std::string(20, ' ');
      if (key == "Gestations" && tag.value == "1" && m_examType != Translate("OB")) tag.value.clear();
      continue;
    }
    if (key == "Telephone" || key == "Fax" || key == "Website" || key == "Signature") {
      tag.value = std::string(10, ' ');
      tag.caption = GetCaption(key);
    } else if (key == "PageNum1" || key == "PageNum2") {
      tag.value = "@" + key + "@";
    } else if (key == "Clinical Indications Data" || key == "Author" || key == "Value/Unit" || key == "GA" ||
               key == "SD" || key == "USPictureTitle" || key == "FetalGrowthTitle") {
      tag.value = GetCaption(key);
    } else if (key == "StudyName") {
      const std::string name = GetItemName(itemId);
      if (!name.empty()) tag.value = name;
    } else {
      FillMeasurementTag(itemId, qualifier, tag);
    }
  }
}

bool HOBReportDataProvider::CheckCondition(int32_t itemId, const std::string& condition) {
  const HRptItemData* item = FindItem(itemId);
  if (condition == "IsStudy()") return item && item->kind == RPT_ITEM_STUDY;
  if (condition == "IsMeasItem()") return item && item->kind == RPT_ITEM_MEAS;
  if (condition == "IsFindItem()") return item && item->kind == RPT_ITEM_FIND;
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
  if (condition == "IsFetalScoreGroup()") return itemId == 8074;
  if (condition == "IsTotalFetalScore()") return itemId == 8052;
  if (condition == "IsDiagnoseItem()") return itemId == 8053 || itemId == 8054 || itemId == 8055;
  if (condition == "IsPrompts()") return itemId == 8053;
  if (condition == "IsComments()") return itemId == 8054;
  if (condition == "IsFindings()") return itemId == 8055;
  if (condition == "IsGrowthCurve()") return itemId == -1001;
  if (condition == "IsUSPicture()") return itemId == -1002;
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
  if (condition == "HasLessThanTwoLinesMainOfficeName()") return true;
  return false;
}
