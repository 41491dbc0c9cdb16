#include "zivudid/application/report/HCurExamReport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "zivudid/application/report/HEMReportDataProvider.h"
#include "zivudid/application/report/HIMTReportDataProvider.h"
#include "zivudid/application/report/HReportDataHandler.h"
#include "zivudid/application/report/HReportDataManager.h"
#include "zivudid/application/report/HReportDataProvider.h"
#include "zivudid/application/report/HPatientFieldTextMap.h"
#include "zivudid/application/report/HReportPrintPageCreateProxy.h"
#include "zivudid/application/report/HWorkSheetDlg.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/HLinkedImageFiles.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HObMeasStudyDef.h"
#include "zivudid/component/measure/results/HDBValueFormatter.h"
#include "zivudid/component/measure/results/HRptPageData.h"
#include "zivudid/component/measure/runtime/HReportCalcController.h"
#include "zivudid/component/measure/runtime/HStepController.h"
#include "zivudid/component/measure/HMeasPatientValues.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/patient/HExamState.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientManager.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/component/report/print/HGlyph.h"
#include "zivudid/component/report/print/HPictureGlyph.h"
#include "zivudid/component/report/print/HReportAssemblingVisitor.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/peripheral/file/HFileError.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HPathTool.h"

namespace {

HParagraphGlyph* AddParagraph(HGlyphContainer* parent, int32_t alignment, double before, double after) {
  auto* p = new HParagraphGlyph(parent, alignment, 0, 0, 0, 0, 0);
  p->spaceBefore = before;
  p->spaceAfter = after;
  return p;
}

// The file type of the program's own single-frame image files.
constexpr int32_t kOwnStillFileType = 1;

// Ages are counted in days; the rows the database derives mark them with a
// kind of their own that names no unit.
constexpr int32_t kUnitDays = 21000;
const char* AgeUnitName(int32_t unit) { return GetUnitName(unit == kMeasDaysUnit ? kUnitDays : unit); }

// The report cell a stored value is shown in: its average, or one of its
// first three repetitions; -1 for any other.
int32_t CellKindOfResult(int32_t resultNo) {
  switch (resultNo) {
    case MEAS_RESULT_AVG: return REPORT_CELL_AVERAGE;
    case 0: return REPORT_CELL_FIRST_VALUE;
    case 1: return REPORT_CELL_FIRST_VALUE + 1;
    case 2: return REPORT_CELL_THIRD_VALUE;
    default: return -1;
  }
}

// One line per item and qualifier, with the value its selection names, and
// for an obstetric item the age and due date that value gives.
void ReadMeasuredValues(HDBMeasManage& meas, std::vector<HReportValueRow>& out) {
  std::vector<HMeasRowData> rows;
  meas.ReadAllRows(rows);
  std::vector<std::pair<int32_t, std::string>> seen;
  HDBInterface db(&meas, -1);
  for (const HMeasRowData& first : rows) {
    // The report's own rows (its pictures) are no measured item.
    if (first.dataId < 0) continue;
    const std::pair<int32_t, std::string> key(first.dataId, first.qualifier);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
    seen.push_back(key);
    // The repetition the item's selection names (its largest, smallest or
    // newest, or one chosen), else its average when there is one, else its
    // last value.
    const int32_t selected = meas.GetSelectMode(key.first, key.second);
    const HMeasRowData* shown = nullptr;
    if (selected >= 0 || selected == MEAS_RESULT_LAST)
      for (const HMeasRowData& r : rows)
        if (r.dataId == key.first && r.qualifier == key.second && r.dataItemId == 0 && r.resultNo >= 0 &&
            (selected == MEAS_RESULT_LAST || r.resultNo == selected))
          shown = &r;
    if (!shown)
      for (const HMeasRowData& r : rows)
        if (r.dataId == key.first && r.qualifier == key.second && (!shown || shown->resultNo != MEAS_RESULT_AVG))
          shown = &r;
    std::string label;
    const HBaseMeasItemDefEx* def = HMeasDefManagerEx::Instance().FindItemDef(key.first);
    if (def) label = ShownMeasName(def->GetName());
    if (label.empty()) {
      // Only an id that no definition knows is shown by its number.
      char item[64];
      std::snprintf(item, sizeof item, "%s %d", Translate("Item"), key.first);
      label = item;
    }
    if (!key.second.empty()) label += " (" + key.second + ")";
    // An average of one repetition is typed over in that repetition, which
    // keeps a backup and carries the average with it.
    const HMeasRowData* only = nullptr;
    int32_t repetitions = 0;
    for (const HMeasRowData& r : rows)
      if (r.dataId == key.first && r.qualifier == key.second && r.resultNo >= 0 && r.dataItemId == 0) {
        only = &r;
        ++repetitions;
      }
    const int32_t cellResult = shown->resultNo == MEAS_RESULT_AVG && repetitions == 1 ? only->resultNo : shown->resultNo;
    out.push_back({label, ReportValueText(*shown), GetUnitName(shown->unit), key.first, key.second,
                   CellKindOfResult(cellResult)});
    HMeasQualifier q;
    q.SetText(key.second);
    HDBIntData ga;
    db.GetGAData(&ga, key.first, shown->resultNo, &q);
    if (ga.state != 2) continue;
    out.push_back({label + " " + Translate("GA"), std::to_string(ga.value), AgeUnitName(ga.unit), key.first, key.second, -1});
    HDBDateData edd;
    db.GetEDDData(&edd, key.first, shown->resultNo, &q);
    if (edd.state == 2)
      out.push_back({label + " " + Translate("EDD"), FormatDateString(edd.value), "", key.first, key.second, -1});
  }
}

// A calculation that reads a typed pressure or a patient value stands in
// the current exam's report as the measurement taken now gives it: from its
// step controller's values, then the exam's, so that the cell follows a
// value typed into the report while the measurement runs. Without a
// measurement running, or without a value from its inputs, the stored value
// stands.
void ComputeRowsOfMeasurementTakenNow(std::vector<HReportValueRow>& rows) {
  const HStepController* now = FindMeasurementTakenNow();
  if (!now) return;
  const HMeasDefManagerEx& defs = HMeasDefManagerEx::Instance();
  for (HReportValueRow& row : rows) {
    if (row.cellKind < 0) continue;
    const auto* calc = dynamic_cast<const HCalcItemDefEx*>(defs.FindItemDef(row.dataId));
    if (!calc || !UsesInputValues(calc)) continue;
    HReportValueRecord cell;
    HMeasQualifier q;
    q.SetText(row.qualifier);
    std::vector<int32_t> types;
    q.GetSetSlotTypes(types);
    const int32_t values[] = {q.GetFetus(), q.GetLoc(), q.GetDist(), q.GetWall(), q.GetAngle()};
    for (int32_t type : types)
      if (type >= QUALIFIER_FETUS && type <= QUALIFIER_ANGLE) cell.qualifierSlots.emplace_back(type, values[type]);
    cell.value = std::make_unique<HFloatMeasValue>(0.0f);
    cell.bindingIndex = MEAS_RESULT_LAST;
    ComputeReportValue(now->GetNumber(), cell, row.dataId);
    if (!cell.valid || !cell.value || cell.value->type != MEAS_VALUE_FLOAT) continue;
    float value = 0;
    cell.value->GetFloat(&value);
    row.value = FormatFloatString(value, GetUnitDecimals(calc->GetUnit()));
  }
}

// The first still saved into the exam is the report's cover picture; the
// archive knows the exam's files, wherever and under whatever names they were
// saved.
// The exam's first still, in the given archive (none: the current one).
// The exam's own image files, with their kinds.
void ExamImageFiles(const HPatientRecord& exam, HPatientArchives* archive, std::vector<std::string>& paths,
                    std::vector<int32_t>& types) {
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archive ? archive : manager->GetCurrentArchives(nullptr);
  if (!archives) return;
  archives->GetStudyImageFiles(MakeQueryRecord(exam), paths, &types);
  if (!archive) manager->ReleaseArchives(archives);
}

std::string FirstSavedStill(const HPatientRecord& exam, HPatientArchives* archive) {
  std::vector<std::string> paths;
  std::vector<int32_t> types;
  ExamImageFiles(exam, archive, paths, types);
  HFsObj fs;
  for (size_t i = 0; i < paths.size(); ++i)
    if (types[i] == kOwnStillFileType && fs.IsFileExist(paths[i].c_str())) return paths[i];
  return {};
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The exam's own image files as a report's picture rows name them: the
// series folder and the files' names.
HSeriesImageFiles ExamSeriesFiles(const HPatientRecord& exam, HPatientArchives* archive) {
  HSeriesImageFiles files;
  HPatientArchivesManager* manager = HPatientArchivesManager::Instance();
  HPatientArchives* archives = archive ? archive : manager->GetCurrentArchives(nullptr);
  if (!archives) return files;
  const HPatientQueryRecord key = MakeQueryRecord(exam);
  std::vector<std::string> paths;
  if (archives->GetSeriesFolder(key, files.folder) && archives->GetStudyImageFiles(key, paths, nullptr) > 0)
    for (const std::string& path : paths) files.names.push_back(BaseName(path));
  if (!archive) manager->ReleaseArchives(archives);
  return files;
}

// The pictures chosen under the template, as paths of the exam's own files:
// a row restored from another machine's database, or edited, cannot bring
// a file from elsewhere into the report.
void ReadLinkedPictures(const HPatientRecord& exam, HPatientArchives* archive, HDBMeasManage& store,
                        int32_t seriesKey, const std::string& templateKey, std::vector<std::string>& pictures) {
  pictures.clear();
  HDBSession session(store.GetEngine(), nullptr);
  GetLinkedImageFiles(seriesKey, pictures, ExamSeriesFiles(exam, archive), session, templateKey.c_str(),
                      PatientDataSettings::Instance().patientDataFolder);
}

// --- the values laid out by the report template ---

// Study nodes of the item tree stand apart from the value rows' ids.
constexpr int32_t kStudyNodeBase = 1000000;

// The ids of a page entry's rows, nested groups' rows in their place.
void CollectLeafIds(const HRptItem& entry, std::vector<int32_t>& ids) {
  if (entry.GetKind() != RPT_KIND_GROUP) {
    ids.push_back(entry.GetId());
    return;
  }
  for (const auto& child : static_cast<const HRptGroupData&>(entry).items) CollectLeafIds(*child, ids);
}

// The page's measured rows: its studies (the template's groups that hold a
// value, with the rows the builder found values for, in their order) and
// the rows of no study.
void ReadPageLayout(const HRptPageData& page, std::vector<HReportStudyGroup>& studies, std::vector<int32_t>& loose) {
  for (int32_t g = 0; g < page.GetGroupCount(); ++g) {
    const HRptGroupData* group = page.GetGroup(g);
    if (group->type != RPT_GROUP_MEASURED) continue;
    for (const auto& entry : group->items) {
      if (entry->GetKind() != RPT_KIND_GROUP) {
        loose.push_back(entry->GetId());
        continue;
      }
      HReportStudyGroup study{entry->GetName(), {}};
      CollectLeafIds(*entry, study.itemIds);
      studies.push_back(std::move(study));
    }
  }
}

// The exam's values as report items, laid out by the exam's report page when
// there is one: the page's studies, each with its rows in the page's order,
// then the page's rows of no study. Without a page, the template's studies
// (or, for a template that lists none, every report study of the catalogue).
// Values no row of the page takes (a second qualifier of an item, a finding
// kept as a value) follow in the order they were read, so nothing measured
// is left off.
class HExamValueProvider : public HReportDataProviderInterface {
 public:
  HExamValueProvider(const HCurExamReportData& data, const HRptPageData* page) : m_data(data) {
    std::vector<bool> placed(data.values.size(), false);
    std::vector<HReportStudyGroup> studies;
    std::vector<int32_t> loose;
    if (page) ReadPageLayout(*page, studies, loose);
    // A page that found none of the template's own studies (the user's
    // studies, which the page builder does not resolve) leaves them to the
    // template's item tree.
    if (studies.empty() && !data.templateStudies.empty()) {
      studies = data.templateStudies;
      loose.clear();
    }
    if (!page && studies.empty())
      for (const auto& [id, study] : HMeasDefManagerEx::Instance().RptStudies())
        studies.push_back({study->GetName() ? study->GetName() : "", study->ItemIds()});
    // Every value of the item not placed yet, in the order read; the GA
    // and due-date lines follow their value.
    auto place = [&](int32_t item, std::vector<ReportItemNode>& into) {
      for (size_t i = 0; i < data.values.size(); ++i)
        if (!placed[i] && data.values[i].dataId == item) {
          placed[i] = true;
          into.push_back({static_cast<int32_t>(i) + 1, {}});
        }
    };
    for (const HReportStudyGroup& study : studies) {
      ReportItemNode node;
      for (int32_t item : study.itemIds) place(item, node.children);
      if (node.children.empty()) continue;
      node.id = kStudyNodeBase + static_cast<int32_t>(m_studyNames.size());
      m_studyNames.push_back(study.name);
      m_tree.push_back(std::move(node));
    }
    for (int32_t item : loose) place(item, m_tree);
    for (size_t i = 0; i < data.values.size(); ++i)
      if (!placed[i]) m_tree.push_back({static_cast<int32_t>(i) + 1, {}});
  }

  void GetItemTree(std::vector<ReportItemNode>& tree) override { tree = m_tree; }

  bool CheckCondition(int32_t itemId, const std::string& condition) override {
    if (condition == "IsStudy()") return IsStudy(itemId);
    // An obstetric layout's value rows: every row of a value is one (its age
    // and due date are rows of their own).
    if (condition == "IsMeasItem()") return ValueRow(itemId) != nullptr;
    static const char* const kPictureRows[] = {"USPicture_OneColPerRow()", "USPicture_TwoColsPerRow()",
                                               "USPicture_ThreeColsPerRow()", "USPicture_FourColsPerRow()"};
    for (int32_t perRow = 1; perRow <= 4; ++perRow)
      if (condition == kPictureRows[perRow - 1]) return PicturesPerRow() == perRow && m_pictureCursor < m_data.pictures.size();
    return false;
  }
  // How many of the report's pictures the pages took.
  size_t PicturesGivenOut() const { return m_pictureCursor; }

  // The cells of a value row by the general layouts' tags and by the
  // obstetric layouts' measurement-table tags alike.
  void GetTagData(int32_t itemId, const std::string&, std::vector<HReportDataPair>& tags) override {
    const HReportValueRow* row = ValueRow(itemId);
    for (HReportDataPair& tag : tags) {
      const std::string& key = tag.key;
      if (key == "StudyName" && IsStudy(itemId))
        tag.value = m_studyNames[static_cast<size_t>(itemId - kStudyNodeBase)];
      else if ((key == "ItemName" || key == "MEAS_ITEM_NAME") && row)
        tag.value = row->item;
      else if ((key == "Value" || key == "MEAS_AVER_VALUE") && row)
        tag.value = row->value;
      else if ((key == "Unit" || key == "MEAS_VALUE_UNIT_TYPE") && row)
        tag.value = row->unit;
      else if (key == "ItemCaption")
        tag.value = Translate("Item");
      else if (key == "MEAS_ITEM")
        tag.value = Translate("Meas Item");
      else if (key == "ValueCaption" || key == "VALUE")
        tag.value = Translate("Value");
      else if (key == "UnitCaption")
        tag.value = Translate("Unit");
      else if (key == "PatientName")
        tag.value = m_data.patientName;
      else if (key == "PatientID")
        tag.value = m_data.patientId;
      else if (key == "ExamDate")
        tag.value = m_data.examDate;
      else if (key == "ExamType")
        tag.value = m_data.examType;
      else if (key == "USPicture")
        tag.value = m_pictureCursor < m_data.pictures.size() ? m_data.pictures[m_pictureCursor++] : std::string();
      else
        FillReportSiteTag(tag);
    }
  }

 private:
  bool IsStudy(int32_t id) const {
    return id >= kStudyNodeBase && id - kStudyNodeBase < static_cast<int32_t>(m_studyNames.size());
  }
  // The template's pictures per row; one without a template.
  int32_t PicturesPerRow() const {
    const HReportTemplate* chosen = m_data.reportData ? m_data.reportData->GetTemplate() : nullptr;
    return chosen ? chosen->imagesPerRow : 1;
  }
  const HReportValueRow* ValueRow(int32_t id) const {
    if (id < 1 || id > static_cast<int32_t>(m_data.values.size())) return nullptr;
    return &m_data.values[static_cast<size_t>(id - 1)];
  }

  const HCurExamReportData& m_data;
  std::vector<ReportItemNode> m_tree;
  std::vector<std::string> m_studyNames;
  size_t m_pictureCursor = 0;
};

constexpr int32_t kObExamType = 0;

// Whether an obstetric exam's report holds findings or scores besides its
// values: those print by the template even with no value measured.
bool HasObReportGroups(const HCurExamReportData& data);

// What every report page asks of its exam beside what the exam's provider
// answers: the report's own texts (findings and prompt) as the provider gives
// them, else as the report's data holds them; the exam's patient fields by
// their field keys ("Patient Name", "Host Name", ...); translated fixed texts
// ("Text:<source text>"); the page number marks. The printed page lays out
// no line breaks of its own: those the provider puts around a text for the
// worksheet's rows are dropped.
class HReportTextsProvider : public HReportDataProviderInterface {
 public:
  HReportTextsProvider(HReportDataProviderInterface* inner, const HCurExamReportData& data)
      : m_inner(inner), m_data(data), m_fields(PatientInfoOf(data)) {}
  void GetItemTree(std::vector<ReportItemNode>& tree) override { m_inner->GetItemTree(tree); }
  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override {
    m_inner->GetTagData(itemId, qualifier, tags);
    for (HReportDataPair& tag : tags) {
      if (const std::string* text = Text(tag.key)) tag.value = tag.value.empty() ? *text : Unframed(tag.value);
      // The picked answer of an emergency report prints as a cross before
      // the answer's text.
      if (tag.value.size() == 1 && tag.value[0] == kEMCheckedMark) tag.value = "X ";
      if (tag.key.rfind(kFixedTextTag, 0) == 0) {
        tag.value = Translate(FixedTextSource(tag.key.substr(std::strlen(kFixedTextTag))).c_str());
      } else if (tag.key == "UltrasoundAgeLabel") {
        tag.value = UltrasoundAgeLabel();
      } else if ((tag.key == "PageNum1" || tag.key == "PageNum2") && tag.value.empty()) {
        tag.value = "@" + tag.key + "@";
      } else {
        std::string field;
        if (m_fields.GetText(tag.key, field)) tag.value = field;
      }
    }
  }
  bool CheckCondition(int32_t itemId, const std::string& condition) override {
    if (condition == "HasFindings()" || condition == "HasPrompts()") {
      std::vector<HReportDataPair> tag(1);
      tag[0].key = condition == "HasFindings()" ? "Findings" : "Prompts";
      GetTagData(-1, "", tag);
      return !tag[0].value.empty();
    }
    if (condition == "HasMeasuredValues()") return HasMeasuredValues();
    if (condition == "HasHospitalInformation()") return HasHospitalInformation();
    if (condition == "HasAveragedAge()") {
      std::vector<HReportDataPair> tag(1);
      tag[0].key = "CUA/AUA";
      GetTagData(-1, "", tag);
      return !tag[0].value.empty();
    }
    return m_inner->CheckCondition(itemId, condition);
  }

 private:
  static constexpr const char* kFixedTextTag = "Text:";
  static MeasPatientInfo PatientInfoOf(const HCurExamReportData& data) {
    MeasPatientInfo info;
    CopyFromPatientRecord(info, data.record ? *data.record : HPatientRecord());
    return info;
  }
  // The averaged age's label names the averaging method.
  static std::string UltrasoundAgeLabel() {
    HRptItem summary(ConvertToNewMeasId(38034));
    summary.SetName(Translate("Ultrasound Age"));
    std::string label;
    FormatItemLabelWithGAMethod(summary, label);
    return label;
  }
  // Parentheses in a tag are its cut marker, so a fixed text writes its own
  // as braces.
  static std::string FixedTextSource(std::string text) {
    for (char& c : text) c = c == '{' ? '(' : c == '}' ? ')' : c;
    return text;
  }
  // The IMT and emergency reports lay their own items out: their templates
  // are not lists of values.
  bool HasMeasuredValues() const {
    const HReportTemplate* chosen = m_data.reportData ? m_data.reportData->GetTemplate() : nullptr;
    const bool ownItems = chosen && (chosen->IsImtTemplate() || chosen->IsEmergencyTemplate());
    return !m_data.values.empty() || ownItems || HasObReportGroups(m_data);
  }
  // The sheet's hospital lines print once Setup names the hospital, its
  // address or its telephone.
  static bool HasHospitalInformation() {
    for (const char* key : {"MainOfficeName", "HospitalAddress", "Telephone"}) {
      HReportDataPair tag;
      tag.key = key;
      if (FillReportSiteTag(tag) && tag.value.find_first_not_of(" \r\n") != std::string::npos) return true;
    }
    return false;
  }
  const std::string* Text(const std::string& key) const {
    if (key == "Findings") return &m_data.findings;
    if (key == "Prompts") return &m_data.prompt;
    return nullptr;
  }
  static std::string Unframed(const std::string& text) {
    const size_t first = text.find_first_not_of("\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of("\r\n") - first + 1);
  }
  HReportDataProviderInterface* m_inner;
  const HCurExamReportData& m_data;
  const PatientFieldTextMap m_fields;
};

// The report as the exam type's template lays it out through the print pages:
// its title, page numbers, patient block, values and texts; false (and
// nothing added) when the template gives no document. The page data, when
// given, holds the report's values (the IMT report reads its own). How many
// of the report's pictures the template laid out goes to `pictures`.
bool AddTemplatePages(HGlyphDocument* doc, const HCurExamReportData& data, std::unique_ptr<HRptPageData> page,
                      size_t& pictures) {
  pictures = 0;
  std::string path = data.templatePath.empty() ? ExamReportTemplatePath(data.examTypeCode) : data.templatePath;
  std::unique_ptr<HOBReportDataProvider> ob;
  std::unique_ptr<HExamValueProvider> standIn;
  HReportDataProviderInterface* provider = nullptr;
  // The IMT report is laid out from the manager's template made anew from
  // the exam's thickness values as they are now.
  if (data.reportData) data.reportData->RenewIMTTemplate();
  const HReportTemplate* chosen = data.reportData ? data.reportData->GetTemplate() : nullptr;
  if (chosen && chosen->IsImtTemplate() && data.reportData->GetDataSource() && data.record) {
    HReportDataManager& manager = *data.reportData;
    ob = std::make_unique<HIMTReportDataProvider>(manager.GetTemplate(), manager.GetDataSource(), data.pictures,
                                                  *data.record);
    ob->SetDataManager(&manager);
    provider = ob.get();
    // A stored IMT template that names no layout takes the shipped one.
    if (data.templatePath.empty()) path = path.substr(0, path.rfind('\\') + 1) + "IMT.xml";
  } else if (chosen && chosen->IsEmergencyTemplate() && data.reportData->GetDataSource()) {
    HReportDataManager& manager = *data.reportData;
    if (!page) page = MakeReportPageData(data);
    ob = std::make_unique<HEMReportDataProvider>(manager.GetTemplate(), std::move(page), manager.GetDataSource(),
                                                 manager.GetCurrentFetus(), data.pictures, manager.GetSeriesIndex());
    ob->SetDataManager(&manager);
    provider = ob.get();
    if (data.templatePath.empty()) path = path.substr(0, path.rfind('\\') + 1) + "EM.xml";
  } else if (IsObstetricReport(data) && data.reportData && data.reportData->GetDataSource()) {
    HReportDataManager& manager = *data.reportData;
    if (!page) page = MakeReportPageData(data);
    ob = std::make_unique<HOBReportDataProvider>(manager.GetTemplate(), std::move(page), manager.GetDataSource(),
                                                 manager.GetCurrentFetus(), manager.GetSeriesIndex(), data.pictures);
    ob->SetDataManager(&manager);
    ob->LoadGrowthCurves();
    ob->AddGrowthCurveNode();
    provider = ob.get();
  } else {
    // Every other template's values are laid out by the exam's report page.
    if (!page) page = MakeReportPageData(data);
    standIn = std::make_unique<HExamValueProvider>(data, page.get());
    provider = standIn.get();
  }
  HReportTextsProvider texts(provider, data);
  HReportPrintPageCreateProxy pages(&texts, path);
  pages.BuildDocument();
  HGlyphDocument* built = pages.GetDocument();
  if (!built) return false;
  HReportAssemblingVisitor::Assemble(*built, *doc);
  pictures = ob ? ob->PicturesGivenOut() : standIn->PicturesGivenOut();
  return true;
}

// Whether an obstetric exam's report holds findings or scores besides its
// values: those print by the template even with no value measured.
bool HasObReportGroups(const HCurExamReportData& data) {
  if (!IsObstetricReport(data) || !data.reportData || !data.reportData->GetDataSource()) return false;
  HReportDataManager& manager = *data.reportData;
  const std::unique_ptr<HRptPageData> page =
      BuildReportPageData(manager.GetTemplate(), manager.GetDataSource(), manager.GetDataStore(),
                          manager.GetCurrentFetus(), manager.GetExamKeys());
  for (int32_t i = 0; i < page->GetGroupCount(); ++i)
    if (page->GetGroup(i)->type == RPT_GROUP_FINDING || page->GetGroup(i)->type == RPT_GROUP_FETAL_SCORE) return true;
  return false;
}

}  // namespace

namespace {
constexpr const char* kTemplateFolder = "C:\\Corbanite\\app\\exe\\Template\\";
}  // namespace

std::string ExamReportTemplatePath(int32_t examType) {
  const char* name = examType == 0 ? "OB_Dog.xml" : examType == 2 ? "Cardiac.xml" : examType == 3 ? "Vascular.xml"
                                                                                                  : "General.xml";
  return std::string(kTemplateFolder) + name;
}

bool ReadTemplateLayout(const HReportTemplate& chosen, std::string& path, std::vector<HReportStudyGroup>& studies) {
  const std::string file = SafeTemplateFileName(chosen.userPath);
  if (file.empty()) return false;
  path = kTemplateFolder + file;
  studies.clear();
  if (const HReportItemDataDef* root = chosen.GetReportItemRoot())
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
      const HReportItemDataDef* study = root->GetChild(i);
      if (!study->IsContainer()) continue;
      HReportStudyGroup group{study->GetName(), {}};
      for (int32_t j = 0; j < study->GetChildCount(); ++j) group.itemIds.push_back(study->GetChild(j)->GetMeasDefId());
      studies.push_back(std::move(group));
    }
  return true;
}

bool ReadExamModeReportTemplate(int32_t examMode, std::string& path, std::vector<HReportStudyGroup>& studies,
                                std::unique_ptr<HReportTemplate>* chosenOut) {
  if (examMode < 0) return false;
  HReportDataManager manager(nullptr, 0, 0, 0);
  if (!manager.SelectTemplateForExamMode(examMode) || !ReadTemplateLayout(*manager.GetTemplate(), path, studies))
    return false;
  if (chosenOut) *chosenOut = std::make_unique<HImpReportTemplate>(*manager.GetTemplate());
  return true;
}

namespace {

// The exam's record and report data: the running exam's live store, or an
// earlier exam's rows copied from its archive (archive given); laid out by
// the given template, else by the one the exam mode names.
HCurExamReportData ReadExamReport(const HPatientRecord& record, HDBMeasManage* running, HPatientArchives* archive,
                                  HPatientArchives* pictureArchive, const HReportTemplate* given = nullptr) {
  HCurExamReportData data;
  data.patientId = record.basic->TAG_PatientID;
  std::string name = record.basic->TAG_PatientsLastName;
  if (!record.basic->TAG_PatientsFirstName.empty())
    name += (name.empty() ? "" : ", ") + record.basic->TAG_PatientsFirstName;
  data.patientName = name;
  if (record.study->TAG_StudyDateTime > 0) {
    HDateTime when;
    MsToDateTime(record.study->TAG_StudyDateTime, when);
    data.examDate = FormatDateTimeString(when);
  }
  data.examType = GetExamTypeAbbrev(record.series->TAG_ExamType);
  data.examTypeCode = record.series->TAG_ExamType;
  data.examMode = record.series->TAG_ExamMode;
  const int32_t patient = record.basic->TAG_PatientIndex, study = record.study->TAG_StudyIndex,
                series = record.series->TAG_SeriesIndex;
  auto manager = std::make_shared<HReportDataManager>(archive, patient, study, series);
  // The report's data choose the exam mode's template; without one the
  // exam takes the general header.
  if (given)
    manager->SetTemplate(std::make_unique<HImpReportTemplate>(*given));
  else
    manager->SelectTemplateForExamMode(data.examMode);
  const HReportTemplate* chosen = manager->GetTemplate();
  if (chosen) ReadTemplateLayout(*chosen, data.templatePath, data.templateStudies);
  if (archive) {
    // An earlier exam's report works on a copy that only the report's OK
    // writes back.
    if (manager->OpenHistoryExam(series)) {
      ReadMeasuredValues(*manager->GetHistoryStore(), data.values);
      data.reportData = std::move(manager);
    }
  } else if (running) {
    ReadMeasuredValues(*running, data.values);
    ComputeRowsOfMeasurementTakenNow(data.values);
    // Every exam's report reads and writes inside the report's own
    // transaction, which only the report's OK keeps.
    manager->OpenCurrentExam(running);
    data.reportData = std::move(manager);
  }
  data.patientKey = patient;
  data.studyKey = study;
  data.seriesKey = series;
  data.record = std::make_shared<HPatientRecord>(record);
  LoadReportPictures(record, pictureArchive, data);
  return data;
}

}  // namespace

int32_t GetReportPictures(const HPatientRecord& exam, HPatientArchives* archive, HDBMeasManage* store,
                          int32_t seriesKey, const std::string& key, std::vector<std::string>& pictures) {
  std::vector<std::string> chosen;
  if (!ReadChosenPictures(store, seriesKey, key, chosen)) return 0;
  std::vector<std::string> linked;
  ReadLinkedPictures(exam, archive, *store, seriesKey, key, linked);
  pictures.insert(pictures.end(), linked.begin(), linked.end());
  return static_cast<int32_t>(linked.size());
}

void LoadReportPictures(const HPatientRecord& exam, HPatientArchives* archive, HCurExamReportData& data) {
  data.pictures.clear();
  const HReportTemplate* chosen = data.reportData ? data.reportData->GetTemplate() : nullptr;
  // The rows chosen under the template, even when none of their files is
  // left; while none were ever chosen, the first still saved into the exam.
  std::vector<std::string> rows;
  if (data.reportData && ReadChosenPictures(data.reportData->GetDataStore(), data.seriesKey,
                                            chosen ? chosen->id : std::string(), rows)) {
    GetReportPictures(exam, archive, data.reportData->GetDataStore(), data.seriesKey,
                      chosen ? chosen->id : std::string(), data.pictures);
    return;
  }
  const std::string still = FirstSavedStill(exam, archive);
  if (!still.empty()) data.pictures.push_back(still);
}

void RereadReportValues(HCurExamReportData& data) {
  HDBMeasManage* store = data.reportData ? data.reportData->GetDataStore() : nullptr;
  if (!store) return;
  data.values.clear();
  ReadMeasuredValues(*store, data.values);
  if (store == MeasExamDatabase() && !data.reportData->GetHistoryStore()) ComputeRowsOfMeasurementTakenNow(data.values);
}

HCurExamReportData ReadCurrentExamReport(HPatientManager& patients) {
  HPatientRecord record;
  patients.GetCurrentRecord(record);
  return ReadExamReport(record, patients.GetMeasDatabase(), nullptr, nullptr);
}

namespace {
bool ReadStoredExam(HPatientArchives& archive, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
                    const HReportTemplate* given, HCurExamReportData& out) {
  HPatientRecord record;
  if (patientKey <= 0 || studyKey <= 0 || seriesKey <= 0 || !archive.LoadRecord(patientKey, studyKey, seriesKey, record) ||
      record.series->TAG_SeriesIndex != seriesKey || record.basic->TAG_PatientIndex != patientKey)
    return false;
  out = ReadExamReport(record, nullptr, &archive, &archive, given);
  return out.reportData != nullptr;
}
}  // namespace

bool ReadStoredExamReport(HPatientArchives& archive, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
                          HCurExamReportData& out) {
  return ReadStoredExam(archive, patientKey, studyKey, seriesKey, nullptr, out);
}

namespace {
// The report of an exam (the running one from the patient manager, another
// from its archive), laid out by the given template or the exam mode's.
bool ReadExamReportFor(const HPatientRecord& record, HPatientArchives* archive, const HReportTemplate* given,
                       HCurExamReportData& data) {
  HPatientManager* patients = HPatientManager::Instance();
  HPatientRecord current;
  if (patients) patients->GetCurrentRecord(current);
  const std::string& series = record.series->TAG_SeriesID;
  if (patients && !series.empty() && series == current.series->TAG_SeriesID)
    data = ReadExamReport(current, patients->GetMeasDatabase(), nullptr, nullptr, given);
  else if (!archive || !ReadStoredExam(*archive, record.basic->TAG_PatientIndex, record.study->TAG_StudyIndex,
                                        record.series->TAG_SeriesIndex, given, data))
    return false;
  // The texts the report keeps for this template, as its dialog shows them.
  if (data.reportData) {
    const std::unique_ptr<HReportDataHandler> texts = data.reportData->CreateGeneralHandler();
    texts->GetData(REPORT_ITEM_FINDINGS, REPORT_DATA_COMMENT, 0, data.findings);
    texts->GetData(REPORT_ITEM_PROMPT, REPORT_DATA_COMMENT, 0, data.prompt);
  }
  return true;
}

constexpr size_t kMaxRtfPath = 255;

// A template's display name as one plain component of a file name.
std::string TemplateNamePart(const HReportTemplate& t) {
  std::string name = GetReportTemplateDisplayName(t);
  HPathTool::ReplaceInvalidChars(name.data(), '_');
  return name;
}

bool IsNameTaken(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return EqualsNoCase(n.c_str(), name.c_str()) == 0; });
}

