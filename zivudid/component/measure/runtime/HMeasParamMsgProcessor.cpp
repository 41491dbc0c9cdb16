/*
 * Steps, sets and answers the fetus, side, position and wall that new values are measured under,
 * and opens the automatic results dialog for the two parameter keys. Handle sorts the mails: the
 * fetus has a path of its own, the other three share one driven by kSettings. A change goes first
 * down the run-time tree, then into the shared HMeasParamMng, then out as a published mail, so
 * running measurements hear of it while the old value still stands.
 */
#include "zivudid/component/measure/runtime/HMeasParamMsgProcessor.h"

#include <algorithm>

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HMeasParamMng.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"
#include "zivudid/component/measure/runtime/HMeasMenus.h"
#include "zivudid/component/measure/runtime/HPWParameterDlg.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr uint8_t kNext = 2, kPrevious = 3, kSet = 4, kAsk = 9;
constexpr uint16_t kNoticeValue = 65;

// A setting of the measurement parameters with its range and the mail its
// change goes under.
struct HSettingRow {
  int32_t mail, changed;
  int32_t (HMeasParamMng::*get)() const;
  void (HMeasParamMng::*set)(int32_t);
  bool refreshMarks;
};
// CanHandle and Handle both look mails up here through SettingOf, so a row is enough to make a
// mail known to them. A new row steps up on "next", as only the position is turned round in
// HandleSetting.
const HSettingRow kSettings[] = {
    {MEAS_MAIL_SIDE_PARAM, MEAS_MAIL_SIDE, &HMeasParamMng::GetSide, &HMeasParamMng::SetSide, false},
    {MEAS_MAIL_POSITION_PARAM, MEAS_MAIL_POSITION_CHANGED, &HMeasParamMng::GetLocation, &HMeasParamMng::SetLocation,
     true},
    {MEAS_MAIL_WALL_PARAM, MEAS_MAIL_WALL_CHANGED, &HMeasParamMng::GetWall, &HMeasParamMng::SetWall, true},
};
const HSettingRow* SettingOf(int32_t mail) {
  for (const HSettingRow& r : kSettings)
    if (r.mail == mail) return &r;
  return nullptr;
}

}  // namespace

bool HMeasParamMsgProcessor::CanHandle(int32_t mailId) const {
  return mailId == MEAS_MAIL_PW_PARAMETERS || mailId == MEAS_MAIL_CW_PARAMETERS || mailId == MEAS_MAIL_FETUS_PARAM ||
         SettingOf(mailId) != nullptr;
}

// Wraps at both ends: with a count of 3, a step on from 3 gives 4 and so 1, a step back from 1
// gives 0 and so 3. A fetus still beyond the count after the step, such as 5 stepped back to 4,
// also becomes 1.
int32_t HMeasParamMsgProcessor::StepFetus(int32_t fetus, int32_t count, int32_t delta) {
  if (count < 1) count = 1;
  const int32_t next = fetus + delta;
  if (next > count) return 1;
  if (next < 1) return count;
  return next;
}

int32_t HMeasParamMsgProcessor::ExamFetusCount() {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return 1;
  MeasPatientInfo info;
  database->GetPatientData(info);
  // A stored gestation of 0 counts as one fetus; 15 is the same ceiling HandleFetus puts on the
  // current fetus.
  return std::clamp(info.gestation, 1, 15);
}

