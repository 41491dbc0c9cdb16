#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HPatientArchives.h"

namespace HDicomStructuredReport {

namespace {
constexpr const char* kComprehensiveSR = "1.2.840.10008.5.1.4.1.1.88.33";
// The exam-info tree's SR identity.
constexpr int64_t kSRGroup = 0x10011000;
// The text items the report keeps among the measured values.
bool IsReportText(int32_t dataId) { return dataId == 8053 || dataId == 8054 || dataId == 8055; }
// The fetuses an exam can hold.
constexpr int32_t kMaxSRFetuses = 15;

// A stored number as a decimal string: at most 16 characters, no
// trailing zeros.
std::string DecimalText(const std::string& stored) {
  char* end = nullptr;
  const double v = std::strtod(stored.c_str(), &end);
  if (end == stored.c_str()) return {};
  for (int digits = 9; digits > 0; --digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    if (std::string(text).size() <= 16) return text;
  }
  return {};
}
// The age the exam's calculator derives from the value as the exam reports
// it, and the table or formula it was derived by.
void AddGestationalAge(HDBInterface& db, const std::string& qualifier, HDcmSRMeasInfo& v) {
  HMeasQualifier q;
  q.SetText(qualifier);
  HDBIntData ga;
  db.GetGAData(&ga, v.m_nItemId, db.GetSelectMode(v.m_nItemId, &q), &q);
  if (ga.state != 2 || ga.value <= 0) return;
  HDBIntData author;
  db.GetGAAuthorData(&author, v.m_nItemId, &q);
  v.m_strGA = std::to_string(ga.value);
  v.m_nGAMethodId = author.state == 2 ? author.value : -1;
  // The user's tables hold values; the built-in ones are formulas.
  const bool userTable = author.value >= kFirstUserObTableId && author.value < kFirstUserObTableId + kUserObTableIds;
  v.m_nGAEquationKind = author.state != 2 ? -1 : userTable ? 0 : 1;
}
}  // namespace

bool IsSRKind(int32_t examType, const std::vector<int32_t>& reportKinds) {
  return std::find(reportKinds.begin(), reportKinds.end(), examType) != reportKinds.end();
}

std::string GetSRTemplateId(int32_t examType) { return HDcmSRCreater::TemplateIdOfExamType(examType); }

bool ExamHasSR(const HPatientRecord& record, const HPatientInfoEx& trees, const std::vector<int32_t>& reportKinds) {
  const int32_t kind = record.series->TAG_ExamType;
  return IsSRKind(kind, reportKinds) && record.series->TAG_ExamStatus != 3 && !GetSRTemplateId(kind).empty() &&
         trees.series.FindNode(kSRGroup, nullptr) != nullptr;
}

void AddReferencedPatientSequence(DcmItem& sr, const HPersistTree& series) {
  HDicomExamAttributes::AddReferenceSequence(sr, 0x0008, 0x1120, series, 0x00081120, false);
}

std::vector<HDcmSRMeasInfo> MeasuredValues(const std::vector<HMeasRowData>& rows, HDBInterface* ages) {
  struct Gathered {
    const HMeasRowData* average = nullptr;
    std::map<int32_t, const HMeasRowData*> repetitions;
  };
  std::map<std::pair<int32_t, std::string>, Gathered> items;
  std::vector<std::pair<int32_t, std::string>> order;
  for (const HMeasRowData& r : rows) {
    if (r.dataItemId != 0 && !IsReportText(r.dataId)) continue;
    const bool text = IsReportText(r.dataId);
    if (!text && r.valid != 2) continue;
    const auto key = std::make_pair(r.dataId, r.qualifier);
    if (!items.count(key)) order.push_back(key);
    Gathered& g = items[key];
    if (r.resultNo == MEAS_RESULT_AVG || (text && !g.average))
      g.average = &r;
    else if (r.resultNo >= 0)
      g.repetitions[r.resultNo] = &r;
  }
  std::vector<HDcmSRMeasInfo> values;
  for (const auto& key : order) {
    const Gathered& g = items[key];
    const HMeasRowData* main = g.average ? g.average : g.repetitions.empty() ? nullptr : g.repetitions.begin()->second;
    if (!main) continue;
    HDcmSRMeasInfo v;
    v.m_nItemId = key.first;
    HMeasQualifier q;
    q.SetText(key.second);
    if (q.HasFetus()) v.m_nFetus = q.GetFetus();
    if (q.HasLoc()) v.m_nLoc = q.GetLoc();
    if (q.HasDist()) v.m_nDist = q.GetDist();
    if (q.HasWall()) v.m_nWall = q.GetWall();
    if (q.HasAngle()) v.m_nAngle = q.GetAngle();
    const bool text = IsReportText(key.first);
    v.m_strValues[0] = text ? main->value : DecimalText(main->value);
    v.m_bValueValid[0] = !v.m_strValues[0].empty();
    v.m_nUnits.fill(main->unit);
    if (text) {
      v.m_nValueCount = 1;
      values.push_back(v);
      continue;
    }
    // More than one repetition: the average of the single values behind it.
    if (g.repetitions.size() > 1) {
      v.m_nValueCount = 2;
      v.m_nDerivation = 2;
      size_t i = 1;
      for (const auto& [number, row] : g.repetitions) {
        if (i > 3) break;
        v.m_strValues[i] = DecimalText(row->value);
        v.m_bValueValid[i] = !v.m_strValues[i].empty();
        ++i;
      }
    } else {
      v.m_nDerivation = 1;
    }
    if (ages) AddGestationalAge(*ages, key.second, v);
    values.push_back(v);
  }
  return values;
}

std::unique_ptr<HDicomSRRequest> Prepare(HPatientArchives& archives, const HPatientQueryRecord& query,
                                         const HPatientRecord& record, const std::vector<int32_t>& types,
                                         const std::vector<std::string>& sopUids) {
  std::vector<int32_t> kinds;
  GetSRReportKinds(kinds);
  HPatientInfoEx trees;
  if (!archives.LoadExamInfo(query, trees) || !ExamHasSR(record, trees, kinds)) return nullptr;
  auto request = std::make_unique<HDicomSRRequest>();
  request->templateId = GetSRTemplateId(record.series->TAG_ExamType);
  HPersistTreeNode* group = trees.series.FindNode(kSRGroup, nullptr);
  const auto text = [&](int64_t tag) {
    const char* t = trees.series.GetString(tag, group, 0);
    return std::string(t ? t : "");
  };
  HDicomSRIdentity& id = request->identity;
  id.creationDate = text(0x00080012);
  id.creationTime = text(0x00080013);
  id.seriesUid = text(0x0020000E);
  id.sopInstanceUid = text(0x00080018);
  id.seriesNumber = text(0x00200011);
  request->exam.record = record;
  MeasPatientInfo info;
  info.patientIndex = record.basic->TAG_PatientIndex;
  info.studyIndex = record.study->TAG_StudyIndex;
  info.seriesIndex = record.series->TAG_SeriesIndex;
  info.examType = record.series->TAG_ExamType;
  info.examMode = record.series->TAG_ExamMode;
  info.species = record.basic->TAG_AnimalSpecies;
  info.studyDateTime = record.study->TAG_StudyDateTime;
  HDBMeasManage history(info, HDBMeasManage::kHistoryTable, nullptr);
  std::vector<HMeasRowData> rows;
  if (archives.GetExamTable() &&
      archives.GetExamTable()->OpenHistoryDatabase(record, history.GetEngine(), HDBMeasManage::kHistoryTable, false))
    history.ReadAllRows(rows);
  HDBInterface ages(&history, -1);
  // The measurement side's records, and the report's own texts beside them.
  std::vector<HDcmSRMeasInfo>& measured = request->exam.measured;
  ages.GetSRMeasInfo(std::clamp(record.series->TAG_Gestation, 1, kMaxSRFetuses), measured);
  measured.erase(std::remove_if(measured.begin(), measured.end(),
                                [](const HDcmSRMeasInfo& v) { return IsReportText(v.m_nItemId); }),
                 measured.end());
  for (HDcmSRMeasInfo& v : MeasuredValues(rows, nullptr))
    if (IsReportText(v.m_nItemId)) measured.push_back(std::move(v));
  for (size_t i = 0; i < types.size(); ++i)
    request->exam.images.push_back({types[i], i < sopUids.size() ? sopUids[i] : ""});
  return request;
}

DcmDataset* BuildSRNode(const HDicomExamContext& c, const HDicomSRRequest& r, std::string& error) {
  const HDicomSRIdentity& id = r.identity;
  if (id.creationDate.empty() || id.creationTime.empty() || id.seriesUid.empty() || id.sopInstanceUid.empty() ||
      id.seriesNumber.empty() || !DcmCodeToolkit::IsUIDText(id.seriesUid) ||
      !DcmCodeToolkit::IsUIDText(id.sopInstanceUid)) {
    error = "Prepare patient dicom data fail";
    return nullptr;
  }
  auto ds = std::make_unique<DcmDataset>();
  HDicomText::SetSpecificCharacterSet(*ds, c.device.Language());
  if (!HDicomExamAttributes::BuildPatient(*ds, c) || !HDicomExamAttributes::BuildStudy(*ds, c)) {
    error = "Prepare patient dicom data fail";
    return nullptr;
  }
  const HPersistTree& tree = c.trees.series;
  if (const std::string birth = HDicomExamAttributes::TreeText(tree, 0x00100032, nullptr); !birth.empty())
    ds->PutString(0x0010, 0x0032, birth.c_str());
  AddReferencedPatientSequence(*ds, tree);
  ds->PutString(0x0008, 0x0016, kComprehensiveSR);
  ds->PutString(0x0008, 0x0018, id.sopInstanceUid.c_str());
  ds->PutString(0x0008, 0x0012, id.creationDate.c_str());
  ds->PutString(0x0008, 0x0013, id.creationTime.c_str());
  ds->PutString(0x0008, 0x0060, "SR");
  ds->PutString(0x0020, 0x000E, id.seriesUid.c_str());
  ds->PutString(0x0020, 0x0011, id.seriesNumber.c_str());
  DcmSequenceOfItems* steps = SRToolkit::AddSequence(ds.get(), 0x0008, 0x1111);
  const std::string& mpps = c.record.series->TAG_MPPSSOPInstanceUID;
  if (DcmCodeToolkit::IsUIDText(mpps)) {
    DcmItem* step = SRToolkit::AddItem(steps);
    step->PutString(0x0008, 0x1150, "1.2.840.10008.3.1.2.3.3");
    step->PutString(0x0008, 0x1155, mpps.c_str());
  }
  ds->PutString(0x0020, 0x0013, "1");
  ds->PutString(0x0040, 0xA491, "PARTIAL");
  ds->PutString(0x0040, 0xA493, "UNVERIFIED");
  ds->PutString(0x0008, 0x0023, id.creationDate.c_str());
  ds->PutString(0x0008, 0x0033, id.creationTime.c_str());
  // An exam scheduled by the worklist names its request.
  if (c.record.series->TAG_IsFromWorklist == 1) {
    DcmItem* request = SRToolkit::AddSequenceItem(ds.get(), 0x0040, 0xA370);
    request->PutString(0x0020, 0x000D, c.studyUid.c_str());
    request->PutString(0x0008, 0x0050, c.record.study->TAG_Accession.c_str());
    request->PutString(0x0040, 0x2016, "");
    request->PutString(0x0040, 0x2017, "");
    request->PutString(0x0040, 0x1001, HDicomExamAttributes::TreeText(tree, 0x00401001, nullptr).c_str());
    request->PutString(0x0032, 0x1060, HDicomExamAttributes::TreeText(tree, 0x00321060, nullptr).c_str());
    HDicomExamAttributes::AddReferenceSequence(*request, 0x0008, 0x1110, c.trees.study, 0x00081110, true);
    HDicomExamAttributes::CopyCodeItem(tree, tree.FindNode(0x00321064, nullptr),
                                       SRToolkit::AddSequence(request, 0x0032, 0x1064));
  }
  SRToolkit::AddSequence(ds.get(), 0x0040, 0xA372);
  if (!HDcmSRCreater().Create(r.exam, r.templateId, ds.get())) {
    error = kNotMadeText;
    return nullptr;
  }
  // The exam's images are the evidence of the procedure; a report that
  // references one of them must list it here.
  DcmItem* series = nullptr;
  for (const HDcmSRExamData::Image& image : r.exam.images) {
    const std::string classUid = HDcmSRAppInfoProxy::ImageClassUid(image.type);
    if (classUid.empty() || !DcmCodeToolkit::IsUIDText(image.sopInstanceUid)) continue;
    if (!series) {
      DcmItem* study = SRToolkit::AddSequenceItem(ds.get(), 0x0040, 0xA375);
      study->PutString(0x0020, 0x000D, c.studyUid.c_str());
      series = SRToolkit::AddSequenceItem(study, 0x0008, 0x1115);
      series->PutString(0x0020, 0x000E, c.seriesUid.c_str());
    }
    DcmItem* instance = SRToolkit::AddItem(SRToolkit::AddSequence(series, 0x0008, 0x1199));
    instance->PutString(0x0008, 0x1150, classUid.c_str());
    instance->PutString(0x0008, 0x1155, image.sopInstanceUid.c_str());
  }
  return ds.release();
}

bool WriteInstance(const HDicomExamContext& c, const HDicomSRRequest& r, const std::string& path, std::string& error) {
  DcmDataset* ds = BuildSRNode(c, r, error);
  if (!ds) return false;
  if (!HDicomExamObjects::WriteFile(ds, path)) {
    error = "File write error";
    return false;
  }
  return true;
}

bool GetSRReportKinds(std::vector<int32_t>& kinds) {
  kinds.assign({0, 1, 2, 3, 4, 5});
  return true;
}

}  // namespace HDicomStructuredReport
