#pragma once
// Shows what long-running work reports as message boxes: from any thread for
// messages, questions and errors; the waiting box on the application thread.
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

class HInfoHandlerBox : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char* caption) override;
  bool Confirm(const char* text, const char* caption, const char* first, const char* second) override;
  void ShowWarning(const char* text) override;
  void ShowError(const char* text) override;
  void ShowWaiting(const char* text, const char* caption) override;
  void CloseWaiting() override;
  bool IsWaiting() const { return m_waiting.IsOpen(); }

 private:
  HWaitingDlgHolder m_waiting;
};

// The process-wide box handler given to the archive, the preset stores and
// the shut-down task.
HInfoHandlerBox& GetInfoHandlerBox();