// Whether a template has something of its own to report for the exam:
// pictures chosen under it, or a value of an item it lists (a template that
// lists none lists every item). Every page also carries the values no study
// of it lists, so that alone would give every template a report.
bool HasReportContent(const HCurExamReportData& data) {
  if (!data.reportData || !data.reportData->GetTemplate()) return false;
  std::vector<std::string> chosen;
  if (ReadChosenPictures(data.reportData->GetDataStore(), data.seriesKey, data.reportData->GetTemplate()->id, chosen))
    return true;
  if (data.templateStudies.empty()) return !data.values.empty();
  for (const HReportStudyGroup& study : data.templateStudies)
    for (int32_t item : study.itemIds)
      for (const HReportValueRow& v : data.values)
        if (v.dataId == item) return true;
  return false;
}
bool HasImtPictures(const HCurExamReportData& data, HPatientArchives* archive) {
  std::vector<std::string> found;
  return data.reportData && data.record &&
         GetReportPictures(*data.record, archive, data.reportData->GetDataStore(), data.seriesKey, kImtTemplateName,
                           found) > 0;
}
}  // namespace

bool HasImtReportData(HDBInterface* database) {
  if (!database) return false;
  HDBStrData comments;
  database->GetStoredText(REPORT_ITEM_COMMENTS, &comments, kImtTemplateName);
  if (comments.IsValid()) return true;
  std::vector<HStudyItem<HIMTReportMeasItem>> rows;
  FillIMTReportTemplate(*database, rows);
  return !rows.empty();
}

