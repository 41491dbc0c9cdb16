// The physio controller between the chief's physio keys and the image
// menu: the four ECG images' lamp follows the menu title, the key and the
// menu's report of what it shows; a key while the module is missing shows
// the message and reaches nobody.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "src/kernel/HObject.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/UltraSys/HPhysioCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HECGImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HDispModeInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// Whatever one object id is sent, as "mail:data"; the display-mode
// context's record and the ECG link's proxy are answered.
class Recorder : public HObject {
 public:
  explicit Recorder(int32_t id) : HObject(nullptr, id) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == DISP_MODE_MAIL_RECORD) {
      r.result = reinterpret_cast<intptr_t>(&info);
      return;
    }
    if (r.mailId == IMG_MAIL_QUERY_PROXY) {
      r.result = proxy;
      return;
    }
    if (r.mailId == COMMON_DLG_MAIL_WARNING) {
      auto* box = reinterpret_cast<MUFBoxInfo*>(r.data);
      got.push_back(std::string(box->GetCaption()) + ": " + box->GetText());
      delete box;
      return;
    }
    got.push_back(std::to_string(r.mailId) + ":" + std::to_string(r.data));
  }
  std::vector<std::string> Take() { return std::exchange(got, {}); }
  std::vector<std::string> got;
  HDispModeInfo info;
  intptr_t proxy = 0;
};

class PhysioCtrlTest : public testing::Test {
 protected:
  PhysioCtrlTest() {
    HBaseImgParam::ResetForTests();
    HChangeCollector::CreateInstance()->Begin();
    HFuncItem item;
    item.Set(HPhysioCtrl::kPhysioMenuItem, 6, 0, HFuncItem::kNoReceiver, 0, 0, 0, 0, "PHYSIO#01", 0, "", 0);
    GetFuncItemCatalog().AddItem(item);
    ecgLink.proxy = reinterpret_cast<intptr_t>(&controllers.GetEcgImage(0)->GetQueryProxy());
    for (int32_t i = 0; i < HECGImg::kImages; ++i) controllers.GetEcgImage(i)->SetLive(true);
  }
  ~PhysioCtrlTest() override {
    GetFuncItemCatalog().RemoveItem(HPhysioCtrl::kPhysioMenuItem);
    HChangeCollector::DestroyInstance();
    HBaseImgParam::ResetForTests();
  }
  void Send(int32_t mail, intptr_t data) {
    HObject chief;
    chief.SendMail(HPhysioCtrl::kObjectId, mail, 0, data);
  }
  void Plug(bool in) {
    HObject monitor(nullptr, PHYSIO_FUNC_MONITOR_ID);
    monitor.PublishMail(in ? MAIL_PHYSIO_MODULE_PRESENT : PHYSIO_MAIL_LOST, 0, in ? 1 : 0);
  }
  // The four images' lamps, "0000" to "1111".
  std::string Lamps() {
    std::string s;
    for (int32_t i = 0; i < HECGImg::kImages; ++i)
      s += controllers.GetEcgImage(i)->GetQueryProxy().IsPhysioLamp() ? '1' : '0';
    return s;
  }

  HBackendControllers controllers{nullptr};
  Recorder context{DISP_MODE_CONTEXT_ID}, ecgLink{HECGImg::kParameterLink}, menu{HPhysioCtrl::kMenuCtrl},
      boxes{COMMON_DLG_MANAGER_ID};
  HPhysioCtrl ctrl{nullptr};
};

TEST_F(PhysioCtrlTest, TheLampFollowsTheMenuAndTheKeysReachTheMenu) {
  Plug(true);
  ASSERT_TRUE(ctrl.IsModulePresent());
  struct Step {
    const char* what;
    int32_t mail;
    intptr_t data;
    const char* lamps;
    std::vector<std::string> toMenu;
  };
  const Step steps[] = {
      {"the menu title", HPhysioCtrl::kMenuKindMail, 25, "1111", {"25019:25"}},
      {"the menu shows another kind", HPhysioCtrl::kMenuShownMail, 0, "0000", {}},
      {"the menu shows the physio kind", HPhysioCtrl::kMenuShownMail, 1, "1111", {}},
      {"the key turns the lamp over", HPhysioCtrl::kPhysioKeyMail, 0, "0000", {"25261:0"}},
      {"and back", HPhysioCtrl::kPhysioKeyMail, 0, "1111", {"25261:0"}},
      {"the capture's ready state", HPhysioCtrl::kOffMail, 0, "0000", {"25261:0"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Send(s.mail, s.data);
    EXPECT_EQ(Lamps(), s.lamps);
    EXPECT_EQ(menu.Take(), s.toMenu);
  }
  EXPECT_TRUE(boxes.Take().empty());
}

TEST_F(PhysioCtrlTest, AKeyThatCannotOpenThePhysioMenuStopsHere) {
  struct Case {
    const char* what;
    bool plugged, itemMasked, frozen, ecgImage;
    std::vector<std::string> boxes;
  };
  const Case cases[] = {
      {"live without the module", false, false, false, true,
       {"Tips: The physio module was broken or not installed. It is not valid!"}},
      {"live, the physio menu unavailable", true, true, false, true, {}},
      {"frozen with nothing to review", true, false, true, true, {}},
      {"no ECG image in the display", true, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Plug(c.plugged);
    GetFuncItemCatalog().SetItemFlags(HPhysioCtrl::kPhysioMenuItem, FUNC_FLAG_MASKED, c.itemMasked);
    context.info.frozen = c.frozen ? 1 : 0;
    for (int32_t i = 0; i < HECGImg::kImages; ++i) controllers.GetEcgImage(i)->SetLive(!c.frozen);
    ecgLink.proxy = c.ecgImage ? reinterpret_cast<intptr_t>(&controllers.GetEcgImage(0)->GetQueryProxy()) : 0;
    Send(HPhysioCtrl::kPhysioKeyMail, 0);
    EXPECT_EQ(Lamps(), "0000");
    EXPECT_TRUE(menu.Take().empty());
    EXPECT_EQ(boxes.Take(), c.boxes);
  }
  // Without an ECG image the title still opens the menu; no lamp to light.
  Send(HPhysioCtrl::kMenuKindMail, 25);
  EXPECT_EQ(menu.Take(), std::vector<std::string>{"25019:25"});
  EXPECT_EQ(Lamps(), "0000");
}

}  // namespace
