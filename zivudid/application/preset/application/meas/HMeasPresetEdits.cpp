/*
 * Gathers what the panels report by mail and settles it when the preset dialog applies or leaves.
 * The Report functions and UpdateExamResultsOf run on the panel side and send mails, which
 * HandleMail turns into two id sets and a flag. Apply and Discard then read that state to finish
 * or undo the exam's transaction.
 */
#include "zivudid/application/preset/application/meas/HMeasPresetEdits.h"

#include "zivudid/application/preset/application/meas/HMeasLibPresetDlg.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

bool HMeasPresetEdits::HandleMail(int32_t mailId, intptr_t data) {
  // The set belongs to the sender, so its ids are copied here rather than the pointer kept.
  const auto* ids = reinterpret_cast<const std::set<int32_t>*>(data);
  switch (mailId) {
    case MAIL_MEAS_PRESET_TRANSACTION_OPENED: m_transactionOpened = true; return true;
    case MAIL_MEAS_PRESET_IDS_DELETED:
      if (ids) m_deleted.insert(ids->begin(), ids->end());
      return true;
    case MAIL_MEAS_PRESET_IDS_CHANGED:
      if (ids) m_changed.insert(ids->begin(), ids->end());
      return true;
    default: return false;
  }
}

void HMeasPresetEdits::Apply(HDBMeasManage* exam) const {
  if (exam) {
    // m_transactionOpened stays set after the commit, so IsInTransaction is what keeps a second
    // Apply from committing again.
    if (m_transactionOpened && exam->IsInTransaction()) exam->Commit();
    exam->DeleteItemsById(std::vector<int32_t>(m_changed.begin(), m_changed.end()));
  }
  if (m_changed.empty() && m_deleted.empty()) return;
  if (HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get()) presets->SetPresetChangedFlag();
  HMeasParamMng::GetInstance()->RefreshRegistryEntry();
}

void HMeasPresetEdits::Discard(HDBMeasManage* exam) const {
  if (exam && m_transactionOpened && exam->IsInTransaction()) exam->Rollback();
}

namespace {
void SendIds(HObject& sender, int32_t mail, const std::set<int32_t>& ids) {
  sender.SendMail(HMeasLibPresetDlgEx::kObjectId, mail, 0, reinterpret_cast<intptr_t>(&ids));
}
}  // namespace

void ReportChangedMeasIds(HObject& sender, const std::set<int32_t>& ids) {
  SendIds(sender, MAIL_MEAS_PRESET_IDS_CHANGED, ids);
}

void ReportDeletedMeasIds(HObject& sender, const std::set<int32_t>& ids) {
  SendIds(sender, MAIL_MEAS_PRESET_IDS_DELETED, ids);
}

void UpdateExamResultsOf(HObject& sender, const std::vector<int32_t>& ids) {
  HDBMeasManage* exam = MeasExamDatabase();
  if (!exam) return;
  // A transaction that is already running is joined without a mail, so Apply and Discard leave it
  // to whoever opened it.
  if (!exam->IsInTransaction() && exam->BeginTransaction())
    sender.SendMail(HMeasLibPresetDlgEx::kObjectId, MAIL_MEAS_PRESET_TRANSACTION_OPENED, 0, 0);
  exam->RebuildCalcItems(ids);
}
