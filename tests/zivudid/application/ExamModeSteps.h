#pragma once
// The user's road to an exam mode: Ctrl+E opens "Probe & Exam", a click on
// the exam's row in the current probe's column chooses it, and the picture
// runs again in it. An exam mode goes by its id and the name the dialog
// lists it under.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "DialogStepDriver.h"
#include "PointerClick.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"
#include "zivudid/application/UltraSys/HProbeSlotManager.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/widgets/HListView.h"

struct FactoryExamMode {
  int32_t id;
  const char* name;
};

// Inside the dialog: the row of the slot's column (-1: the current probe's)
// whose text is the name (the default one carries its mark after two
// spaces), clicked.
inline void ClickExamRow(const char* name, std::string& listed, int32_t slot = -1) {
  auto* dialog = dynamic_cast<HProbeSelectDlg*>(FindObjectById(HProbeSelectDlg::kObjectId));
  ASSERT_NE(dialog, nullptr);
  auto* slots = dynamic_cast<HProbeSlotManager*>(FindObjectById(HProbeSlotManager::kObjectId));
  ASSERT_NE(slots, nullptr);
  for (int32_t c = 0; c < dialog->FilledColumns(); ++c) {
    if (dialog->ColumnSlot(c) != (slot < 0 ? slots->CurrentSlot() : slot)) continue;
    HListView* list = dialog->GetList(c);
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
      const std::string text = list->GetItemText(0, i);
      listed += text + "|";
      if (text == name || text == std::string(name) + "  \x19") return ClickOn(list->GetItemRect(i));
    }
  }
  ADD_FAILURE() << "no exam row " << name << " in " << listed;
  dialog->OnCancel();
}

// Ctrl+E, the exam's row (in the slot's column, -1: the current probe's),
// until the dialog is gone; pump(done) pumps the program until done holds
// and answers whether it did.
inline void ChooseExamModeByKeys(HObject* app, const char* name,
                                 const std::function<bool(const std::function<bool()>&)>& pump, int32_t slot = -1) {
  DialogStepDriver user(app, {HProbeSelectDlg::kObjectId});
  std::string listed;
  user.OnNextDialog([&] { ClickExamRow(name, listed, slot); });
  WindowInputCapture().KeyDown(SDLK_e, 4, false, false);
  ASSERT_TRUE(pump([&] { return user.ran; })) << "no Probe & Exam";
  ASSERT_TRUE(pump([] { return FindObjectById(HProbeSelectDlg::kObjectId) == nullptr; })) << listed;
}