bool IsImtTemplateOrCurrent(const HReportTemplate* reportTemplate) {
  if (reportTemplate) return reportTemplate->IsImtTemplate();
  HObject asker;
  const std::unique_ptr<HReportTemplate> current(
      reinterpret_cast<HReportTemplate*>(asker.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_EXAM_MODE, 0, 0)));
  return current && current->IsImtTemplate();
}

namespace {
// The path's folder and file name, and its missing folders made; false
// when it has no folder or the folder cannot be made.
bool PrepareRtfFolder(const char* path, std::string* folder, std::string* name) {
  std::string where, file;
  if (!path || std::strlen(path) > kMaxRtfPath || !SplitPath(path, &where, &file) || where.empty()) return false;
  if (folder) *folder = where;
  if (name) *name = file;
  return FolderExists(where.c_str()) || CreateFolderPath(where.c_str());
}
}  // namespace

bool ExportReportRtf(const char* path, std::string* folder, std::string* name, const HCurExamReportData& data,
                     std::unique_ptr<HRptPageData> page) {
  if (!PrepareRtfFolder(path, folder, name)) return false;
  const std::unique_ptr<HGlyphDocument> document = BuildExamReportDocument(data, std::move(page));
  return WriteReportDocumentRtf(document.get(), path) == FILE_ERR_NONE;
}

