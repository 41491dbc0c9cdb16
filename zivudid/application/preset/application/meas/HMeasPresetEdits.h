#pragma once
// What the measurement preset screens changed in the measurement
// definitions, as far as it touches the results the open exam has stored.
// The panels tell the measurement preset dialog by mail; the dialog keeps
// the ids until it closes, so that "Apply" can make the stored results
// follow the new definitions and leaving without it can undo what the
// panels already did to the exam's measurements.
#include <cstdint>
#include <set>
#include <vector>

class HDBMeasManage;
class HObject;

// Mails to the measurement preset dialog, data: a std::set<int32_t>* of
// measurement data ids (none for the transaction notice).
enum : int32_t {
  MAIL_MEAS_PRESET_TRANSACTION_OPENED = 26554,
  MAIL_MEAS_PRESET_IDS_DELETED = 26559,
  MAIL_MEAS_PRESET_IDS_CHANGED = 26560,
};

class HMeasPresetEdits {
 public:
  // True when the mail was one of the three above.
  bool HandleMail(int32_t mailId, intptr_t data);
  const std::set<int32_t>& ChangedIds() const { return m_changed; }
  const std::set<int32_t>& DeletedIds() const { return m_deleted; }
  bool TransactionOpened() const { return m_transactionOpened; }

  // "Apply": the transaction the panels opened is committed, then every
  // changed item's stored rows go (they were computed by the old
  // definition). When any definition changed or went, the results are to
  // be computed afresh as Setup ends, and the custom items' marker is
  // renewed, so that an exam stored under the old items has its rows
  // renumbered when it loads. The ids stay: a later Apply does the same
  // again.
  void Apply(HDBMeasManage* exam) const;
  // Leaving without "Apply": the exam's measurements go back to what they
  // held when the first panel opened the transaction.
  void Discard(HDBMeasManage* exam) const;

 private:
  std::set<int32_t> m_changed;
  std::set<int32_t> m_deleted;
  bool m_transactionOpened = false;
};

// ----- the panels' side (every mail goes to the dialog, synchronously)
void ReportChangedMeasIds(HObject& sender, const std::set<int32_t>& ids);
void ReportDeletedMeasIds(HObject& sender, const std::set<int32_t>& ids);
// The exam's stored results of the items are computed again, inside a
// transaction on the exam's database that the dialog learns of when this
// opens it.
void UpdateExamResultsOf(HObject& sender, const std::vector<int32_t>& ids);
