#pragma once
// The shipped inquiry and progress call-backs of the copy and delete
// operations. The inquiries ask the user through a yes/no confirmation box
// that the application installs (SetFileConfirmHook); without one, as on a
// machine without a screen, every question is answered "no", so nothing is
// replaced or deleted that nobody agreed to. The progress display drives the
// system progress bar (object 21) by mail; with no bar nothing is shown.
#include <cstdint>
#include <memory>

#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/peripheral/file/HFileUtil.h"

class HObject;

// Shows a modal yes/no box with already translated texts and answers true
// for the first button.
using HFileConfirmHook = bool (*)(const char* text, const char* title, const char* yes, const char* no);
// Installs the hook (null: the headless default); answers the previous one.
HFileConfirmHook SetFileConfirmHook(HFileConfirmHook hook);
// The box through the installed hook; false without one.
bool FileConfirm(const char* text);

class HFileInquireDlgShow : public HFileUtilInquire {
 public:
  int32_t AskReplace(const char* target) override;
  int32_t AskProtected(const char* path) override;
};

// Deletes protected files without asking.
class HFileInquireDlgShowButDel : public HFileInquireDlgShow {
 public:
  int32_t AskProtected(const char* path) override { return 0; }
};

constexpr int32_t kProgressBarObject = PROGRESS_BAR_MANAGER_ID;

class HFileUtilProgressShow : public HFileUtilProgressNotify {
 public:
  HFileUtilProgressShow();
  ~HFileUtilProgressShow() override;
  int32_t OnProgress(uint64_t total, uint64_t done) override;

 private:
  std::unique_ptr<HObject> m_sender;
  uint64_t m_shown = 0;
  bool m_started = false;
};
