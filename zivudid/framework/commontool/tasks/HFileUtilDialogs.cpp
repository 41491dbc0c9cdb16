/*
 * Puts the questions of file operations to an installed hook and turns their progress counts into
 * mails to the progress bar. Both inquiries go through FileConfirm, which reads the process-wide
 * hook. The first nonzero count applies for the bar, later ones step it, and the destructor
 * releases it.
 */
#include "zivudid/framework/commontool/tasks/HFileUtilDialogs.h"

#include <atomic>

#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/peripheral/file/HFileText.h"

namespace {

std::atomic<HFileConfirmHook> g_confirm{nullptr};

constexpr const char* kReplaceText = "File existed,replace it or not?";
constexpr const char* kProtectedText = "File or directory include read-only, hide or system attribute, Continue?";

}  // namespace

HFileConfirmHook SetFileConfirmHook(HFileConfirmHook hook) { return g_confirm.exchange(hook); }

bool FileConfirm(const char* text) {
  // Loaded once, so the null test and the call use the same pointer even if another thread swaps
  // the hook.
  HFileConfirmHook hook = g_confirm.load();
  if (!hook) return false;
  return hook(FileTranslate(text), FileTranslate("Confirm"), FileTranslate("OK"), FileTranslate("Cancel"));
}

int32_t HFileInquireDlgShow::AskReplace(const char*) { return FileConfirm(kReplaceText) ? 0 : 1; }

int32_t HFileInquireDlgShow::AskProtected(const char*) { return FileConfirm(kProtectedText) ? 0 : 1; }

HFileUtilProgressShow::HFileUtilProgressShow() : m_sender(std::make_unique<HObject>()) {}

HFileUtilProgressShow::~HFileUtilProgressShow() {
  if (m_started) m_sender->SendMail(kProgressBarObject, RES_MAIL_RELEASE, 0, 0);
}

int32_t HFileUtilProgressShow::OnProgress(uint64_t total, uint64_t done) {
  if (done == 0) return 0;
  if (!m_started) {
    m_started = true;
    m_sender->SendMail(kProgressBarObject, RES_MAIL_APPLY, 0, 100);
  }
  // No total, or nothing beyond what is shown: no step.
  if (total == 0 || done <= m_shown) return 0;
  uint64_t percent = (done - m_shown) * 100 / total;
  if (percent > 0) {
    // Counts only whole percents as shown, so the remainder carries over: total 1000, done 19
    // steps 1 and leaves m_shown at 10.
    m_shown += percent * total / 100;
    m_sender->SendMail(PROGRESS_BAR_MANAGER_ID, PROGRESS_MAIL_STEP, static_cast<uint16_t>(percent > 100 ? 100 : percent), 0);
  }
  return 0;
}
