// The system menu's hot area: the pointer reaching it opens the menu, the
// pointer away from the area and the menu hides it after the delay, a pin
// keeps it, and a mouse owner that captures the pointer lets it hide on
// time whatever the pointer does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HMenu.h"
#include "zivudid/framework/widgets/HMenuPopup.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

class MenuHotspotTest : public WidgetHarness {
 protected:
  MenuHotspotTest() : owner(App(), HObject::AutoId{}), applicant(&owner), asker(App(), HObject::AutoId{}) {
    AddFunctionItems(100, 4);
    // The show-menu function: a press asks the menu manager to show.
    HFuncItem show;
    show.Set(MENU_SHOW_FUNCTION, 0, 0, HMenuResManager::kId, MENU_RES_SHOW, 0, 0, 0, "Menu", 0, "", 0);
    GetFuncItemCatalog().AddItem(show);
    // A hot area of our own at the system one's place, with a delay of 3 s.
    hotspot = ReplaceMenuHotspot(300);
    spec = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
    for (int32_t i = 0; i < 4; ++i) spec->AddElement(new HMenuCustomCmdItemSpec(100 + i, "row"));
    applicant.ApplyAt(0, spec.get(), 1, RES_DEFAULT_PRIORITY);
    Settle();
  }
  intptr_t Ask(int32_t mail, intptr_t data = 0) { return asker.SendMail(HMenuResManager::kId, mail, 0, data); }
  bool Shown() { return Ask(MENU_RES_IS_SHOWN) != 0; }
  // Into the hot area, which opens the menu.
  void Open() {
    const HRect& area = hotspot->GetRect();
    MovePointer(area.left + 10, area.top + 5);
    Settle();
  }
  void Away() { MovePointer(1000, 700); }
  // Idle ticks of 2 (20 ms each) as the loop publishes them.
  void Ticks(int32_t n) {
    Idle(2, n);
    Settle();
  }

  HObject owner;
  HMenuResApplicant applicant;
  HObject asker;
  HMenuHotspot* hotspot = nullptr;
  std::unique_ptr<HCascadingMenuSpec> spec;
};

TEST_F(MenuHotspotTest, TheAreaOpensTheMenuAndAwayFromBothItHidesAfterTheDelay) {
  EXPECT_FALSE(Shown());
  Open();
  ASSERT_TRUE(Shown());
  // Over the menu itself the count does not start.
  auto* menu = dynamic_cast<HCascadingMenu*>(reinterpret_cast<HObject*>(Ask(MENU_RES_ACTIVE_MENU)));
  ASSERT_NE(menu, nullptr);
  MovePointer(menu->GetX() + 5, menu->GetY() + menu->GetHeight() - 5);
  EXPECT_FALSE(hotspot->GetMouseState()->IsTiming());
  // Away: 300 ticks of 10 ms, counted in twos, hide it at the 150th mail;
  // coming back at the 149th stops the count, and the next departure
  // starts from nothing.
  Away();
  Ticks(149);
  EXPECT_TRUE(Shown());
  Open();
  EXPECT_FALSE(hotspot->GetMouseState()->IsTiming());
  Away();
  Ticks(149);
  EXPECT_TRUE(Shown());
  Ticks(1);
  EXPECT_FALSE(Shown());
}

TEST_F(MenuHotspotTest, AnOpenSubMenuCountsAsPartOfTheMenu) {
  auto withPopup = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
  auto* more = new HMenuPopupItemSpec("More");
  more->AddElement(new HMenuCustomCmdItemSpec(100, "sub"));
  withPopup->AddElement(more);
  applicant.ShowMenu(withPopup.get(), 1);
  Open();
  ASSERT_TRUE(Shown());
  auto* menu = dynamic_cast<HCascadingMenu*>(reinterpret_cast<HObject*>(Ask(MENU_RES_ACTIVE_MENU)));
  ASSERT_NE(menu, nullptr);
  HMenuPopupItem* popup = nullptr;
  for (HMenuElement* e : menu->Navigation())
    if (!popup) popup = dynamic_cast<HMenuPopupItem*>(e);
  ASSERT_NE(popup, nullptr);
  popup->Execute(0);
  HPopupCascadingMenu* sub = popup->GetSubMenu();
  ASSERT_NE(sub, nullptr);
  const int32_t x = sub->GetX() + 5, y = sub->GetY() + 5;
  EXPECT_TRUE(hotspot->AreaContains(x, y, false));
  // Over the sub-menu the count does not start either.
  MovePointer(x, y);
  EXPECT_FALSE(hotspot->GetMouseState()->IsTiming());
  popup->Close();
  EXPECT_FALSE(hotspot->AreaContains(x, y, false));
  Away();
}