bool ExportCurrentReportRtf(const HCurExamReportData& data, const char* path) {
  if (!data.reportData || !data.reportData->GetTemplate() || !path || !*path) return false;
  std::unique_ptr<HRptPageData> page = MakeReportPageData(data);
  if (!page) return false;
  return ExportReportRtf(path, nullptr, nullptr, data, std::move(page));
}

int32_t HIMTReportRtfExporter::Export(const char* path) {
  if (!PrepareRtfFolder(path, nullptr, nullptr)) {
    SetLastRtfExportResult(FILE_ERR_GENERAL);
    return FILE_ERR_GENERAL;
  }
  // The report's template is the IMT one made anew from the exam's values.
  const HReportTemplate* chosen = m_data.reportData ? m_data.reportData->GetTemplate() : nullptr;
  std::unique_ptr<HGlyphDocument> document;
  if (chosen && chosen->IsImtTemplate() && m_data.reportData->GetDataSource() && m_data.record)
    document = BuildExamReportDocument(m_data);
  return WriteReportDocumentRtf(document.get(), path);
}

bool WriteReportRtf(const HPatientRecord& record, HPatientArchives* archive, const char* path, int32_t fetus,
                         std::vector<std::string>* written) {
  const std::string full = path ? path : "";
  if (full.empty() || full.size() > kMaxRtfPath) return false;
  // The files go into the path's own folder, whatever its folders' names
  // hold: the base is the file name up to its first ".rtf" (else ".RTF").
  const size_t slash = full.rfind('\\');
  const std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash);
  const std::string name = full.substr(slash == std::string::npos ? 0 : slash + 1);
  size_t cut = name.find(".rtf");
  if (cut == std::string::npos) cut = name.find(".RTF");
  if (cut == std::string::npos || cut == 0 || folder.empty()) return false;
  const std::string base = folder + "\\" + name.substr(0, cut);
  HFsObj fs;
  if (fs.IsFileExist(full.c_str()) && !fs.DeleteFile(full.c_str())) return false;
  if (!FolderExists(folder.c_str()) && !CreateFolderPath(folder.c_str())) return false;

  HReportTemplateList templates;
  HObject sender;
  sender.SendMail(REPORT_TEMPLATE_STORE_ID, RPT_TEMPLATE_MAIL_COPY_WORKING, 0, reinterpret_cast<intptr_t>(&templates));
  // The exam's own report is written even with nothing on it: it carries
  // the patient and the exam.
  const std::string own = ExamReportTemplateId(record.series->TAG_ExamMode);
  bool result = false;
  std::vector<std::string> names;
  for (const HReportTemplate* t : templates) {
    // No emergency report is written: their answers are picked on a
    // worksheet this program lacks.
    if (t->IsEmergencyTemplate()) continue;
    HCurExamReportData data;
    if (!ReadExamReportFor(record, archive, t, data)) {
      result = false;
      break;
    }
    if (data.reportData) data.reportData->SetCurrentFetus(fetus);
    // The IMT report lists no items of its own: it is written for an exam
    // with pictures chosen for it, thickness values or its comments.
    const bool imt = IsImtTemplateOrCurrent(t);
    if (imt ? !HasImtPictures(data, archive) && !HasImtReportData(data.reportData ? data.reportData->GetDataSource() : nullptr)
            : (t->id != own && !HasReportContent(data)))
      continue;
    // Two names that become one file name take the next free number.
    const std::string stem = base + "_" + TemplateNamePart(*t);
    std::string file = stem + ".RTF";
    for (int32_t n = 2; IsNameTaken(names, file); ++n) file = stem + "_" + std::to_string(n) + ".RTF";
    // A name too long for the file layer is refused, not cut.
    if (file.size() > kMaxRtfPath) {
      result = false;
      break;
    }
    result = imt ? HIMTReportRtfExporter(data).Export(file.c_str()) == FILE_ERR_NONE
                 : ExportReportRtf(file.c_str(), nullptr, nullptr, data, nullptr);
    if (!result) break;
    names.push_back(file);
    if (written) written->push_back(file);
  }
  DeleteReportTemplates(templates);
  return result;
}

