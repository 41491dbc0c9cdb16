#include "zivudid/framework/widgets/HCommonDlgManager.h"

#include <cstdio>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

constexpr int32_t kApplicationObjectId = 1;
constexpr int32_t kOperationLoggerId = 42;
constexpr int32_t kLoopMailModalValue = 0x400a;
constexpr uint16_t kModalValueQuery = 9;
constexpr int32_t kLoggerMailReport = 0x408a;
// What the operation logger is told about boxes and dialogs.
constexpr uint16_t kReportDialogStart = 22;
constexpr uint16_t kReportDialogEnd = 23;
constexpr uint16_t kReportMessageBoxStart = 26;
constexpr uint16_t kReportMessageBoxEnd = 27;
constexpr uint16_t kReportErrorBoxStart = 28;
constexpr uint16_t kReportErrorBoxEnd = 29;

const char* OrEmpty(const char* s) { return s ? s : ""; }

}  // namespace

intptr_t HHeadlessDlgPresenter::ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) {
  static const char* const kKinds[] = {"warning", "error", "confirm"};
  std::fprintf(stderr, "[%s box] %s: %s\n", kKinds[kind], OrEmpty(caption), OrEmpty(info.GetText()));
  return kind == BOX_CONFIRM ? m_confirmAnswer : DLG_RESULT_OK;
}

HCommonDlgManager::HCommonDlgManager(HObject* parent)
    : HObject(parent, COMMON_DLG_MANAGER_ID), m_presenter(&m_headless) {}

HCommonDlgPresenter* HCommonDlgManager::SetPresenter(HCommonDlgPresenter* presenter) {
  HCommonDlgPresenter* previous = m_presenter == &m_headless ? nullptr : m_presenter;
  m_presenter = presenter ? presenter : &m_headless;
  return previous;
}

intptr_t HCommonDlgManager::RunBox(HCommonDlgPresenter::Kind kind, const char* icon, const char* caption,
                                   const MUFBoxInfo& info, uint16_t startReport, uint16_t endReport) {
  // Like every modal dialog, a box is refused while the application has not
  // yet allowed modal dialogs.
  if (FindObjectById(kApplicationObjectId) && SendMail(kApplicationObjectId, kLoopMailModalValue, kModalValueQuery, 0) == 0)
    return DLG_RESULT_CANCEL;
  SendMail(kOperationLoggerId, kLoggerMailReport, startReport, reinterpret_cast<intptr_t>(&info));
  intptr_t answer = m_presenter->ShowBox(kind, icon, caption, info);
  SendMail(kOperationLoggerId, kLoggerMailReport, endReport, reinterpret_cast<intptr_t>(&info));
  return answer;
}

void HCommonDlgManager::OnMail(HMessage& record) {
  auto* info = reinterpret_cast<MUFBoxInfo*>(record.data);
  switch (record.mailId) {
    case COMMON_DLG_MAIL_WARNING:
      if (info)
        RunBox(HCommonDlgPresenter::BOX_WARNING, "IconWarningDlg", info->GetCaption(), *info, kReportMessageBoxStart,
               kReportMessageBoxEnd);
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
    case COMMON_DLG_MAIL_CONFIRM:
      record.result = info ? RunBox(HCommonDlgPresenter::BOX_CONFIRM, nullptr, info->GetCaption(), *info,
                                    kReportDialogStart, kReportDialogEnd)
                           : DLG_RESULT_CANCEL;
      return;
    default:
      HObject::OnMail(record);
  }
}
