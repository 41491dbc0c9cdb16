// The line whose parts go to the external device: its first point at the B
// view's reference point, its parts in millimetres, the device's text, and
// nothing at all outside single-B display.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/CaliperScreen.h"
#include "zivudid/component/measure/calipers/HRulerSpall.h"
#include "zivudid/component/measure/calipers/HTwoAnchorDrawer.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"

namespace spall_calipers {

TEST(SpallText, EachPartCutToFourCharactersInTheDirectionsOrder) {
  EXPECT_EQ(HRulerSpall::DeviceText(2.0f, 5.0f, false), "X/0/2.00/5.00/0/Z");
  EXPECT_EQ(HRulerSpall::DeviceText(2.0f, 5.0f, true), "X/2.00/0/5.00/0/Z");
  EXPECT_EQ(HRulerSpall::DeviceText(123.45f, 5.123456f, true), "X/123./0/5.12/0/Z");
  EXPECT_EQ(HRulerSpall::DeviceText(0.0f, 0.0f, true), "X/0.00/0/0.00/0/Z");
}

class Recorded : public HMeasSerialOutput {
 public:
  explicit Recorded(std::vector<std::pair<uint32_t, std::string>>& sent) : m_sent(sent) {}
  bool Send(uint32_t baud, const std::string& text) override {
    m_sent.emplace_back(baud, text);
    return true;
  }

 private:
  std::vector<std::pair<uint32_t, std::string>>& m_sent;
};

// A B view in the display of the code, its reference point at (200, 100).
class WideView : public HRulerView {
 public:
  HRect GetImageRegion() override { return HRect(0, 0, 300, 200); }
  float GetMmPerPixel() override { return 0.1f; }
  int32_t GetDisplayModeCode() override { return code; }
  bool GetReferencePoint(HPoint& p) override {
    p = HPoint(200, 100);
    return true;
  }
  int32_t code = 4353;
};

class SpallCalipers : public CaliperScreen {
 protected:
  SpallCalipers() { GetMeasSerialOutputHolder().Set(new Recorded(sent)); }
  ~SpallCalipers() override { GetMeasSerialOutputHolder().DeleteHeld(); }
  std::unique_ptr<HRuler> Ruler() {
    HRulerRequest r;
    r.methodCode = 90;
    return std::unique_ptr<HRuler>(CreateCaliperRuler(screen, &wide, r));
  }
  WideView wide;
  std::vector<std::pair<uint32_t, std::string>> sent;
};

// The first [Set] takes the reference point (200, 100) with the cursor
// elsewhere; the second at (180, 150) ends the line: 2 mm across, 5 mm
// down, leftwards, sent at 1200 baud.
TEST_F(SpallCalipers, TheFirstPointIsTheReferenceAndTheSecondSendsTheParts) {
  std::unique_ptr<HRuler> ruler = Ruler();
  ASSERT_STREQ(ruler->GetClassName(), "HRulerSpall");
  auto* spall = static_cast<HRulerSpall*>(ruler.get());
  ASSERT_TRUE(spall->IsEnabled());
  ruler->MoveTo(40, 30);
  spall->Press();
  const auto* drawer = static_cast<const HTwoAnchorDrawer*>(ruler->GetDrawer());
  EXPECT_EQ(drawer->Line().Start(), HPoint(200, 100)) << "wherever the cursor stood";
  EXPECT_TRUE(sent.empty());
  ruler->MoveTo(180, 150);
  spall->Press();
  ASSERT_TRUE(ruler->IsFinished());
  std::vector<HRulerValue> set;
  ruler->FillResults(set);
  ASSERT_EQ(set.size(), 2u);
  EXPECT_EQ(set[0].meaning, 0);
  EXPECT_NEAR(set[0].value, 2.0f, 1e-5f);
  EXPECT_EQ(set[1].meaning, 1);
  EXPECT_NEAR(set[1].value, 5.0f, 1e-5f);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].first, 1200u);
  EXPECT_EQ(sent[0].second, "X/0/2.00/5.00/0/Z");
  spall->Press();
  EXPECT_EQ(sent.size(), 1u) << "a finished line sends nothing more";
}

TEST_F(SpallCalipers, OutsideSingleBTheSetIsIgnored) {
  for (int32_t code : {0, 4354}) {
    wide.code = code;
    std::unique_ptr<HRuler> ruler = Ruler();
    auto* spall = static_cast<HRulerSpall*>(ruler.get());
    EXPECT_FALSE(spall->IsEnabled()) << code;
    spall->Press();
    ruler->MoveTo(180, 150);
    spall->Press();
    EXPECT_FALSE(ruler->IsStarted()) << code;
  }
  EXPECT_TRUE(sent.empty());
}

}  // namespace spall_calipers
