// The back-end controllers' reset, and the contrast display's switches and
// the cine compare switch beside them as the controllers keep them.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"
#include "zivudid/component/imaging/image/HSystemBodyMarkParaKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

using Heard = std::tuple<int32_t, uint16_t, intptr_t>;  // mail, param, data

// A change is published with its value; the back end's reset (a return to
// live as well as a probe start) puts both contrast pictures back, the
// tissue one on the right, and the compare off.
TEST(ContrastSwitches, AChangeIsPublishedAndTheResetShowsBothTissueRightNoCompare) {
  HBackendControllers controllers{nullptr};
  struct Ear : HObject {
    Ear() : HObject(nullptr, HObject::AutoId{}) {
      SubscribeMail(HContrastDualLive::kChange, HContrastDualLive::kObjectId);
      SubscribeMail(HContrastBImgOnLeft::kChange, HContrastBImgOnLeft::kObjectId);
      SubscribeMail(HCineCompareOnOff::kChange, HCineCompareOnOff::kObjectId);
    }
    void OnMail(HMessage& r) override { heard.emplace_back(r.mailId, r.param, r.data); }
    std::vector<Heard> heard;
  } ear;
  HObject asker;
  auto value = [&](int32_t id, int32_t mail) { return asker.SendMail(id, mail, ParaOp::kQuery, 0); };
  EXPECT_EQ(value(HContrastDualLive::kObjectId, HContrastDualLive::kMail), 1) << "both pictures at the start";
  EXPECT_EQ(value(HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail), 0);
  for (int32_t full : {0, 1}) {
    SCOPED_TRACE(full);
    ear.heard.clear();
    asker.SendMail(HContrastDualLive::kObjectId, HContrastDualLive::kMail, ParaOp::kToggle, 0);
    asker.SendMail(HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail, ParaOp::kToggle, 0);
    asker.SendMail(HCineCompareOnOff::kObjectId, HCineCompareOnOff::kMail, ParaOp::kSet, 1);
    EXPECT_EQ(ear.heard, (std::vector<Heard>{{HContrastDualLive::kChange, ParaOp::kPublish, 0},
                                             {HContrastBImgOnLeft::kChange, ParaOp::kPublish, 1},
                                             {HCineCompareOnOff::kChange, ParaOp::kPublish, 1}}));
    ear.heard.clear();
    controllers.Reinitialise(full);
    EXPECT_EQ(ear.heard, (std::vector<Heard>{{HContrastDualLive::kChange, ParaOp::kPublish, 1},
                                             {HContrastBImgOnLeft::kChange, ParaOp::kPublish, 0},
                                             {HCineCompareOnOff::kChange, ParaOp::kPublish, 0}}));
    EXPECT_EQ(value(HContrastDualLive::kObjectId, HContrastDualLive::kMail), 1);
    EXPECT_EQ(value(HContrastBImgOnLeft::kObjectId, HContrastBImgOnLeft::kMail), 0);
    EXPECT_EQ(value(HCineCompareOnOff::kObjectId, HCineCompareOnOff::kMail), 0);
  }
}

// The reset starts each controller over: the colour box gives the
// trackball up, the body-mark records are empty again, and each controller
// made beside them resets, in its turn, at every reset.
TEST(BackendReset, TheColourBoxLetsGoTheBodyMarksEmptyAndEachAddedResetRuns) {
  HBackendControllers controllers{nullptr};
  struct Finder : HObject {
    Finder() : HObject(nullptr, COLOR_BOX_FINDER_ID) {}
    void OnMail(HMessage& r) override { mails.push_back(r.mailId); }
    std::vector<int32_t> mails;
  } finder;
  std::vector<int32_t> order;
  controllers.AddReset([&] { order.push_back(1); });
  controllers.AddReset([&] { order.push_back(2); });
  HObject asker;
  // Colour shown over a live picture: the box holds the trackball.
  asker.SendMail(HColorModeCtrl::kObjectId, FE_COLOUR_KIND_SHOWN, 0, 1);
  ASSERT_EQ(finder.mails, std::vector<int32_t>{FINDER_MAIL_ACTIVATE});
  HSystemBodyMarkParaKeeper::Record marks{};
  marks.fill(7);
  asker.SendMail(HSystemBodyMarkParaKeeper::kObjectId, HSystemBodyMarkParaKeeper::kWriteMail, 1,
                 reinterpret_cast<intptr_t>(marks.data()));
  const auto* keeper = dynamic_cast<const HSystemBodyMarkParaKeeper*>(FindObjectById(HSystemBodyMarkParaKeeper::kObjectId));
  ASSERT_NE(keeper, nullptr);
  ASSERT_EQ(keeper->GetSlot(1), marks);
  controllers.Reinitialise(0);
  EXPECT_EQ(finder.mails, (std::vector<int32_t>{FINDER_MAIL_ACTIVATE, FINDER_MAIL_DEACTIVATE}));
  int32_t id = 0;
  std::memcpy(&id, keeper->GetSlot(1).data(), sizeof id);
  EXPECT_EQ(id, -1) << "the body-mark record is kept";
  controllers.Reinitialise(1);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 1, 2}));
  EXPECT_EQ(finder.mails.size(), 2u) << "a hidden box is hidden again";
}

}  // namespace
