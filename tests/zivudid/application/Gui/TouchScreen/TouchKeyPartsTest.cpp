// The label store's selectors and the key decorators, which no shipped key
// table uses yet: what they answer for the key they own and which label
// groups they switch.
#include <gtest/gtest.h>

#include "TouchFixture.h"
#include "pal/HAssert.h"
#include "zivudid/application/Gui/TouchScreen/HTouchButton.h"
#include "zivudid/application/Gui/TouchScreen/LabelSet.h"

namespace {
const std::vector<const char*> kLower = {"a", "b"};
const std::vector<const char*> kUpper = {"A", "B"};
const std::vector<const char*> kSymbols = {"1", "2"};
const std::vector<const char*> kShifted = {"!", "@"};
}  // namespace

TEST(TouchLabelSet, SelectorsPickTheTableAndRefuseAnythingButZeroOrOne) {
  LabelSet labels(3);
  labels.Load(0, kLower, &kUpper, 0);
  labels.Load(1, kSymbols, nullptr, 0);
  EXPECT_STREQ(labels.Get(0, 1), "b");
  labels.Toggle(0);
  EXPECT_STREQ(labels.Get(0, 1), "B");
  labels.Toggle(1);  // one table: the same labels either way
  EXPECT_STREQ(labels.Get(1, 0), "1");
  EXPECT_EQ(labels.Get(0, 2), nullptr);
  EXPECT_EQ(labels.Get(5, 0), nullptr);
  const bool quiet = HSetAssertQuiet(true);
  const uint64_t before = HAssertCount();
  labels.SetAt(0, 2);
  labels.Load(1, kSymbols, nullptr, 3);
  EXPECT_EQ(HAssertCount(), before + 2);
  EXPECT_EQ(HAssertLast().condition, "(at & ~1) == 0");
  HSetAssertQuiet(quiet);
  EXPECT_EQ(labels.GetAt(0), 1);
}

class TouchKeyDecorators : public TouchTest {};

TEST_F(TouchKeyDecorators, ADecoratorAnswersForItsKeyUnderItsIdAndSwitchesTheLabelGroups) {
  LabelSet labels(3);
  labels.Load(0, kLower, &kUpper, 0);
  labels.Load(1, kSymbols, &kShifted, 0);
  labels.Load(2, kLower, &kUpper, 0);
  auto* inner = new HTouchButton(Screen(), 0x7500, 10, 10, 40, 30);
  inner->SetLabelRef(&labels, 0, 1);
  inner->SetVk(160);
  inner->SetKeyRect({10, 10, 50, 40});
  auto* shift = new ShiftKey(inner, 0, 1);
  EXPECT_EQ(Screen()->FindChildById(0x7500), shift);
  EXPECT_EQ(inner->GetParent(), nullptr);
  EXPECT_EQ(shift->GetVk(), 160);
  EXPECT_EQ(shift->GetKeyRect(), (std::array<int32_t, 4>{10, 10, 50, 40}));
  shift->PressKey();
  EXPECT_EQ(keys.Take(), "160d");
  EXPECT_STREQ(shift->GetLabel(), "B");
  EXPECT_STREQ(labels.Get(1, 0), "!");
  shift->ReleaseKey();
  EXPECT_EQ(keys.Take(), "160u");
  EXPECT_STREQ(shift->GetLabel(), "b");
  delete shift;

  auto* plain = new HTouchButton(Screen(), 0x7501, 10, 10, 40, 30);
  plain->SetLabelRef(&labels, 2, 0);
  plain->SetVk(144);
  auto* lock = new LockKey(plain, 2);
  lock->PressKey();
  lock->ReleaseKey();
  EXPECT_EQ(keys.Take(), "144d 144u");
  EXPECT_EQ(labels.GetAt(2), 1);  // locked until pressed again
  delete lock;
}
