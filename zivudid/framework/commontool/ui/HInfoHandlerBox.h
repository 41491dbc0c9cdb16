#pragma once
// Shows what long-running work reports as message boxes: from any thread for
// messages, questions and errors; the waiting box on the application thread.
#include <atomic>

#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

class HInfoHandlerBox : public HInfoHandlerStrategy {
 public:
  void ShowMessage(const char* text, const char* caption) override;
  bool Confirm(const char* text, const char* caption, const char* first, const char* second) override;
  void ShowWarning(const char* text) override;
  void ShowError(const char* text) override;
  void ShowWait(const char* text, const char* caption) override;
  void CloseWait() override;
  bool IsWaiting() const { return m_waiting.IsOpen(); }
  // A box waits for its user. While a stand-in is set (a test of the whole
  // program, which has no user), every report goes to it instead; nullptr
  // gives the boxes back. Answers the stand-in set before.
  HInfoHandlerStrategy* SetStandIn(HInfoHandlerStrategy* standIn) { return m_standIn.exchange(standIn); }

 private:
  HWaitingDlgHolder m_waiting;
  std::atomic<HInfoHandlerStrategy*> m_standIn{nullptr};
};

// The process-wide box handler given to the archive, the preset stores and
// the shut-down task.
HInfoHandlerBox& GetInfoHandlerBox();
