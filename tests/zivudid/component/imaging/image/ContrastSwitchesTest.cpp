// The contrast display's switches and the cine compare switch beside them,
// as the back-end controllers keep them.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "zivudid/application/UltraSys/Para/HAMOnOff.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HContrastSwitches.h"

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

}  // namespace
