// A batch's changes travel from the chief controller through the view
// observer to the image layer and down its views; the image observer has the
// play-parameter table apply what is pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HCinePlayParaTable.h"
#include "zivudid/component/imaging/views/HImageLayer.h"

namespace {

std::vector<std::string> g_heard;

// Notes the change-set mails that reach it and the changes it follows.
template <class Base>
class Noting : public Base {
 public:
  template <class... A>
  explicit Noting(const char* name, A... args) : Base(args...), m_name(name) {}
  void OnMail(HMessage& r) override {
    g_heard.push_back(m_name + (r.mailId == CHANGE_SET_MAIL ? ":set" : ":" + std::to_string(r.param) + "," +
                                                                            std::to_string(r.data)));
    Base::OnMail(r);
  }

 private:
  std::string m_name;
};

TEST(ChangeViews, ABatchReachesTheLayersViewsAndTheImageSideOnce) {
  ResetObjectIds();
  g_heard.clear();
  UltraImgSysChiefCtrl chief(nullptr);
  HChangeObserverForView view;
  HChangeObserverForImage image;
  chief.AddObserver(&view);
  chief.AddObserver(&image);
  HImageLayer layer(nullptr, IMAGE_LAYER_ID);
  auto* group = new Noting<HChangeInterestedGraphGroup>("group", &layer, 4001, 0, 0, 100, 100);
  auto* dock = new Noting<HChangeInterestedDockGraphGroup>("dock", &layer, 4002, 0, 0, 100, 100);
  auto* widget = new Noting<HChangeInterestedColorChangableWidget>("widget", group, 4003, 0, 0, 10, 10);
  group->AddInterest(1916, 3500);
  dock->AddInterest(1916, CHANGE_ANY_OBJECT);
  widget->AddInterest(7, 3501);
  const int32_t applied = HCinePlayParaTable::Instance().GetApplyCount();

  {
    HChiefChangeScope batch;
    HChangeCollector::Record({3500, 1916, 65, 7});
    HChangeCollector::Record({3501, 7, 4, 2});
  }
  EXPECT_EQ(g_heard, (std::vector<std::string>{"dock:set", "dock:65,7", "group:set", "group:65,7", "widget:set",
                                               "widget:4,2"}));
  EXPECT_EQ(HCinePlayParaTable::Instance().GetApplyCount(), applied + 1);

  // An empty set stops at the layer.
  g_heard.clear();
  { HChiefChangeScope batch; }
  EXPECT_TRUE(g_heard.empty());
  EXPECT_EQ(HCinePlayParaTable::Instance().GetApplyCount(), applied + 2);
}

}  // namespace
