/*
 * Makes an exam's DICOM structured report: gathers what it needs into a request, then turns that
 * into transaction nodes or a file. Prepare comes first, reading the stored report identity and
 * the measurements from the archives, or returns null when there is no report to make. BuildSRNode
 * adds the report below an existing study node, BuildSRTree makes a whole tree around it, and
 * WriteInstance merges such a tree into one data set, writes it and deletes the tree.
 * MeasuredValues separately turns measurement rows into report values.
 */
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"

#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HGACalculator.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HSRMeasDataCollector.h"

namespace HDicomStructuredReport {

using DcmFrmDataStruct::DcmID;

namespace {
constexpr const char* kComprehensiveSR = "1.2.840.10008.5.1.4.1.1.88.33";
// The exam-info tree's SR identity.
constexpr int64_t kSRGroup = 0x10011000;

// A stored number as a decimal string: at most 16 characters, no
// trailing zeros.
std::string DecimalText(const std::string& stored) {
  // Text after the number is ignored, and text that starts with no number gives an empty string:
  // "12.3400" becomes 12.34, and 3.14159265358 becomes 3.14159265. Nine digits need at most 16
  // characters, as in -1.23456789e-100.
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
  // The value keeps its age fields as they were unless an age above zero was derived.
  if (ga.state != 2 || ga.value <= 0) return;
  HDBIntData author;
  db.GetGAAuthorData(&author, v.m_nItemId, &q);
  v.m_strGA = std::to_string(ga.value);
  v.m_nGAMethodId = author.state == 2 ? author.value : -1;
  // The user's tables hold values; the built-in ones are formulas.
  const bool userTable = author.value >= kFirstUserObTableId && author.value < kFirstUserObTableId + kUserObTableIds;
  // -1 stands for an unknown author, 0 for a user table and 1 for a built-in one. The state is
  // tested first, so an author value read without state 2 has no effect.
  v.m_nGAEquationKind = author.state != 2 ? -1 : userTable ? 0 : 1;
}
}  // namespace

// These ids carry text, so their values skip the number conversion and the item and validity
// filters in MeasuredValues.
bool IsReportTextId(int32_t dataId) { return dataId == 8053 || dataId == 8054 || dataId == 8055; }

bool IsSRKind(int32_t examType, const std::vector<int32_t>& reportKinds) {
  return std::find(reportKinds.begin(), reportKinds.end(), examType) != reportKinds.end();
}

std::string GetSRTemplateId(int32_t examType) { return HDcmSRCreater::TemplateIdOfExamType(examType); }

// The record must have its series. The last test matters to Prepare, which reads the report's
// identity below that tree node without testing for null again.
bool ExamHasSR(const HPatientRecord& record, const HPatientInfoEx& trees, const std::vector<int32_t>& reportKinds) {
  const int32_t kind = record.series->TAG_ExamType;
  return IsSRKind(kind, reportKinds) && record.series->TAG_ExamStatus != 3 && !GetSRTemplateId(kind).empty() &&
         trees.series.FindNode(kSRGroup, nullptr) != nullptr;
}

bool AddReferencedPatientSequence(const DcmID& sr, const HPersistTree& series, IDcmTransactionData& data) {
  DcmItem made;
  HDicomExamAttributes::AddReferenceSequence(made, 0x0008, 0x1120, series, 0x00081120, false);
  if (SRToolkit::PutOnNode(data, sr, made)) return true;
  data.DeleteNode(sr);
  return false;
}

// Rows are grouped by id and qualifier, and each group gives at most one value. The separate order
// list keeps the groups as they first appear, where the map alone would sort them by id. Without
// an age source no gestational age is added.
std::vector<HDcmSRMeasInfo> MeasuredValues(const std::vector<HMeasRowData>& rows, HDBInterface* ages) {
  struct Gathered {
    const HMeasRowData* average = nullptr;
    std::map<int32_t, const HMeasRowData*> repetitions;
  };
  std::map<std::pair<int32_t, std::string>, Gathered> items;
  std::vector<std::pair<int32_t, std::string>> order;
  for (const HMeasRowData& r : rows) {
    // Rows with a non-zero item id are left out, except report texts; numbers must also have the
    // valid state 2, which texts need not.
    if (r.dataItemId != 0 && !IsReportTextId(r.dataId)) continue;
    const bool text = IsReportTextId(r.dataId);
    if (!text && r.valid != 2) continue;
    const auto key = std::make_pair(r.dataId, r.qualifier);
    if (!items.count(key)) order.push_back(key);
    Gathered& g = items[key];
    // A text takes the average's place with its first row, whatever its result number, and a later
    // average row replaces it. For numbers, a later row with the same result number replaces the
    // earlier one.
    if (r.resultNo == MEAS_RESULT_AVG || (text && !g.average))
      g.average = &r;
    else if (r.resultNo >= 0)
      g.repetitions[r.resultNo] = &r;
  }
  std::vector<HDcmSRMeasInfo> values;
  for (const auto& key : order) {
    const Gathered& g = items[key];
    // Without an average the repetition with the lowest number stands in, as the map is sorted. A
    // group with neither, from negative result numbers other than the average's, is dropped.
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
    const bool text = IsReportTextId(key.first);
    v.m_strValues[0] = text ? main->value : DecimalText(main->value);
    // A stored value that is no number keeps its entry but is marked invalid.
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
      // Slot 0 holds the main value and at most three repetitions follow, lowest number first: of
      // repetitions 0, 1, 2 and 4, slots 1 to 3 get 0, 1 and 2, and 4 is left out. An unreadable
      // one still uses its slot, marked invalid.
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

// Null means there is no report to send, whether the trees failed to load or the exam does not
// qualify; the caller cannot tell which.
std::unique_ptr<HDicomSRRequest> Prepare(HPatientArchives& archives, const HPatientQueryRecord& query,
                                         const HPatientRecord& record, const std::vector<int32_t>& types,
                                         const std::vector<std::string>& sopUids) {
  std::vector<int32_t> kinds;
  GetSRReportKinds(kinds);
  HPatientInfoEx trees;
  if (!archives.LoadRecordTrees(query, trees) || !ExamHasSR(record, trees, kinds)) return nullptr;
  auto request = std::make_unique<HDicomSRRequest>();
  request->templateId = GetSRTemplateId(record.series->TAG_ExamType);
  HPersistTreeNode* group = trees.series.FindNode(kSRGroup, nullptr);
  const auto text = [&](int64_t tag) {
    const char* t = trees.series.GetString(tag, group, 0);
    return std::string(t ? t : "");
  };
  // The identity is read from the exam, not made here, so preparing the same exam again gives the
  // same UIDs while its tree is unchanged. A missing entry becomes an empty text, which
  // BuildSRNode refuses.
  HDicomSRIdentity& id = request->identity;
  id.creationDate = text(0x00080012);
  id.creationTime = text(0x00080013);
  id.seriesUid = text(0x0020000E);
  id.sopInstanceUid = text(0x00080018);
  id.seriesNumber = text(0x00200011);
  request->exam.record = record;
  HSRMeasDataCollector collector;
  collector.Collect(archives, record, request->exam.measured);
  // A type without a UID at its index keeps its entry with an empty one: three types and two UIDs
  // still give three images.
  for (size_t i = 0; i < types.size(); ++i)
    request->exam.images.push_back({types[i], i < sopUids.size() ? sopUids[i] : ""});
  return request;
}

namespace {
constexpr const char* kPrepareFailed = "Prepare patient dicom data fail";

// The text values of the header, in the order they go on the node.
bool SetTexts(IDcmTransactionData& data, const DcmID& node,
              std::initializer_list<std::pair<uint32_t, std::string>> values) {
  for (const auto& [tag, text] : values)
    if (!data.SetString(node, tag, text.c_str())) return false;
  return true;
}

// A sequence made through the transaction data; its items are filled
// before it goes onto the node.
struct NodeSequence {
  NodeSequence(IDcmTransactionData& data, uint32_t tag) : data(data), sequence(data.CreateComplexData(tag)) {}
  ~NodeSequence() { delete sequence; }
  bool PutOn(const DcmID& node) {
    DcmFrmDataStruct::ComplexData* given = sequence;
    // Given up before SetData is called, so the destructor does not delete a sequence already
    // handed to the transaction data, even when SetData returns false. A sequence that was never
    // created, or a second PutOn, gives false.
    sequence = nullptr;
    return given && data.SetData(node, given);
  }
  IDcmTransactionData& data;
  DcmFrmDataStruct::ComplexData* sequence;
};

// The exam's images the report can reference, as the evidence of the
// procedure: study, series and one instance entry per image.
bool AddEvidence(IDcmTransactionData& data, const DcmID& node, const HDicomExamContext& c, const HDcmSRExamData& exam) {
  NodeSequence evidence(data, 0x0040A375);
  if (!evidence.sequence) return false;
  DcmFrmDataStruct::ComplexData* instances = nullptr;
  for (const HDcmSRExamData::Image& image : exam.images) {
    const std::string classUid = HDcmSRAppInfoProxy::ImageClassUid(image.type);
    if (classUid.empty() || !DcmCodeToolkit::IsUIDText(image.sopInstanceUid)) continue;
    // The study and series items are made with the first usable image and shared by the rest: four
    // usable images give one study, one series and four instances.
    if (!instances) {
      DcmFrmDataStruct::Item* study = evidence.sequence->AddItem();
      study->AddString(0x0020000D, c.studyUid.c_str());
      DcmFrmDataStruct::Item* series = study->AddComplex(0x00081115)->AddItem();
      series->AddString(0x0020000E, c.seriesUid.c_str());
      instances = series->AddComplex(0x00081199);
    }
    DcmFrmDataStruct::Item* instance = instances->AddItem();
    instance->AddString(0x00081150, classUid.c_str());
    instance->AddString(0x00081155, image.sopInstanceUid.c_str());
  }
  // No image to reference: no evidence, as before the report had any.
  return !instances || evidence.PutOn(node);
}

// The request a worklist entry scheduled, made on a protocol item (its
// code and reference steps are the image objects' own) and moved onto the
// node. An exam the worklist did not schedule names none: an empty
// sequence would be an empty conditional attribute, which readers refuse.
bool AddRequest(IDcmTransactionData& data, const DcmID& node, const HDicomExamContext& c) {
  DcmItem made;
  if (c.record.series->TAG_IsFromWorklist == 1) {
    const HPersistTree& tree = c.trees.series;
    DcmItem* request = SRToolkit::AddSequenceItem(&made, 0x0040, 0xA370);
    request->PutString(0x0020, 0x000D, c.studyUid.c_str());
    request->PutString(0x0008, 0x0050, c.record.study->TAG_Accession.c_str());
    // The order numbers are written empty rather than left out, since readers expect the
    // attributes to be present even without a value.
    request->PutString(0x0040, 0x2016, "");
    request->PutString(0x0040, 0x2017, "");
    request->PutString(0x0040, 0x1001, HDicomExamAttributes::TreeText(tree, 0x00401001, nullptr).c_str());
    request->PutString(0x0032, 0x1060, HDicomExamAttributes::TreeText(tree, 0x00321060, nullptr).c_str());
    HDicomExamAttributes::AddReferenceSequence(*request, 0x0008, 0x1110, c.trees.study, 0x00081110, true);
    HDicomExamAttributes::CopyCodeItem(tree, tree.FindNode(0x00321064, nullptr),
                                       SRToolkit::AddSequence(request, 0x0032, 0x1064));
  }
  return SRToolkit::PutOnNode(data, node, made);
}

// The header of the report's series node, in the order of its steps.
bool WriteHeader(IDcmTransactionData& data, const DcmID& sr, const HDicomExamContext& c, const HDicomSRIdentity& id) {
  // The steps stop at the first failure and leave the node half filled; BuildSRNode then deletes
  // it.
  const HPersistTree& tree = c.trees.series;
  if (!SetTexts(data, sr,
                {{0x00080016, kComprehensiveSR},
                 {0x00080018, id.sopInstanceUid},
                 {0x00080012, id.creationDate},
                 {0x00080013, id.creationTime},
                 {0x00080005, HDicomText::CharacterSetOfLanguage(c.device.Language())}}))
    return false;
  if (const std::string birth = HDicomExamAttributes::TreeText(tree, 0x00100032, nullptr);
      !birth.empty() && !data.SetString(sr, 0x00100032, birth.c_str()))
    return false;
  if (!AddReferencedPatientSequence(sr, tree, data)) return false;
  if (!SetTexts(data, sr,
                {{0x00080090, c.record.study->TAG_RefPhy},
                 {0x00080060, "SR"},
                 {0x0020000E, id.seriesUid},
                 {0x00200011, id.seriesNumber}}))
    return false;
  NodeSequence steps(data, 0x00081111);
  if (!steps.sequence) return false;
  const std::string& mpps = c.record.series->TAG_MPPSSOPInstanceUID;
  // The sequence goes on the node in either case; it gets an item only when the exam has a
  // well-formed performed step UID.
  if (DcmCodeToolkit::IsUIDText(mpps)) {
    DcmFrmDataStruct::Item* step = steps.sequence->AddItem();
    step->AddString(0x00081150, "1.2.840.10008.3.1.2.3.3");
    step->AddString(0x00081155, mpps.c_str());
  }
  if (!steps.PutOn(sr)) return false;
  if (!SetTexts(data, sr,
                {{0x00200013, "1"},
                 {0x0040A491, "PARTIAL"},
                 {0x0040A493, "UNVERIFIED"},
                 {0x00080023, id.creationDate},
                 {0x00080033, id.creationTime}}))
    return false;
  if (!AddRequest(data, sr, c)) return false;
  // Put on without items, as the attribute has to be present even when no procedure code is given.
  NodeSequence performed(data, 0x0040A372);
  return performed.PutOn(sr);
}
}  // namespace

// The study node belongs to the caller and stays whatever happens. The UID and the series and
// content ids are cleared first and set only at the end, so they are empty after a failure.
bool BuildSRNode(const HDicomExamContext& c, const HDicomSRRequest& r, const DcmID& studyNode, std::string& instanceUid,
                 HDicomSRNodes& nodes, std::string& error) {
  instanceUid.clear();
  nodes.series.Clear();
  nodes.content.Clear();
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  if (!data) {
    error = "DICOM service not started";
    return false;
  }
  const HDicomSRIdentity& id = r.identity;
  if (id.creationDate.empty() || id.creationTime.empty() || id.seriesUid.empty() || id.sopInstanceUid.empty() ||
      id.seriesNumber.empty() || !DcmCodeToolkit::IsUIDText(id.seriesUid) ||
      !DcmCodeToolkit::IsUIDText(id.sopInstanceUid)) {
    error = kPrepareFailed;
    return false;
  }
  DcmID sr;
  data->CreateNode(sr, 3, studyNode);
  if (sr.IsEmpty()) {
    error = kPrepareFailed;
    return false;
  }
  if (!WriteHeader(*data, sr, c, id)) {
    data->DeleteNode(sr);
    error = kPrepareFailed;
    return false;
  }
  DcmID content;
  data->CreateNode(content, 4, sr);
  // The content node hangs below the series node, so each failure from here on undoes its work by
  // deleting the series node alone.
  if (!HDicomAppToolkit::GetInstance().CreateStructuredReport(r.exam, r.templateId, content)) {
    data->DeleteNode(sr);
    error = kNotMadeText;
    return false;
  }
  if (!AddEvidence(*data, content, c, r.exam)) {
    data->DeleteNode(sr);
    error = kPrepareFailed;
    return false;
  }
  instanceUid = id.sopInstanceUid;
  nodes.series = sr;
  nodes.content = content;
  return true;
}

// On success the caller owns the tree and must delete it through root, as WriteInstance does; on
// failure root and nodes come back empty. The levels run 0 root, 1 patient, 2 study, 3 series, 4
// content.
bool BuildSRTree(const HDicomExamContext& c, const HDicomSRRequest& r, DcmID& root, HDicomSRNodes& nodes,
                 std::string& error) {
  nodes = {};
  root.Clear();
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  if (!data) {
    error = "DICOM service not started";
    return false;
  }
  DcmDataset patient, study;
  if (!HDicomExamAttributes::BuildPatientAttributes(patient, c) || !HDicomExamAttributes::BuildStudyAttributes(study, c)) {
    error = kPrepareFailed;
    return false;
  }
  data->CreateNode(root, 0, DcmID());
  data->CreateNode(nodes.patient, 1, root);
  data->CreateNode(nodes.study, 2, nodes.patient);
  std::string uid;
  const bool made = !nodes.study.IsEmpty() && SRToolkit::PutOnNode(*data, nodes.patient, patient) &&
                    SRToolkit::PutOnNode(*data, nodes.study, study);
  if (!made) error = kPrepareFailed;
  if (made && BuildSRNode(c, r, nodes.study, uid, nodes, error)) return true;
  nodes = {};
  data->DeleteNode(root);
  root.Clear();
  return false;
}

// The order of the ids decides: a node adds only what earlier nodes have not set, so the lowest
// level must come first. An id without a node is passed over. The data set is new and belongs to
// the caller.
DcmDataset* NodeInstance(IDcmTransactionData& data, const std::vector<DcmID>& upwards) {
  auto* instance = new DcmDataset();
  DcmAppDataTransfer transfer;
  for (const DcmID& id : upwards)
    if (DcmFrmDataStruct::Item* item = data.GetNodeReference(id)) transfer.AddMissing(*instance, item->GetDataset());
  return instance;
}

bool WriteInstance(const HDicomExamContext& c, const HDicomSRRequest& r, const std::string& path, std::string& error) {
  DcmID root;
  HDicomSRNodes nodes;
  if (!BuildSRTree(c, r, root, nodes, error)) return false;
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  // Only this call knows the tree's ids, so its nodes' data sets are read
  // outside the interface's lock until the tree is deleted.
  DcmDataset* instance = data ? NodeInstance(*data, nodes.Upwards()) : nullptr;
  // The label is chosen once the report's texts and the exam's are together.
  if (instance) HDicomText::ItemTextsToPeer(*instance, c.device.Language());
  const bool written = instance && HDicomExamObjects::WriteFile(instance, path);
  // The tree served only to make the data set, so it goes whether or not the file was written.
  if (data) data->DeleteNode(root);
  if (!written) error = "File write error";
  return written;
}

bool GetSRReportKinds(std::vector<int32_t>& kinds) {
  // The list is fixed and replaces what the caller had; both Prepare and the default settings
  // refresh take it from here.
  kinds.assign({0, 1, 2, 3, 4, 5});
  return true;
}

}  // namespace HDicomStructuredReport
