#include <gtest/gtest.h>

#include "zivudid/application/HPeriDevHandShake.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

class HandShake : public ::testing::Test {
 protected:
  HandShake() {
    InstallCommonTimer(&clock);
    InitTimers();
    // It lives for the whole program; a test before this one may have
    // emptied the id table it is entered in.
    HPeriDevHandShake::GetInstance().SetObjectId(PERI_HANDSHAKE_ID);
  }
  ~HandShake() override {
    StopAllTimers();
    InstallCommonTimer(nullptr);
  }
  bool Pass(uint64_t us) {
    clock.Advance(us);
    return ServiceTimers();
  }
  HManualCommonTimerImp clock;
  HObject sender;
};

}  // namespace

TEST_F(HandShake, KeepAliveRunsUntilTheTotalAndAZeroPeriodIsRefused) {
  HPeriDevHandShake& h = HPeriDevHandShake::GetInstance();
  // Total 1000 ms every 300 ms: frames at 300, 600, 900 and 1200 ms.
  ASSERT_EQ(sender.SendMail(PERI_HANDSHAKE_ID, HANDSHAKE_MAIL_KEEP_ALIVE, 300, 1000), 1);
  EXPECT_TRUE(h.IsKeepAliveRunning());
  EXPECT_FALSE(Pass(299999));
  for (uint32_t n = 1; n <= 4; ++n) {
    EXPECT_TRUE(Pass(n == 1 ? 1 : 300000)) << n;
    EXPECT_EQ(h.GetFramesSent(), n);
  }
  EXPECT_FALSE(h.IsKeepAliveRunning());
  EXPECT_FALSE(Pass(300000));
  EXPECT_EQ(h.GetFramesSent(), 4u);
  // A period of 0 would never reach the total.
  EXPECT_EQ(sender.SendMail(PERI_HANDSHAKE_ID, HANDSHAKE_MAIL_KEEP_ALIVE, 0, 1000), 0);
  EXPECT_FALSE(h.IsKeepAliveRunning());
  EXPECT_FALSE(Pass(0));
  // Without a total the ECG module's version is read: there is none here.
  EXPECT_EQ(sender.SendMail(PERI_HANDSHAKE_ID, HANDSHAKE_MAIL_KEEP_ALIVE, 300, 0), 0);
}

TEST_F(HandShake, VersionGoesIntoTheCallersThreeBytes) {
  HPeriDevHandShake& h = HPeriDevHandShake::GetInstance();
  h.SetVersion(0x0203, 7);
  uint8_t out[3] = {};
  sender.SendMail(PERI_HANDSHAKE_ID, HANDSHAKE_MAIL_VERSION, 0, reinterpret_cast<intptr_t>(out));
  EXPECT_EQ(out[0], 0x03);
  EXPECT_EQ(out[1], 0x02);
  EXPECT_EQ(out[2], 7);
  sender.SendMail(PERI_HANDSHAKE_ID, HANDSHAKE_MAIL_VERSION, 0, 0);  // null: nothing
}
