/*
 * Answers reads, writes and presence checks from the combining study's own results instead of the
 * exam's rows. The first row's repetition decides for the whole batch whether only that repetition
 * matches. Without a study, reads and checks give false.
 */
#include "zivudid/component/measure/runtime/HStudyDataStrategy.h"

#include "zivudid/component/measure/runtime/HMeasStudyVariants.h"

namespace {
// A repetition of its own in a key; the last (-2) and none (-8) take any.
bool AsksOneRepetition(int32_t resultNo) { return resultNo != MEAS_RESULT_LAST && resultNo != MEAS_RESULT_NONE; }
}  // namespace

bool HStudyDataStrategy::ReadRows(std::vector<HMeasRowData>& rows) {
  if (rows.empty() || !m_study) return false;
  return m_study->CollectResults(rows, AsksOneRepetition(rows.front().resultNo));
}

bool HStudyDataStrategy::ReadIndexedValues(std::vector<HMeasRowData>& rows) {
  if (rows.empty() || !m_study) return false;
  return m_study->CollectResults(rows, AsksOneRepetition(rows.front().resultNo), true);
}

bool HStudyDataStrategy::WriteRow(const HMeasResultRecord& record, bool) {
  if (m_study) m_study->AcceptResult(record);
  return true;
}

bool HStudyDataStrategy::HasRows(const HMeasDBRowKey& key) {
  if (!m_study) return false;
  HMeasResultRecord record;
  record.dataId = key.dataId;
  return m_study->HasResultFor(record);
}


// The kind is compared first because the static_cast holds only for this class; two strategies on
// the same study object are then equal.
bool HStudyDataStrategy::IsSame(const HDataStrategy& other) const {
  return other.GetKind() == KIND_STUDY && static_cast<const HStudyDataStrategy&>(other).m_study == m_study;
}