TEST_F(MenuHotspotTest, APinnedMenuStaysUntilUnpinnedAndThenTheCountStartsAtOnce) {
  Open();
  ASSERT_TRUE(Shown());
  struct Step {
    int32_t mail;
    intptr_t data;
    intptr_t pinState;
  } const steps[] = {{MENU_MAIL_PIN_PRESSED, 0, MENU_PINNED}, {HOTSPOT_MAIL_ENABLE, 0, MENU_PIN_DISABLED},
                     {HOTSPOT_MAIL_ENABLE, 1, MENU_PINNED}};
  for (const Step& s : steps) {
    asker.SendMail(hotspot->GetObjectId(), s.mail, 0, s.data);
    EXPECT_EQ(asker.SendMail(hotspot->GetObjectId(), MENU_MAIL_PIN_STATE, 0, 0), s.pinState) << s.mail;
  }
  // Pinned: neither the request to hide nor the time away hides it.
  Ask(MENU_RES_SHOW, 0);
  Away();
  Ticks(400);
  EXPECT_TRUE(Shown());
  // Unpinned: the count starts even with the pointer over the menu.
  Open();
  asker.SendMail(hotspot->GetObjectId(), MENU_MAIL_PIN_PRESSED, 0, 0);
  EXPECT_TRUE(hotspot->GetMouseState()->IsTiming());
  Away();
  Ticks(150);
  EXPECT_FALSE(Shown());
  // Disabling is undone only by the enabling mail, never by "disable 0".
  asker.SendMail(hotspot->GetObjectId(), HOTSPOT_MAIL_DISABLE, 0, 1);
  asker.SendMail(hotspot->GetObjectId(), HOTSPOT_MAIL_DISABLE, 0, 0);
  EXPECT_FALSE(hotspot->IsEnabled());
}

TEST_F(MenuHotspotTest, AMouseOwnerThatCapturesThePointerLetsTheMenuHideOnTime) {
  Open();
  ASSERT_TRUE(Shown());
  HObject caliper(App(), HObject::AutoId{});
  HMouseResApplicant mouse(&caliper);
  // Captured and hidden: the menu hides after the delay, pointer or not.
  ASSERT_EQ(mouse.Apply(false, false, 0, RES_DEFAULT_PRIORITY + 1, false, nullptr, false, nullptr, 0), 1);
  Settle();
  EXPECT_EQ(hotspot->GetMouseState(), hotspot->GetCapturedState());
  Ticks(149);
  EXPECT_TRUE(Shown());
  Ticks(1);
  EXPECT_FALSE(Shown());
  // The pointer given back, the free state watches it again.
  mouse.Release(RES_TAG_ANY);
  Settle();
  EXPECT_EQ(hotspot->GetMouseState(), hotspot->GetNormalState());
}

TEST_F(MenuHotspotTest, ThePinInTheMenusCornerShowsAndTogglesThePinState) {
  Open();
  auto* menu = dynamic_cast<HCascadingMenu*>(reinterpret_cast<HObject*>(Ask(MENU_RES_ACTIVE_MENU)));
  ASSERT_NE(menu, nullptr);
  auto look = [&] {
    std::string name;
    if (HButton* pin = menu->GetPinButton()) pin->GetSkinBitmapName(name);
    return name.substr(0, name.find('_'));
  };
  ASSERT_NE(menu->GetPinButton(), nullptr);
  EXPECT_EQ(look(), "unfixedpin");
  HButton* pin = menu->GetPinButton();
  Click(pin->GetX() + pin->GetWidth() / 2, pin->GetY() + pin->GetHeight() / 2);
  EXPECT_TRUE(hotspot->IsFixed());
  EXPECT_EQ(look(), "fixedpin");
  // Showing disabled: the pin can no longer be changed.
  Ask(HOTSPOT_MAIL_DISABLE, 1);
  ASSERT_NE(menu->GetPinButton(), nullptr);
  EXPECT_EQ(look(), "UnChangefixed");
  EXPECT_TRUE(menu->GetPinButton()->IsDisabled());
}

}  // namespace
