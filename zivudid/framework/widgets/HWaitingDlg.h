#pragma once
// The holder of the waiting box: a box with a caption and a message that
// stays up while long work runs on the application thread. The box is a
// dialog in the system layer; without a screen a headless presenter writes
// it to stderr. A presenter of the caller's may stand in for both.
#include <string>

class HWaitingPresenter {
 public:
  virtual ~HWaitingPresenter() = default;
  virtual void Show(const char* text, const char* caption) = 0;
  virtual void Hide() = 0;
};

class HWaitingDlgHolder {
 public:
  HWaitingDlgHolder() = default;
  // Opens the box at once.
  HWaitingDlgHolder(const char* text, const char* caption) { Open(text, caption); }
  ~HWaitingDlgHolder() { Close(); }
  HWaitingDlgHolder(const HWaitingDlgHolder&) = delete;
  HWaitingDlgHolder& operator=(const HWaitingDlgHolder&) = delete;
  // Closes a box still open, then shows a new one.
  void Open(const char* text, const char* caption);
  // Hides the box, repaints the screen and forgets it.
  void Close();
  bool IsOpen() const { return m_open; }
  const std::string& Text() const { return m_text; }
  const std::string& Caption() const { return m_caption; }

  // Replaces the presenter (none puts the default back). Answers the previous one set.
  static HWaitingPresenter* SetPresenter(HWaitingPresenter* presenter);

 private:
  bool m_open = false;
  std::string m_text;
  std::string m_caption;
  HWaitingPresenter* m_shownBy = nullptr;
};
