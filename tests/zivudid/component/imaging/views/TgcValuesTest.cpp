// The shared TGC values: each operation's limits, and which probe links
// hear of the set (the input event and the sliders the panel path reads).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "zivudid/component/imaging/views/HTgcValues.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
// Runs the shared TGC operations under chosen probe link types and checks the stored values and
// what was sent. The values, link type and input ring outlive a test, so SetUp saves the link and
// TearDown restores it, refills the values and empties the ring.
class TgcValues : public testing::Test {
 protected:
  void SetUp() override {
    m_link = HProbeLink::GetInstance().GetLinkType();
    ResetInputRing();
  }
  void TearDown() override {
    HProbeLink::GetInstance().SetLinkType(m_link);
    GetTgcArray().fill(TGC_DEFAULT_VALUE);
    ResetInputRing();
  }
  // Whether the set went out: its event, and the sliders holding it.
  static bool Sent() {
    HInputEvent event{};
    // Popping consumes the event, so call this once per operation: a second call finds the ring
    // empty and returns false.
    const bool posted = PopInputEventIfType(event, INPUT_ADJUST);
    ResetInputRing();
    return posted && std::equal(GetTgcArray().begin(), GetTgcArray().end(), GetSliderArray());
  }
  int32_t m_link = 0;
};
}  // namespace

TEST_F(TgcValues, EachOperationIsSentToTheLinksItServes) {
  const struct {
    const char* what;
    void (*run)();
    std::vector<int32_t> sentOnLinks;
  } cases[] = {
      {"reset", [] { ResetTgcValues(); }, {0, 1, 4, 5}},
      {"set", [] { SetTgcValue(70, 2); }, {1, 4, 5}},
      {"adjust", [] { AdjustTgcValue(5, 2); }, {0, 1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases)
    for (int32_t link = 0; link <= 5; ++link) {
      SCOPED_TRACE(testing::Message() << c.what << " on link " << link);
      HProbeLink::GetInstance().SetLinkType(link);
      // Values carry over from link to link, but a leftover event would count as this run's.
      ResetInputRing();
      c.run();
      // Checks silence too: "set" on link 0 must leave Sent() false.
      EXPECT_EQ(Sent(), std::count(c.sentOnLinks.begin(), c.sentOnLinks.end(), link) == 1);
    }
}

TEST_F(TgcValues, ValuesStayWithinTheirRange) {
  HProbeLink::GetInstance().SetLinkType(1);
  // From 50 each: 130 stops at 100, -4 at 0, 50 - 90 at 0, and 50 + 30 gives 80; zones 8 and -1
  // change nothing.
  SetTgcValue(130, 0);
  SetTgcValue(-4, 1);
  SetTgcValue(40, 8);
  AdjustTgcValue(-90, 2);
  AdjustTgcValue(30, 3);
  AdjustTgcValue(7, -1);
  EXPECT_EQ(std::vector<uint8_t>(GetTgcArray().begin(), GetTgcArray().end()),
            (std::vector<uint8_t>{100, 0, 0, 80, 50, 50, 50, 50}));
  ResetTgcValues();
  EXPECT_EQ(std::vector<uint8_t>(GetTgcArray().begin(), GetTgcArray().end()), std::vector<uint8_t>(TGC_ZONES, 50));
}