bool ReadChosenPictures(HDBMeasManage* store, int32_t seriesKey, const std::string& templateKey,
                        std::vector<std::string>& pictures) {
  pictures.clear();
  if (!store || !store->GetEngine()) return false;
  HDBSession session(store->GetEngine(), nullptr);
  return HMeasTableAccess(&session).ReadPictureRows(seriesKey, templateKey, pictures) && !pictures.empty();
}

bool IsObstetricReport(const HCurExamReportData& data) {
  const HReportTemplate* chosen = data.reportData ? data.reportData->GetTemplate() : nullptr;
  return data.examTypeCode == kObExamType || (chosen && chosen->oaFlag);
}

std::unique_ptr<HRptPageData> MakeReportPageData(const HCurExamReportData& data) {
  if (!data.reportData || !data.reportData->GetDataSource()) return nullptr;
  HReportDataManager& manager = *data.reportData;
  const HReportTemplate* chosen = manager.GetTemplate();
  // A general template that lists no studies reports the catalogue's.
  const bool ownLayout =
      IsObstetricReport(data) || (chosen && (chosen->IsImtTemplate() || chosen->IsEmergencyTemplate()));
  std::unique_ptr<HReportTemplate> catalogue;
  if (!ownLayout && data.templateStudies.empty()) catalogue = WithEveryReportStudy(chosen);
  const HReportTemplate* used = catalogue ? catalogue.get() : chosen;
  // Without a template the page still lists what the exam measured.
  if (!used)
    return BuildReportPageData(nullptr, manager.GetDataSource(), manager.GetDataStore(), manager.GetCurrentFetus(),
                               manager.GetExamKeys());
  return ReportPageDataBuilder(used, manager.GetDataSource(), manager.GetDataStore(), manager.GetCurrentFetus(),
                               manager.GetExamKeys())
      .Build();
}

std::unique_ptr<HGlyphDocument> BuildExamReportDocument(const HCurExamReportData& data) {
  return BuildExamReportDocument(data, nullptr);
}

std::unique_ptr<HGlyphDocument> BuildExamReportDocument(const HCurExamReportData& data,
                                                        std::unique_ptr<HRptPageData> page) {
  auto doc = std::make_unique<HGlyphDocument>();
  size_t laidOut = 0;
  AddTemplatePages(doc.get(), data, std::move(page), laidOut);

  // The pictures the template did not lay out, one to a row; nominal size
  // until each is loaded for drawing.
  for (size_t i = laidOut; i < data.pictures.size(); ++i)
    NewReportPictureGlyph(AddParagraph(doc.get(), GLYPH_ALIGN_CENTRE, 4, 1), data.pictures[i], 60);
  return doc;
}
