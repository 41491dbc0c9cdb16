#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HInterrupt.h"
#include "zivudid/application/HPeriDevHandShake.h"
#include "zivudid/application/HZivudidApp.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/keyboard/HPortNotify.h"
#include "zivudid/framework/widgets/HCommonDlgManager.h"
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

namespace {

TEST(PortNotify, OnlyAnUnmutedKeyPortWakesTheApplicationThread) {
  struct Case {
    int32_t mute0, index;
    bool raised;
  } cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {0, 3, false}, {0, -1, false}};
  for (const Case& c : cases) {
    InitInterrupts();
    InstallInterrupt(KEY_PORT_DATA_LINE, 0, 7003, 1, 0, 0);
    ClearPortNotifyMutes();
    SetPortNotifyMute(c.mute0, 0);
    SetPortNotifyMute(1, 7);  // outside the table: ignored
    NotifyPortData(c.index);
    EXPECT_EQ((PendingInterrupts() & KEY_PORT_DATA_LINE) != 0, c.raised) << c.mute0 << " " << c.index;
  }
  ClearPortNotifyMutes();
  InitInterrupts();
}

// A host clock that stands where the test puts it.
class StillClock : public HOperationSystem::HRealTimeClockBase {
 public:
  StillClock(int32_t y, int32_t mo, int32_t d, int32_t h) : m_y(y), m_mo(mo), m_d(d), m_h(h) {}
  int32_t GetDate(int32_t* y, int32_t* mo, int32_t* d) override {
    if (y) *y = m_y;
    if (mo) *mo = m_mo;
    if (d) *d = m_d;
    return 0;
  }
  int32_t SetDate(int32_t, int32_t, int32_t) override { return 0; }
  int32_t GetTime(int32_t* h, int32_t* mi, int32_t* s, int32_t* ms) override {
    if (h) *h = m_h;
    if (mi) *mi = 0;
    if (s) *s = 0;
    if (ms) *ms = 0;
    return 0;
  }
  int32_t SetTime(int32_t, int32_t, int32_t, int32_t) override { return 0; }

 private:
  int32_t m_y, m_mo, m_d, m_h;
};

// Notes the boxes the common-dialog manager is asked to show.
class BoxRecorder : public HObject {
 public:
  explicit BoxRecorder(HObject* parent) : HObject(parent, COMMON_DLG_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    auto* info = reinterpret_cast<MUFBoxInfo*>(r.data);
    if (info) texts.emplace_back(info->GetText() ? info->GetText() : "");
    delete info;
  }
  std::vector<std::string> texts;
};

TEST(SystemClock, AClockAtItsEpochIsReportedOnceDialogsAreAllowed) {
  struct Case {
    int32_t year, hour;
    bool warned;
  } cases[] = {{1970, 0, true}, {1970, 1, false}, {2026, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " " << c.hour);
    ResetObjectIds();
    HObject root(nullptr, HObject::AutoId{});
    Stub app(&root, 1, 0x400A, 0);  // dialogs not allowed yet
    BoxRecorder boxes(&root);
    auto* clock = new HZivudidSysTimer(&root, new StillClock(c.year, 1, 1, c.hour));
    EXPECT_EQ(clock->WasAtEpoch(), c.warned);
    clock->ReadClock();  // a refresh while dialogs are refused: nothing yet
    EXPECT_TRUE(boxes.texts.empty());
    app.SetAnswer(1);
    clock->ReadClock();
    clock->ReadClock();  // no longer listening
    EXPECT_EQ(boxes.texts,
              c.warned ? std::vector<std::string>{"System time is in exception, please check backup battery."}
                       : std::vector<std::string>{});
    delete clock;
  }
  ResetObjectIds();
}

}  // namespace
