#pragma once
// "Key Preset" as a user works it in a whole-program test: the panel's
// first blank key chosen in the key list, as the list tells its page.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "zivudid/application/preset/HPanelCfgPresetSpec.h"
#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/framework/widgets/HListView.h"

// The code of "blank1", the third row of the panel's key list.
constexpr int32_t kFirstBlankKey = 56;

inline void ChooseFirstBlankKey(HKeyAndFootPage& page) {
  HListView* keys = page.CurrentPanelPage()->GetList();
  ASSERT_NE(keys, nullptr);
  keys->SetCurSel(2, true);  // "blank1"
  HChildMessage chosen{HPanelPageBase::kListId, 4020, 0, page.CurrentPanelPage()->GetKeyCodeAt(2), 0};
  page.OnChildNotify(chosen);
  ASSERT_EQ(page.ChosenKey(), kFirstBlankKey);
}

// As "Key Preset" stores it: the panel key runs that function from now on.
inline void GivePanelKey(int32_t key, int32_t function) {
  HObject asker;
  const auto* stored = reinterpret_cast<const HPanelCfgPresetSpec*>(asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 24, 0));
  ASSERT_NE(stored, nullptr);
  HPanelCfgPresetSpec table = *stored;
  const std::vector<int32_t> now = table.GetValues(key);
  table.ReplaceValue(key, now.empty() ? NoPanelFunction : now.front(), function);
  asker.SendMail(PANEL_CFG_STORE_ID, MAIL_PANEL_CFG, 20, reinterpret_cast<intptr_t>(&table));
}
