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
// What the report of the exam needs, read from its archive; none when the
// exam has no report (its kind has no template, it was never measured).
std::unique_ptr<HDicomSRRequest> Prepare(HPatientArchives& archives, const HPatientQueryRecord& query,
                                         const HPatientRecord& record, const std::vector<int32_t>& types,
                                         const std::vector<std::string>& sopUids);
// The patient reference a worklist entry gave the exam (the series tree's
// Referenced Patient Sequence with both UIDs), as a sequence of one item on
// the report; nothing when the exam has none.
void AddReferencedPatientSequence(DcmItem& sr, const HPersistTree& series);
// The SR instance; none (error says why) when no content came of it.
DcmDataset* BuildSRNode(const HDicomExamContext& context, const HDicomSRRequest& request, std::string& error);
bool WriteInstance(const HDicomExamContext& context, const HDicomSRRequest& request, const std::string& path,
                   std::string& error);
}  // namespace HDicomStructuredReport
