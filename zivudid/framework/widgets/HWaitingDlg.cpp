#include "zivudid/framework/widgets/HWaitingDlg.h"

#include <cstdio>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {

class HeadlessWaiting : public HWaitingPresenter {
 public:
  void Show(const char* text, const char* caption) override { std::fprintf(stderr, "[%s] %s\n", caption, text); }
  void Hide() override {}
};

HeadlessWaiting g_headless;
HWaitingPresenter* g_presenter = &g_headless;

}  // namespace

HWaitingPresenter* HWaitingDlgHolder::SetPresenter(HWaitingPresenter* presenter) {
  HWaitingPresenter* old = g_presenter;
  g_presenter = presenter ? presenter : &g_headless;
  return old == &g_headless ? nullptr : old;
}

void HWaitingDlgHolder::Open(const char* text, const char* caption) {
  Close();
  m_text = text ? text : "";
  m_caption = caption ? caption : "";
  g_presenter->Show(m_text.c_str(), m_caption.c_str());
  m_open = true;
}

void HWaitingDlgHolder::Close() {
  if (!m_open) return;
  g_presenter->Hide();
  m_open = false;
  if (HMsgManager* loop = HMsgManager::Instance())
    if (HAbstractScreen* screen = loop->GetScreen()) screen->Redraw();
}
