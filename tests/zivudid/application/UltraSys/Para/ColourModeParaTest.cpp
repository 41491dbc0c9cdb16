// The front-end colour mode: its four values read and written whole, what a
// change publishes and asks of the colour region, and the scan mode that
// follows it through the dependency graph.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "ParaTestSupport.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HScanModePara.h"

namespace {

using Values = std::array<int32_t, 4>;

// Logs the mails a parameter sends to one object.
class MailLog : public HObject {
 public:
  MailLog(int32_t id, std::vector<std::pair<int32_t, uint16_t>>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& record) override { m_log->emplace_back(record.mailId, record.param); }

 private:
  std::vector<std::pair<int32_t, uint16_t>>* m_log;
};

class ColourModeTest : public ::testing::Test {
 protected:
  Values Read() {
    Values v{-9, -9, -9, -9};
    SendParaMail(colour, ColorModeMail::kBlock, ParaOp::kQuery, reinterpret_cast<intptr_t>(v.data()));
    return v;
  }
  void Write(Values v) { SendParaMail(colour, ColorModeMail::kBlock, ParaOp::kSet, reinterpret_cast<intptr_t>(v.data())); }

  ChangeWatch parent;
  HFeColorMode colour{&parent};
  std::vector<std::pair<int32_t, uint16_t>> regionMails, geometryMails;
  MailLog lineRange{3611, &regionMails}, pointRange{3645, &regionMails};
  MailLog trapezoid{3579, &geometryMails}, steer{3637, &geometryMails};
};

TEST_F(ColourModeTest, ARecordSetChangesOnlyWhatItNamesAndPublishesIt) {
  PublishTap bColour(2011), main(1979), mColour(2012);
  Write({-1, 2, -1, -1});
  EXPECT_EQ(Read(), (Values{0, 2, 0, 0}));
  EXPECT_EQ(bColour.seen, (std::vector<std::pair<uint16_t, intptr_t>>{{ParaOp::kPublish, 2}}));
  EXPECT_TRUE(main.seen.empty());
  EXPECT_EQ(regionMails, (std::vector<std::pair<int32_t, uint16_t>>{{24375, ParaOp::kRecalculate},
                                                                    {24410, ParaOp::kRecalculate}}));
  EXPECT_EQ(parent.Count(kParaChangeBegin), 1);

  // The same record again changes nothing: no change, nothing published.
  Write({-1, 2, -1, -1});
  EXPECT_EQ(bColour.seen.size(), 1u);
  EXPECT_EQ(parent.Count(kParaChangeBegin), 1);

  // Colour M straightens the B scan; values are kept in their limits.
  Write({5, 9, -1, 3});
  EXPECT_EQ(Read(), (Values{1, 4, 0, 3}));
  EXPECT_EQ(geometryMails, (std::vector<std::pair<int32_t, uint16_t>>{{24355, ParaOp::kSet}, {24396, ParaOp::kSet}}));
  EXPECT_EQ(mColour.seen.back().second, 3);
}

TEST_F(ColourModeTest, AnswersOnlyItsQueriesAndTheRecordSet) {
  Write({1, 3, 1, 2});
  struct Ask {
    int32_t mail;
    intptr_t answer;
  };
  for (const Ask& a : {Ask{24487, 3}, Ask{24501, 1}, Ask{24488, 2}, Ask{24496, 1}})
    EXPECT_EQ(SendParaMail(colour, a.mail, ParaOp::kQuery, 0).result, a.answer) << a.mail;
  // Steps, resets by mail and sets of single values are not taken.
  for (uint8_t op : {ParaOp::kStepUp, ParaOp::kStepDown, ParaOp::kReset, ParaOp::kToggle})
    SendParaMail(colour, ColorModeMail::kBlock, op, 0);
  SendParaMail(colour, 24487, ParaOp::kSet, 0);
  EXPECT_EQ(Read(), (Values{1, 3, 1, 2}));
}

TEST_F(ColourModeTest, TheScanModeFollowsColourOnAndOff) {
  HScanModePara mode(&parent);
  SendParaMail(mode, HScanModePara::kMailId, ParaOp::kSet, 0);
  Write({-1, 1, -1, -1});
  EXPECT_EQ(mode.GetValue(), 8);
  Write({-1, 0, -1, -1});
  EXPECT_EQ(mode.GetValue(), 0);
}

}  // namespace