intptr_t HMeasParamMsgProcessor::HandleFetus(HMessage& mail) {
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  const uint8_t op = mail.param & 0xFF;
  const int32_t fetus = std::clamp(params->GetFetus(), 1, 15);
  if (op == kAsk) return reinterpret_cast<intptr_t>(HMeasQualifier::ValueName(QUALIFIER_FETUS, fetus));
  if (op != kNext && op != kPrevious) return 0;
  const int32_t next = StepFetus(fetus, ExamFetusCount(), op == kNext ? 1 : -1);
  // The measurement under way ends before the values are someone else's.
  HMessage down(m_manager, 0, MEAS_MAIL_FETUS_CHANGED, 0, next);
  if (m_manager) m_manager->ForwardToTree(down);
  const char* letter = HMeasQualifier::ValueName(QUALIFIER_FETUS, next);
  // Compared before SetFetus, since afterwards the two would agree. With a single fetus a step
  // from 1 leads back to 1: this mail is then left out, but the tree and the subscribers are still
  // told.
  if (next != params->GetFetus() && m_manager)
    m_manager->SendMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_SET_CURRENT_FETUS, 0, next);
  params->SetFetus(next);
  if (m_manager) {
    m_manager->PublishMail(MEAS_MAIL_FETUS_CHANGED, kNoticeValue, reinterpret_cast<intptr_t>(letter));
    m_manager->PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_REFRESH_MARKS, 0, 0);
  }
  return reinterpret_cast<intptr_t>(letter);
}

// The mail must be one that SettingOf knows, because the row is used unchecked; Handle makes sure
// of it.
intptr_t HMeasParamMsgProcessor::HandleSetting(HMessage& mail) {
  const HSettingRow* row = SettingOf(mail.mailId);
  HMeasParamMng* params = HMeasParamMng::GetInstance();
  const uint8_t op = mail.param & 0xFF;
  const int32_t now = (params->*row->get)();
  if (op == kAsk) return now;
  int32_t value = 0;
  if (op == kNext || op == kPrevious) {
    // The position steps from far to near; side and wall the other way.
    const int32_t delta = (op == kNext) == (row->mail == MEAS_MAIL_POSITION_PARAM) ? -1 : 1;
    value = now + delta;
  } else if (op == kSet) {
    value = static_cast<int32_t>(mail.data);
    // Setting the value already held ends here, with nothing forwarded or published.
    if (value == now) return now;
  } else {
    return 0;
  }
  HMessage down(m_manager, 0, row->changed, 0, value);
  if (m_manager) m_manager->ForwardToTree(down);
  (params->*row->set)(value);
  // Read back so that a step publishes what HMeasParamMng really holds. A set publishes the value
  // asked for, yet returns the stored one.
  const int32_t stored = (params->*row->get)();
  if (m_manager) {
    m_manager->PublishMail(row->changed, kNoticeValue, op == kSet ? value : stored);
    if (row->refreshMarks) m_manager->PostMail(MEAS_MANAGER_OBJECT_ID, MEAS_MAIL_REFRESH_MARKS, 0, 0);
  }
  return stored;
}

intptr_t HMeasParamMsgProcessor::Handle(HMessage& mail) {
  if (mail.mailId == MEAS_MAIL_FETUS_PARAM) return HandleFetus(mail);
  if (SettingOf(mail.mailId)) return HandleSetting(mail);
  // Past this check only the PW and CW keys remain. The dialog is modal, so they are answered once
  // it closes.
  if (!CanHandle(mail.mailId)) return 0;
  HPWParameterDlg dialog(HPWParameterDlg::kObjectId, HPWParameterDlg::kX, HPWParameterDlg::kY, 0, 0,
                         MeasCurrentExamMode());
  dialog.DoModal();
  return 0;
}

void HMeasParamMsgProcessor::RegisterFunctionItems() {
  HFuncItemCatalog& catalogue = GetFuncItemCatalog();
  const struct {
    int32_t id, mail;
  } keys[] = {{MEAS_PW_PARAMETERS_ITEM, MEAS_MAIL_PW_PARAMETERS}, {MEAS_CW_PARAMETERS_ITEM, MEAS_MAIL_CW_PARAMETERS}};
  for (const auto& k : keys) {
    HFuncItem item;
    item.Set(k.id, 6, 0, static_cast<int32_t>(MAIL_PUBLISH), k.mail, 0, 0, 0, "Auto Calc Parameter", 0, "", 0);
    catalogue.AddItem(item);
  }
}
