#pragma once
// The common-dialog manager (object 45): shows warning, error and
// confirmation boxes for the box calls that any thread may make. A box is a
// modal dialog in the system layer; without a screen (no system layer) the
// headless presenter writes it to the standard error stream and answers
// without a user. A presenter of the caller's may stand in for both.
#include <cstdint>
#include <cstring>

#include "src/kernel/HObject.h"

constexpr int32_t COMMON_DLG_MANAGER_ID = 45;

enum HCommonDlgMail : int32_t {
  COMMON_DLG_MAIL_WARNING = 0x4062,  // data: MUFBoxInfo*, taken over
  COMMON_DLG_MAIL_ERROR = 0x4063,    // data: MUFBoxInfo*, taken over
  COMMON_DLG_MAIL_CONFIRM = 0x4064,  // data: MUFBoxInfo*, left to the sender
};

// Results of a modal dialog.
constexpr intptr_t DLG_RESULT_OK = 0x4001;
constexpr intptr_t DLG_RESULT_CANCEL = 0x4002;

// The box record: caption, text, first (confirming) and second (refusing)
// button text, each an owned copy or none.
class MUFBoxInfo {
 public:
  MUFBoxInfo(const char* caption, const char* text, const char* first, const char* second)
      : m_caption(Copy(caption)), m_text(Copy(text)), m_first(Copy(first)), m_second(Copy(second)) {}
  virtual ~MUFBoxInfo() {
    delete[] m_caption;
    delete[] m_text;
    delete[] m_first;
    delete[] m_second;
  }
  MUFBoxInfo(const MUFBoxInfo&) = delete;
  MUFBoxInfo& operator=(const MUFBoxInfo&) = delete;

  const char* GetCaption() const { return m_caption; }
  const char* GetText() const { return m_text; }
  const char* GetFirstButtonText() const { return m_first; }
  const char* GetSecondButtonText() const { return m_second; }

 private:
  static char* Copy(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* c = new char[n];
    std::memcpy(c, s, n);
    return c;
  }
  char* m_caption;
  char* m_text;
  char* m_first;
  char* m_second;
};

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
