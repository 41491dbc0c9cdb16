
/*
 * Turns box mails into shown boxes and puts the answer in the mail's result. Each mail carries a
 * pointer to a box record; the manager asks the application whether modal dialogs are allowed,
 * picks a presenter, and reports the start and end of the box to the operation logger around the
 * call. Warning and error records are freed here once the box is done, while a confirmation record
 * stays with its sender.
 */
#include "zivudid/framework/widgets/HCommonDlgManager.h"

#include <cstdio>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

constexpr uint16_t kModalValueQuery = 9;
// What the operation logger is told about boxes and dialogs.
constexpr uint16_t kReportDialogStart = 22;
constexpr uint16_t kReportDialogEnd = 23;
constexpr uint16_t kReportMessageBoxStart = 26;
constexpr uint16_t kReportMessageBoxEnd = 27;
constexpr uint16_t kReportErrorBoxStart = 28;
constexpr uint16_t kReportErrorBoxEnd = 29;

// Passing a null pointer to a %s conversion is undefined, so captions and texts go through this
// first.
const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

intptr_t HHeadlessDlgPresenter::ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) {
  // Indexed by Kind, so the order must match BOX_WARNING 0, BOX_ERROR 1 and BOX_CONFIRM 2.
  static const char* const kKinds[] = {"warning", "error", "confirm"};
  std::fprintf(stderr, "[%s box] %s: %s\n", kKinds[kind], OrEmpty(caption), OrEmpty(info.GetText()));
  return kind == BOX_CONFIRM ? m_confirmAnswer : DLG_RESULT_OK;
}

intptr_t HDialogBoxPresenter::ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) {
  const HRect& r = GetMessageBoxRect(info.GetText());
  const int32_t x = r.left, y = r.top, w = r.Width(), h = r.Height();
  HMessageDialog* box;
  if (kind == BOX_CONFIRM) {
    auto* confirm = new HConfirmDlg(nullptr, 8, x, y, w, h, info.GetFirstButtonText(), info.GetSecondButtonText());
    confirm->SetMessage(info.GetText());
    box = confirm;
  } else {
    auto* warning = new HWarningDlg(nullptr, 0, x, y, w, h, icon);
    warning->SetMessage(info.GetText());
    box = warning;
  }
  // Centres by the size the box really has, not the one asked for, so this comes after
  // construction and SetMessage. On a screen 1000 wide, a box of 400 starts at 300.
  box->MoveTo((kScreenWidth - box->GetWidth()) / 2, (kScreenHeight - box->GetHeight()) / 2);
  box->SetTitle(caption);
  // The answer is taken before the box is deleted, since the box lives on the heap only for this
  // call.
  const intptr_t answer = box->DoModal();
  delete box;
  return answer;
}

HCommonDlgManager::HCommonDlgManager(HObject* parent) : HObject(parent, COMMON_DLG_MANAGER_ID) {}

HCommonDlgPresenter* HCommonDlgManager::SetPresenter(HCommonDlgPresenter* presenter) {
  HCommonDlgPresenter* previous = m_presenter;
  m_presenter = presenter;
  return previous;
}

// Chosen afresh for each box: a presenter that was set wins, then dialogs if a system layer
// exists, then the headless one. A system layer that appears later therefore takes effect without
// further calls.
HCommonDlgPresenter* HCommonDlgManager::CurrentPresenter() {
  static HDialogBoxPresenter dialogs;
  if (m_presenter) return m_presenter;
  return GetSystemLayer() ? static_cast<HCommonDlgPresenter*>(&dialogs) : &m_headless;
}

// A refused box returns cancel before any report, so it leaves no trace in the log. Without an
// application object the question is skipped and the box is shown.
intptr_t HCommonDlgManager::RunBox(HCommonDlgPresenter::Kind kind, const char* icon, const char* caption,
                                   const MUFBoxInfo& info, uint16_t startReport, uint16_t endReport) {
  // Like every modal dialog, a box is refused while the application has not
  // yet allowed modal dialogs.
  if (FindObjectById(APPLICATION_OBJECT_ID) && SendMail(APPLICATION_OBJECT_ID, LOOP_MAIL_MODAL_VALUE, kModalValueQuery, 0) == 0)
    return DLG_RESULT_CANCEL;
  // The error box reports its text, the others their record.
  const intptr_t subject = kind == HCommonDlgPresenter::BOX_ERROR ? reinterpret_cast<intptr_t>(info.GetText())
                                                                   : reinterpret_cast<intptr_t>(&info);
  // Fetched once, so the logging decision and the box use the same presenter even if another is
  // set meanwhile.
  HCommonDlgPresenter* presenter = CurrentPresenter();
  // A real dialog logs its own opening and closing by its title.
  const bool dialogLogs = kind == HCommonDlgPresenter::BOX_CONFIRM && presenter != &m_headless && !m_presenter;
  // A confirmation shown by the built-in dialogs skips both reports; a headless one sends 22 and
  // then 23. Warnings send 26 and 27 whichever presenter is used.
  if (!dialogLogs) SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, startReport, subject);
  intptr_t answer = presenter->ShowBox(kind, icon, caption, info);
  // The subject still points into the record here, so the caller may free the record only after
  // RunBox returns.
  if (!dialogLogs) SendMail(OPERATION_LOGGER_ID, UI_MAIL_LOG_INPUT, endReport, subject);
  return answer;
}

// A mail without a record shows nothing: warning and error still answer OK, a confirmation answers
// cancel.
void HCommonDlgManager::OnMail(HMessage& record) {
  auto* info = reinterpret_cast<MUFBoxInfo*>(record.data);
  switch (record.mailId) {
    case COMMON_DLG_MAIL_WARNING:
      if (info)
        RunBox(HCommonDlgPresenter::BOX_WARNING, "IconWarningDlg", info->GetCaption(), *info, kReportMessageBoxStart,
               kReportMessageBoxEnd);
      // The sender gives the record away with the mail and must not touch it afterwards. The
      // result is OK even when the box was refused.
      delete info;
      record.result = DLG_RESULT_OK;
      return;
    case COMMON_DLG_MAIL_ERROR:
      if (info)
        RunBox(HCommonDlgPresenter::BOX_ERROR, "IconErrorDlg", Translate("Error"), *info, kReportErrorBoxStart,
               kReportErrorBoxEnd);
      delete info;
      record.result = DLG_RESULT_OK;
      return;
    // Here the answer matters, so a refusal reaches the sender as cancel. The record is not freed
    // and remains the sender's.
    case COMMON_DLG_MAIL_CONFIRM:
      record.result = info ? RunBox(HCommonDlgPresenter::BOX_CONFIRM, nullptr, info->GetCaption(), *info,
                                    kReportDialogStart, kReportDialogEnd)
                           : DLG_RESULT_CANCEL;
      return;
    default:
      HObject::OnMail(record);
  }
}
