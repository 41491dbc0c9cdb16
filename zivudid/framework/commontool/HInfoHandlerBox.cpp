#include "zivudid/framework/commontool/HInfoHandlerBox.h"

#include "zivudid/framework/arch/HTaskMsgManager.h"

HInfoHandlerBox& GetInfoHandlerBox() {
  static HInfoHandlerBox box;
  return box;
}

void HInfoHandlerBox::ShowMessage(const char* text, const char* caption) {
  if (text && caption) ShowMessageBox(text, caption);
}

bool HInfoHandlerBox::Confirm(const char* text, const char* caption, const char* first, const char* second) {
  if (!text || !caption || !first || !second) return false;
  return ShowConfirmBox(text, caption, first, second);
}

void HInfoHandlerBox::ShowWarning(const char* text) {
  if (text) ShowWarningBox(text);
}

void HInfoHandlerBox::ShowError(const char* text) {
  if (text) ShowErrorBox(text);
}

void HInfoHandlerBox::ShowWaiting(const char* text, const char* caption) {
  if (text && caption) m_waiting.Open(text, caption);
}

void HInfoHandlerBox::CloseWaiting() { m_waiting.Close(); }
