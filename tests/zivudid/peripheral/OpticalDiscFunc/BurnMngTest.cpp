// The burn manager's gate: one job at a time, a cancel that names another
// job stops nothing, and once the machine goes off (or into standby) no job
// starts, unless a screen with disc work of its own objects first.
#include <gtest/gtest.h>

#include <vector>

#include "support/TempRoot.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

namespace {

struct Ended {
  static std::vector<int32_t>& Results() {
    static std::vector<int32_t> results;
    return results;
  }
  static void OnNotice(int32_t kind, const int32_t* values) {
    if (kind == BURN_NOTICE_FINISHED) Results().push_back(values[BURN_VALUE_PROGRESS]);
  }
};

class Objector : public HQueryUser {
 public:
  bool CanPowerOff() override { return powerOff; }
  bool CanStandby() override { return standby; }
  bool powerOff = true, standby = true;
};

class BurnMngTest : public ::testing::Test {
 protected:
  BurnMngTest() {
    mng->ResetPowerState();
    mng->AddBurnCallback(&Ended::OnNotice);
    Ended::Results().clear();
    root.WriteFile("D:\\a.bin", "abc");
  }
  ~BurnMngTest() override {
    mng->HoldJobs(false);
    mng->CancelDiscBurn();
    mng->WaitForIdle(500);
    mng->RemoveBurnCallback(&Ended::OnNotice);
    mng->ResetPowerState();
  }
  // A job that waits before its first file until it is cancelled.
  int32_t StartHeld(int32_t& job) {
    mng->HoldJobs(true);
    return mng->StartDiscBurn(list, &job, 0);
  }
  TempRoot root;
  HBurnMng* mng = HBurnMng::Instance();
  HBurnList list{{"D:\\a.bin", "\\a.bin"}};
};

TEST_F(BurnMngTest, ACancelStopsOnlyTheJobItNames) {
  int32_t job = 0, other = 0;
  ASSERT_EQ(StartHeld(job), BURN_ACCEPTED);
  EXPECT_EQ(mng->StartDiscBurn(list, &other, 0), BURN_BUSY);
  EXPECT_FALSE(mng->StopDiscBurn(job + 1));
  EXPECT_FALSE(mng->StopDiscBurn(job - 1));
  EXPECT_TRUE(mng->IsBusy());
  EXPECT_TRUE(mng->StopDiscBurn(job));
  ASSERT_EQ(mng->WaitForIdle(500), 0);
  EXPECT_EQ(Ended::Results(), std::vector<int32_t>{BURN_RESULT_CANCELLED});
  EXPECT_FALSE(mng->StopDiscBurn(job)) << "nothing runs any more";
  int32_t next = 0;
  ASSERT_EQ(StartHeld(next), BURN_ACCEPTED);
  EXPECT_GT(next, job);
  EXPECT_FALSE(mng->StopDiscBurn(job)) << "the old id is not the new job's";
  EXPECT_TRUE(mng->IsBusy());
}

TEST_F(BurnMngTest, NoJobStartsOnceTheMachineGoesOffOrToStandby) {
  Objector screen;
  ASSERT_TRUE(mng->AddBurnQueryUser(&screen));
  EXPECT_FALSE(mng->AddBurnQueryUser(&screen));
  struct Case {
    const char* what;
    bool powerOff, standby;  // the screen's answers
    bool offAgreed, standbyAgreed;
    int32_t start;
  } cases[] = {
      {"the screen objects to both", false, false, false, false, BURN_ACCEPTED},
      {"standby agreed", false, true, false, true, BURN_NO_MANAGER},
      {"power-off agreed", true, false, true, false, BURN_NO_MANAGER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mng->ResetPowerState();
    mng->AddBurnQueryUser(&screen);
    screen.powerOff = c.powerOff;
    screen.standby = c.standby;
    EXPECT_EQ(mng->QueryStandby(), c.standbyAgreed);
    EXPECT_EQ(mng->QueryPowerOff(), c.offAgreed);
    int32_t job = 0;
    EXPECT_EQ(mng->StartDiscBurn(list, &job, 0), c.start);
    mng->CancelDiscBurn();
    mng->WaitForIdle(500);
  }
  // Standby ends: jobs start again; a running job objects to standby.
  mng->ResetPowerState();
  ASSERT_TRUE(mng->QueryStandby());
  mng->EndStandby();
  int32_t job = 0;
  ASSERT_EQ(StartHeld(job), BURN_ACCEPTED);
  EXPECT_FALSE(mng->QueryStandby());
  // A power-off once agreed stays: a running job does not object to it.
  EXPECT_TRUE(mng->QueryPowerOff());
  EXPECT_TRUE(mng->StopDiscBurn(job));
  ASSERT_EQ(mng->WaitForIdle(500), 0);
  EXPECT_EQ(mng->StartDiscBurn(list, &job, 0), BURN_NO_MANAGER);
}

}  // namespace

// The disc option asked again on every reload: 2 burns UDF, anything else
// the store answers burns ISO 9660; without a source the format stays.
TEST_F(BurnMngTest, AReloadTakesTheDiscOptionItIsAnswered) {
  const int32_t kept = mng->GetDiscFormat();
  intptr_t answer = 0;
  mng->SetFormatSource([&answer] { return answer; });
  const struct {
    intptr_t answer;
    int32_t format;
  } cases[] = {{2, BURN_FORMAT_UDF}, {1, BURN_FORMAT_ISO}, {2, BURN_FORMAT_UDF}, {0, BURN_FORMAT_ISO},
               {2, BURN_FORMAT_UDF}, {3, BURN_FORMAT_ISO}, {2, BURN_FORMAT_UDF}, {-1, BURN_FORMAT_ISO}};
  for (const auto& c : cases) {
    answer = c.answer;
    mng->ReloadBurnFormat();
    EXPECT_EQ(mng->GetDiscFormat(), c.format) << "answer " << c.answer;
  }
  mng->SetFormatSource(nullptr);
  mng->SetDiscFormat(BURN_FORMAT_UDF);
  mng->ReloadBurnFormat();
  EXPECT_EQ(mng->GetDiscFormat(), BURN_FORMAT_UDF) << "no source: the format stays";
  mng->SetDiscFormat(kept);
}
