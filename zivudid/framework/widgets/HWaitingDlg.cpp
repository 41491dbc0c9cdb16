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

bool HoldsObject(HGraphObject* tree, const HGraphObject* wanted) {
  if (tree == wanted) return true;
  for (HGraphObject* c : tree->GraphChildren())
    if (HoldsObject(c, wanted)) return true;
  return false;
}

// The waiting dialog, sized for its message and shown at once, before the
// caller starts the work that keeps the loop from running. It takes the
// focus while it stands; when it goes, the control that had the focus gets
// it back, so that the user types on where the work began.
class DialogWaiting : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override {
    m_screen = GetSystemLayer() ? GetSystemLayer()->GetScreen() : nullptr;
    m_focused = m_screen ? m_screen->GetFocusLeaf() : nullptr;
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
    // The work may have closed what had the focus: only a control still in
    // the screen's tree gets it back.
    HGraphObject* screen = GetSystemLayer() ? GetSystemLayer()->GetScreen() : nullptr;
    if (m_focused && m_focused != screen && screen == m_screen && HoldsObject(screen, m_focused))
      m_focused->SetFocus();
    m_focused = m_screen = nullptr;
  }

 private:
  std::unique_ptr<HWaitingDlg> m_dialog;
  HGraphObject* m_screen = nullptr;
  HGraphObject* m_focused = nullptr;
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
