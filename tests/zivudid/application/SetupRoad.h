#pragma once
// The user's hand in Setup for the whole-program tests: clicks of the
// window's pointer, the Setup tree's rows by their text, and a user who
// takes the next step on each idle turn of Setup's own loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PointerClick.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HMail.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/look/HLanguageFiles.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetTreeDlg.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/application/setup/HSystemPresetPages.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HTreeNode.h"
#include "zivudid/framework/widgets/HTreeView.h"

namespace SetupRoad {

inline void ClickAt(int32_t x, int32_t y) {
  HInputCapture& mouse = WindowInputCapture();
  mouse.MouseMove(x, y);
  mouse.ButtonDown(HInputCapture::BUTTON_LEFT, x, y, 0, false);
  mouse.ButtonUp(HInputCapture::BUTTON_LEFT, x, y, 0);
}

inline void ClickCentre(HGraphObject* w) { ClickAt(w->GetX() + w->GetWidth() / 2, w->GetY() + w->GetHeight() / 2); }

// A row of the Setup tree by its text; false while the tree is not there.
inline bool ClickSetupEntry(const char* text) {
  auto* dialog = dynamic_cast<HPresetTreeDlg*>(FindObjectById(SETUP_TREE_DIALOG_ID));
  if (!dialog) return false;
  HTreeView* view = dialog->GetTreeView();
  int32_t row = 0;
  HTreeNode* n = dialog->GetRoot();
  for (; n && std::string(n->GetText()) != text; n = view->NextVisibleNode(n)) ++row;
  if (!n) return false;
  const int32_t h = view->GetRowHeight();
  ClickAt(view->GetX() + 60, view->GetY() + view->GetBorderWidth() + row * h + h / 2);
  return true;
}

// The system preset pane's tab `index` clicked; false while the pane is not
// the page Setup shows.
inline bool ClickSystemPresetTab(int32_t index) {
  auto* pane = dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage);
  if (!pane) return false;
  ClickCentre(pane->GetUI().pageCtrl->GetEntry(index)->GetTab());
  return true;
}

// The user inside Setup, which runs its own loop: on each idle turn the
// next step is tried; a step that answers true is done. A step that is not
// done within its limit (a row, a button or a dialog that never comes) fails
// the test with its number, and every dialog is closed, Setup's too, so
// that the test goes on to its checks instead of waiting for ever.
class SetupUser : public HObject {
 public:
  static constexpr std::chrono::seconds kStepLimit{90};
  explicit SetupUser(std::vector<std::function<bool()>> steps)
      : HObject(nullptr, HObject::AutoId{}), m_steps(std::move(steps)) {
    for (int32_t idle : {LOOP_MAIL_IDLE, LOOP_MAIL_IDLE_TICKS, LOOP_MAIL_LONG_IDLE}) SubscribeMail(idle, ANY_SENDER);
  }
  void OnMail(HMessage&) override {
    if (gaveUp || done >= m_steps.size()) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != m_timed) {
      m_timed = done;
      m_since = now;
    }
    if (m_steps[done]()) {
      ++done;
      return;
    }
    if (now - m_since < kStepLimit) return;
    ADD_FAILURE() << "Setup step " << done + 1 << " of " << m_steps.size() << " did not come about within "
                  << kStepLimit.count() << " s";
    gaveUp = true;
    PostMail(MAIL_BROADCAST, LOOP_MAIL_CLOSE_DIALOGS, 0, 0);
  }
  size_t done = 0;
  bool gaveUp = false;

 private:
  std::vector<std::function<bool()>> m_steps;
  size_t m_timed = SIZE_MAX;
  std::chrono::steady_clock::time_point m_since{};
};

// The language lives in the test's process beyond the program: put back
// when the case ends.
struct LanguageBack {
  int32_t ui = CurrentLanguageCode(), names = GetValidationLanguage();
  ~LanguageBack() {
    SetLanguage(ui);
    SetValidationLanguage(names);
  }
};

// The user's steps in Setup (opened with Ctrl+G) that choose Chinese on the
// General page and apply it; the new language closes Setup (after its
// advice to restart), or the user leaves it.
inline std::vector<std::function<bool()>> ChineseChosenSteps() {
  const auto pane = [] { return dynamic_cast<HSystemPresetDlg*>(CurrentSetupPage); };
  auto languages = std::make_shared<HComboBox*>(nullptr);
  return {
      [] { return ClickSystemPresetTab(1); },
      [=] {
        *languages = dynamic_cast<HComboBox*>(SetupFindDescendant(pane(), HPageGeneralPreset::kLanguage));
        if (!*languages || !(*languages)->IsShown()) return false;
        ClickOn(*languages);
        return true;
      },
      [=] {
        if (!(*languages)->IsDropDownOpen()) return false;
        ClickOn((*languages)->GetDropDownList()->GetItemRect(1));  // "Chinese"
        return true;
      },
      [=] {
        if ((*languages)->GetCurSel() != 1) return false;
        ClickCentre(pane()->GetUI().applyButton);
        return true;
      },
      [=] { return !FindObjectById(SETUP_TREE_DIALOG_ID) || (!pane()->HasUnsavedChanges() && ClickSetupEntry("Exit")); },
  };
}

// Chinese chosen in Setup by the user's clicks: open() opens Setup (Ctrl+G),
// until(state) waits for a state; the program's names follow the language.
template <class Open, class Until>
void ChooseChinese(Open open, Until until) {
  SetupUser setup(ChineseChosenSteps());
  open();
  ASSERT_TRUE(until([&] { return setup.done == 5u && !FindObjectById(SETUP_TREE_DIALOG_ID); }));
  ASSERT_TRUE(until([] { return GetValidationLanguage() == 13; }));
}

}  // namespace SetupRoad
