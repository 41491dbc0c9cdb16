#pragma once
// The structured report that goes with an exam to the storage servers that
// ask for one: its identity (kept by the archive when the exam's
// measurements last changed), the exam data it is made of, read where the
// archive is owned, and the Comprehensive SR instance written as a file.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfoProxy.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class HDBInterface;
class HPatientArchives;
struct HMeasRowData;
struct HPatientQueryRecord;

struct HDicomSRIdentity {
  std::string creationDate, creationTime, seriesUid, sopInstanceUid, seriesNumber;
};

struct HDicomSRRequest {
  std::string templateId;
  HDicomSRIdentity identity;
  HDcmSRExamData exam;
};

namespace HDicomStructuredReport {
// Empties the list and gives it the report kinds the system offers (0 to
// 5; kinds 0 and 1 share one root template); always true.
bool GetSRReportKinds(std::vector<int32_t>& kinds);
// Whether an exam of the kind gets a report: the kind is among those asked for.
bool IsSRKind(int32_t examType, const std::vector<int32_t>& reportKinds);
// The root template of the kind's report ("5000" OB and GYN, "5200" CARD,
// "5100" VAS, "5300" ABD, "5400" URO); empty for a kind without one.
std::string GetSRTemplateId(int32_t examType);
// Whether the exam has a report to send: a kind asked for that has a
// template, an exam no longer running (state 3), and the report's identity
// in the exam's series tree.
bool ExamHasSR(const HPatientRecord& record, const HPatientInfoEx& trees, const std::vector<int32_t>& reportKinds);
// The task's text when the exam has measurements but no report could be
// made of them (no templates, or nothing in them the exam has).
constexpr const char* kNotMadeText = "No structured report: no template fits the exam";
// The exam's measured values as the report takes them: per item and
// qualifier the average as the value and up to three repetitions behind it;
// the report's text items as text values. With the exam's database
// interface each value also carries the gestational age derived from it.
std::vector<HDcmSRMeasInfo> MeasuredValues(const std::vector<HMeasRowData>& rows, HDBInterface* ages = nullptr);
// The report's prompt, comments and findings texts (8053 to 8055).
bool IsReportTextId(int32_t dataId);
// What the report of the exam needs, read from its archive; none when the
// exam has no report (its kind has no template, it was never measured).
std::unique_ptr<HDicomSRRequest> Prepare(HPatientArchives& archives, const HPatientQueryRecord& query,
                                         const HPatientRecord& record, const std::vector<int32_t>& types,
                                         const std::vector<std::string>& sopUids);
// The nodes of one report in the transaction data: the patient and study
// nodes above it, the report's series node (level 3, its header) and the
// content node below that (level 4).
struct HDicomSRNodes {
  DcmFrmDataStruct::DcmID patient, study, series, content;
  // The content node and the nodes above it, nearest first.
  std::vector<DcmFrmDataStruct::DcmID> Upwards() const { return {content, series, study, patient}; }
};
// The patient reference a worklist entry gave the exam (the series tree's
// Referenced Patient Sequence with both UIDs), as a sequence of one item on
// the report's node; nothing when the exam has none. A node that refuses
// it is deleted, and the answer is false.
bool AddReferencedPatientSequence(const DcmFrmDataStruct::DcmID& srNode, const HPersistTree& series,
                                  IDcmTransactionData& data);
// The report's nodes below the study node: the header on the series node,
// the content made by the creator on the content node, and the evidence of
// the exam's images beside it. False (error says why) when the identity is
// incomplete, a value is refused or no content came of it; the report's
// nodes are gone then. The instance UID is the report's.
bool BuildSRNode(const HDicomExamContext& context, const HDicomSRRequest& request,
                 const DcmFrmDataStruct::DcmID& studyNode, std::string& instanceUid, HDicomSRNodes& nodes,
                 std::string& error);
// The whole tree of one report: root, patient and study nodes with the
// exam's attributes, and the report's nodes below them. False (error says
// why, the tree is gone) as BuildSRNode.
bool BuildSRTree(const HDicomExamContext& context, const HDicomSRRequest& request, DcmFrmDataStruct::DcmID& root,
                 HDicomSRNodes& nodes, std::string& error);
// The instance a node stands for: its own values, then those of each node
// above it (nearest first) that it does not carry itself. The caller owns it.
DcmDataset* NodeInstance(IDcmTransactionData& data, const std::vector<DcmFrmDataStruct::DcmID>& upwards);
// The report built in the transaction data, written as a file from there
// and taken out again.
bool WriteInstance(const HDicomExamContext& context, const HDicomSRRequest& request, const std::string& path,
                   std::string& error);
}  // namespace HDicomStructuredReport
