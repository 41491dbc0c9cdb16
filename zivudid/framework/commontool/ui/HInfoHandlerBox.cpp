#include "zivudid/framework/commontool/ui/HInfoHandlerBox.h"

#include "zivudid/framework/arch/HTaskMsgManager.h"

HInfoHandlerBox& GetInfoHandlerBox() {
  static HInfoHandlerBox box;
  return box;
}

void HInfoHandlerBox::ShowMessage(const char* text, const char* caption) {
  if (HInfoHandlerStrategy* s = m_standIn.load())
    s->ShowMessage(text, caption);
  else if (text && caption)
    ShowMessageBox(text, caption);
}

bool HInfoHandlerBox::Confirm(const char* text, const char* caption, const char* first, const char* second) {
  if (HInfoHandlerStrategy* s = m_standIn.load()) return s->Confirm(text, caption, first, second);
  if (!text || !caption || !first || !second) return false;
  return ShowConfirmBox(text, caption, first, second);
}

void HInfoHandlerBox::ShowWarning(const char* text) {
  if (HInfoHandlerStrategy* s = m_standIn.load())
    s->ShowWarning(text);
  else if (text)
    ShowWarningBox(text);
}

void HInfoHandlerBox::ShowError(const char* text) {
  if (HInfoHandlerStrategy* s = m_standIn.load())
    s->ShowError(text);
  else if (text)
    ShowErrorBox(text);
}

void HInfoHandlerBox::ShowWait(const char* text, const char* caption) {
  if (HInfoHandlerStrategy* s = m_standIn.load())
    s->ShowWait(text, caption);
  else if (text && caption)
    m_waiting.Open(text, caption);
}

void HInfoHandlerBox::CloseWait() {
  if (HInfoHandlerStrategy* s = m_standIn.load())
    s->CloseWait();
  else
    m_waiting.Close();
}
