#pragma once
// The waiting box: a dialog with a caption and a message that stays up while
// long work runs on the application thread. Until the dialog toolkit draws
// it, a presenter shows it (headless: a line on stderr).
#include <string>

class HWaitingPresenter {
 public:
  virtual ~HWaitingPresenter() = default;
  virtual void Show(const char* text, const char* caption) = 0;
  virtual void Hide() = 0;
};

class HWaitingDlgHolder {
 public:
  ~HWaitingDlgHolder() { Close(); }
  // Closes a box still open, then shows a new one.
  void Open(const char* text, const char* caption);
  // Hides the box, repaints the screen and forgets it.
  void Close();
  bool IsOpen() const { return m_open; }
  const std::string& Text() const { return m_text; }
  const std::string& Caption() const { return m_caption; }

  // Replaces the presenter (none puts the headless one back).
  static HWaitingPresenter* SetPresenter(HWaitingPresenter* presenter);

 private:
  bool m_open = false;
  std::string m_text;
  std::string m_caption;
};
