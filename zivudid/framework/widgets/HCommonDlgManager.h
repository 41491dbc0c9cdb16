#pragma once
// The common-dialog manager (object 45): shows warning, error and
// confirmation boxes for the box calls that any thread may make. A box is a
// modal dialog in the system layer; without a screen (no system layer) the
// headless presenter writes it to the standard error stream and answers
// without a user. A presenter of the caller's may stand in for both.
#include <cstdint>
#include <cstring>

#include "src/kernel/HObject.h"
#include "zivudid/framework/arch/HBoxMails.h"

// Decides how a box is shown and what it answers (DLG_RESULT_OK or
// DLG_RESULT_CANCEL). Runs on the application thread while the box is open.
class HCommonDlgPresenter {
 public:
  enum Kind : int32_t { BOX_WARNING = 0, BOX_ERROR = 1, BOX_CONFIRM = 2 };
  virtual ~HCommonDlgPresenter() = default;
  // icon: the picture name of the box style; info's caption is already the
  // one to show (an error box without a caption shows "Error").
  virtual intptr_t ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) = 0;
};

// Without a display: writes each box as one line to the standard error
// stream; message boxes answer OK, confirmations the configured answer
// (cancel unless told otherwise, so that nothing is confirmed unseen).
class HHeadlessDlgPresenter : public HCommonDlgPresenter {
 public:
  explicit HHeadlessDlgPresenter(intptr_t confirmAnswer = DLG_RESULT_CANCEL) : m_confirmAnswer(confirmAnswer) {}
  intptr_t ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) override;
  void SetConfirmAnswer(intptr_t answer) { m_confirmAnswer = answer; }

 private:
  intptr_t m_confirmAnswer;
};

// Shows each box as a modal dialog of the stock kinds.
class HDialogBoxPresenter : public HCommonDlgPresenter {
 public:
  intptr_t ShowBox(Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info) override;
};

class HCommonDlgManager : public HObject {
 public:
  // Object 45; the application makes it a child of the system layer.
  explicit HCommonDlgManager(HObject* parent);
  void OnMail(HMessage& record) override;

  // Not owned; nullptr puts the default back (dialogs when a system layer
  // exists, else headless). Answers the previous one set.
  HCommonDlgPresenter* SetPresenter(HCommonDlgPresenter* presenter);
  HHeadlessDlgPresenter& GetHeadlessPresenter() { return m_headless; }

 private:
  intptr_t RunBox(HCommonDlgPresenter::Kind kind, const char* icon, const char* caption, const MUFBoxInfo& info,
                  uint16_t startReport, uint16_t endReport);

  HCommonDlgPresenter* CurrentPresenter();

  HHeadlessDlgPresenter m_headless;
  HCommonDlgPresenter* m_presenter = nullptr;
};
