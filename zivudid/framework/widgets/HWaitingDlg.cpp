#include "zivudid/framework/widgets/HWaitingDlg.h"

#include <cstdio>
#include <memory>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HStockDialogs.h"

namespace {

class HeadlessWaiting : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override { std::fprintf(stderr, "[%s] %s\n", caption, text); }
  void Hide() override {}
};

// The waiting dialog, sized for its message and shown at once, before the
// caller starts the work that keeps the loop from running.
class DialogWaiting : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override {
    const HRect r = GetMessageBoxRect(text);
    m_dialog = std::make_unique<HWaitingDlg>(nullptr, 8, r.left, r.top, r.Width(), r.Height());
    m_dialog->SetTitle(caption);
    m_dialog->SetMessage(text);
    m_dialog->Show();
    m_dialog->RepaintNow();
  }
  void Hide() override {
    if (!m_dialog) return;
    m_dialog->Hide();
    m_dialog->RepaintNow();
    m_dialog.reset();
  }

 private:
  std::unique_ptr<HWaitingDlg> m_dialog;
};

HeadlessWaiting g_headless;
DialogWaiting g_dialogs;
HWaitingPresenter* g_presenter = nullptr;

HWaitingPresenter* Current() {
  if (g_presenter) return g_presenter;
  return GetSystemLayer() ? static_cast<HWaitingPresenter*>(&g_dialogs) : &g_headless;
}

}  // namespace

HWaitingPresenter* HWaitingDlgHolder::SetPresenter(HWaitingPresenter* presenter) {
  HWaitingPresenter* old = g_presenter;
  g_presenter = presenter;
  return old;
}

void HWaitingDlgHolder::Open(const char* text, const char* caption) {
  Close();
  m_text = text ? text : "";
  m_caption = caption ? caption : "";
  m_shownBy = Current();
  m_shownBy->Show(m_text.c_str(), m_caption.c_str());
  m_open = true;
}

void HWaitingDlgHolder::Close() {
  if (!m_open) return;
  m_shownBy->Hide();
  m_open = false;
  if (HMsgManager* loop = HMsgManager::Instance())
    if (HAbstractScreen* screen = loop->GetScreen()) screen->Redraw();
}
