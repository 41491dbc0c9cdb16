#pragma once
// "Key Preset" as a user works it in a whole-program test: the panel's
// first blank key chosen in the key list, as the list tells its page.
#include <gtest/gtest.h>

#include <cstdint>

#include "zivudid/application/preset/keypresets/HKeyFunctionPages.h"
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
