// A recorder's menu put into a tool area that is already shown, with the
// pointer away from the menu and its hot area: the hiding count that ran for
// the menu before it starts again, so the recorder's menu stays its whole
// delay and is not hidden before it is seen (the recorders' modes keep the
// corner from opening it again).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "WidgetHarness.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/serial/HDvrLink.h"
#include "zivudid/framework/widgets/HMenuHotspot.h"
#include "zivudid/framework/widgets/HMenuResManager.h"
#include "zivudid/framework/widgets/HMenuSpecs.h"

namespace {

class RecorderMenuHiding : public WidgetHarness {
 protected:
  RecorderMenuHiding() : owner(App(), HObject::AutoId{}), applicant(&owner) {
    // A delay of 3 s (300 ticks).
    hotspot = ReplaceMenuHotspot(300);
    before = std::make_unique<HCascadingMenuSpec>(nullptr, 4);
    before->AddElement(new HMenuCustomCmdItemSpec(100, "row"));
    applicant.ApplyAt(0, before.get(), 1, RES_DEFAULT_PRIORITY);
    Settle();
  }
  static std::string Title() {
    auto* menus = dynamic_cast<HMenuResManager*>(FindObjectById(HMenuResManager::kId));
    const auto* holder = menus ? dynamic_cast<const MenuResUserInfo*>(menus->GetHolder()) : nullptr;
    const auto* menuDef = holder ? dynamic_cast<const HCascadingMenuSpec*>(holder->menuSpec) : nullptr;
    const char* title = menuDef ? menuDef->GetTitle() : nullptr;
    return title ? title : "";
  }
  bool Shown() {
    HObject asker;
    return asker.SendMail(kMenuManagerId, MENU_RES_IS_SHOWN, 0, 0) != 0;
  }
  // Idle ticks of 2 (20 ms each) as the loop publishes them.
  void Ticks(int32_t n) {
    Idle(2, n);
    Settle();
  }

  HObject owner;
  HMenuResApplicant applicant;
  HMenuHotspot* hotspot = nullptr;
  std::unique_ptr<HCascadingMenuSpec> before;
};

TEST_F(RecorderMenuHiding, ARecordersMenuShownOverACountingMenuStaysItsWholeDelay) {
  SetDvrSoftKeysMaker([](HObject*) -> HDvrSoftKeys* { return nullptr; });
  const struct {
    const char* title;
    std::function<std::unique_ptr<HObject>()> show;
  } recorders[] = {
      {"VCR Mode",
       [&] {
         auto vcr = std::make_unique<HVcr>(App());
         owner.SendMail(HVcr::kId, VCR_MAIL_REPLAY, 1, 0);
         return vcr;
       }},
      {"DVR Record Mode",
       [&] {
         auto dvr = std::make_unique<Hdvr>(App());
         owner.SendMail(DVR_SCREEN_ID, DVR_MAIL_REPLY_3, 0, 0);
         return dvr;
       }},
      {"DVR Playback Mode",
       [&] {
         auto dvr = std::make_unique<Hdvr>(App());
         owner.SendMail(DVR_SCREEN_ID, 20650, 0, 0);
         return dvr;
       }},
  };
  // The count runs for the live menu with the pointer away from it, or since
  // an owner captured the pointer.
  int32_t away = 1000;
  for (const bool captured : {false, true}) {
    for (const auto& r : recorders) {
      const std::string what = std::string(r.title) + (captured ? ", pointer captured" : ", pointer away");
      applicant.ShowMenu(before.get(), 1);
      owner.SendMail(kMenuManagerId, MENU_RES_SHOW, 0, 1);
      HObject caliper(App(), HObject::AutoId{});
      HMouseResApplicant mouse(&caliper);
      if (captured) mouse.Apply(false, false, 0, RES_DEFAULT_PRIORITY + 1, false, nullptr, false, nullptr, 0);
      else MovePointer(away--, 700);
      Settle();
      ASSERT_TRUE(Shown()) << what;
      ASSERT_EQ(hotspot->GetMouseState() == hotspot->GetCapturedState(), captured) << what;
      ASSERT_TRUE(hotspot->GetMouseState()->IsTiming()) << what;
      // Most of the delay runs out before the recorder's menu comes.
      Ticks(140);
      const std::unique_ptr<HObject> recorder = r.show();
      Settle();
      ASSERT_EQ(Title(), r.title);
      Ticks(149);
      EXPECT_TRUE(Shown()) << what << ": hidden before its delay";
      Ticks(1);
      EXPECT_FALSE(Shown()) << what << ": kept past its delay";
      if (captured) mouse.Release(RES_TAG_ANY);
    }
  }
  SetDvrSoftKeysMaker(nullptr);
}

}  // namespace
