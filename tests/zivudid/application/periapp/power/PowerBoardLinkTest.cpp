// The power board's controller and its report intake against a
// pseudo-terminal standing in for the board: what goes on the line byte for
// byte, answers that come cut in pieces or behind other frames, silence,
// and the reports the board sends on its own reaching the battery icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PowerBytes.h"
#include "src/kernel/HInterrupt.h"
#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/BatMonitor/HBatMonitor.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"

namespace {

uint32_t g_now = 1000;
int32_t g_slept = 0;
uint32_t FakeTicks() { return g_now; }
void FakeSleep(int32_t ticks) {
  g_slept += ticks;
  g_now += static_cast<uint32_t>(ticks);
}

bool Traced(const std::string& text) {
  const std::vector<std::string> lines = PowerTraceLines();
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}

class PowerLink : public ::testing::Test {
 protected:
  PowerLink() {
    ResetObjectIds();
    InitInterrupts();
    ClearPowerTrace();
    HPeriPortManager& manager = HPeriPortManager::Instance();
    manager.ReleasePortTables();
    EXPECT_TRUE(board.IsReady());
    EXPECT_TRUE(manager.CreateChannel(PORT_SLOT_POWER_BOARD, 15, board.SlavePath()));
    g_now = 1000;
    g_slept = 0;
    ctr().SetClock(&FakeTicks, &FakeSleep);
    ctr().SetAnswerTimeoutUs(300000);
  }
  ~PowerLink() override {
    HKT30MonitorCtr::Release();
    HPeriPortManager::Instance().ReleasePortTables();
    InitInterrupts();
    ResetObjectIds();
  }
  static HKT30MonitorCtr& ctr() { return HKT30MonitorCtr::Instance(); }
  // The board answers a reset, as the program's start-up asks for.
  void ResetBoard() {
    ASSERT_TRUE(board.Write({134, 0, 0, 1}));
    ASSERT_TRUE(ctr().Reset());
    EXPECT_EQ(board.Read(2), (Bytes{134, 1}));
  }
  // The bytes from the board, once the reader put them all into the
  // channel's ring.
  void Arrive(const Bytes& bytes) {
    ASSERT_TRUE(board.Write(bytes));
    auto* tty = dynamic_cast<CComPort*>(HPeriPortManager::Instance().GetPort(PORT_SLOT_POWER_BOARD));
    ASSERT_NE(tty, nullptr);
    while (tty->ReceiveRing().Count() < static_cast<int32_t>(bytes.size()))
      ASSERT_TRUE(WaitChunks(tty->ReceivedEvent())) << "the reader got nothing";
  }
  PtyLine board;
};

// The frame lengths as the line delivers the board's bytes, in one read or
// in pieces: the port's queue holds only whole frames, in their order.
TEST_F(PowerLink, TheLineDeliversWholeFramesIntoThePortsQueue) {
  const Bytes status = {128, 3, 80, 75, 0, 0, 0, 0, 12, 0, 0, 14, 9};
  const struct {
    const char* what;
    std::vector<Bytes> pieces;
    Bytes afterFirst;  // the queue once the first piece was parsed
    Bytes queued;      // and once the last was
  } cases[] = {
      {"two answers back to back", {{144, 5, 146, 6}}, {144, 5, 146, 6}, {144, 5, 146, 6}},
      {"yes and no pass as they come", {{6, 7, 129, 9}}, {6, 7, 129, 9}, {6, 7, 129, 9}},
      {"bytes that start no frame are dropped", {{0x10, 0x22, 188, 0x33}}, {188}, {188}},
      {"an answer cut in two", {{128, 3, 80}, {75, 0, 0, 0, 0, 12, 0, 0, 14, 9}}, {}, status},
      {"a 176 cut short by a new code", {{176, 1, 2}, {3, 181, 0, 55}}, {}, {181, 0, 55}},
      {"a whole one before an unfinished one", {Cat({status, {182, 0}}), {1, 2}}, status,
       Cat({status, {182, 0, 1, 2}})},
      {"the identity text with 22 behind waits, with 23 it passes", {Identity(23), {'3'}}, {}, Identity(24)},
      {"it cuts a frame short", {Cat({{178, 1, 2}, Identity(24)})}, Identity(24), Identity(24)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ctr().Port().Queue().clear();
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      Arrive(c.pieces[i]);
      ctr().Port().ParseReceived();
      const std::deque<uint8_t>& q = ctr().Port().Queue();
      EXPECT_EQ(Bytes(q.begin(), q.end()), i == 0 ? c.afterFirst : i + 1 == c.pieces.size() ? c.queued : Bytes{})
          << "after piece " << i;
    }
  }
}

TEST_F(PowerLink, ARequestGoesOutByteForByteAndItsAnswerIsTakenWhenWhole) {
  ResetBoard();
  // The answer comes cut in two, behind a report the board sent on its own.
  std::thread feeder([this] {
    board.Read(2);
    board.Write({181, 0, 40, 128, 3, 80, 75});
    board.Write({0, 0, 0, 0, 12, 0, 0, 14, 2});
  });
  uint8_t status[13] = {};
  EXPECT_TRUE(ctr().ShakeHand(status));
  feeder.join();
  EXPECT_EQ(Bytes(status, status + 13), (Bytes{128, 3, 80, 75, 0, 0, 0, 0, 12, 0, 0, 14, 2}));
  ctr().Port().ParseReceived();
  EXPECT_EQ(Bytes(ctr().Port().Queue().begin(), ctr().Port().Queue().end()), (Bytes{181, 0, 40}))
      << "the report stays for the intake";
}

TEST_F(PowerLink, SilenceEndsTheWaitAtItsTimeOut) {
  ResetBoard();
  int32_t version = 0;
  EXPECT_FALSE(ctr().GetFirmwareVer(version));
  EXPECT_TRUE(Traced("HKT30MonitorCtr::GetFirmwareVer failed!"));
  EXPECT_EQ(board.Read(2), (Bytes{131, 2})) << "the request went out";
  // Some failures are told on the standard output too, one only there.
  int32_t a = 0, b = 0;
  const struct {
    std::function<bool()> call;
    Bytes request;
    const char* trace;
    std::string printed;
  } cases[] = {
      {[&] { return ctr().Query95FixedVol(a, b); }, {142, 3}, "HKT30MonitorCtr::Query95FixedVol failed!",
       "!!!!!!! HKT30MonitorCtr::Query95FixedVol failed!\r\n"},
      {[&] { return ctr().GetPowerBoardTemp(a); }, {148, 4}, "HKT30MonitorCtr::GetPowerBoardTemp WaitAckData failed!",
       "!!!!! HKT30MonitorCtr::GetPowerBoardTemp WaitAckData failed!\r\n"},
      {[&] { return ctr().SetTemperatureThreshold(60); }, {173, 60}, nullptr, "Set Temperature Threshold  failed! \r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.request[0]));
    ClearPowerTrace();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c.call());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(PowerTraceLines(), c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    EXPECT_EQ(board.Read(c.request.size()), c.request);
  }
}

// The queries go out as their code and the next sequence number (the
// threshold with its value and none) and take their values from the answer.
TEST_F(PowerLink, EachQueryTakesItsValuesFromItsAnswer) {
  ResetBoard();
  using Values = std::vector<int32_t>;
  const struct {
    std::function<bool(Values&)> call;
    Bytes request, answer;
    Values values;
  } cases[] = {
      {[](Values& v) { return ctr().GetBatteryCur(v[0], v[1]); }, {165, 2}, {165, 0, 1, 2, 1, 0, 5, 2}, {130, 16389}},
      {[](Values& v) { return ctr().GetBatteryPf(0, v[0], v[1]); }, {170, 3}, {170, 0, 0, 9, 0, 2, 0, 3}, {9, 256}},
      {[](Values& v) { return ctr().GetBatteryPf(1, v[0], v[1]); }, {172, 4}, {172, 0, 0, 1, 0, 0, 2, 4}, {1, 2}},
      {[](Values& v) { return ctr().Query95FixedVol(v[0], v[1]); }, {142, 5}, {142, 1, 95, 3, 40}, {95, 40}},
      {[](Values& v) {
         HKT30MonitorCtr::IdInfo id;
         const bool ok = ctr().GetAllIdInfo(id);
         v = {id.cardVersion, id.firmwareVersion, id.extra, id.first, id.second};
         return ok;
       },
       {143, 6},
       {143, 3, 4, 1, 5, 7, 0, 1, 0, 0, 0, 3, 6},
       {132, 133, 7, 128, 3}},
      {[](Values& v) {
         HKT30MonitorCtr::IdInfo id;
         const bool ok = ctr().GetAllIdInfo(id);
         v = {id.cardVersion, id.firmwareVersion};
         return ok;
       },
       {143, 7},
       {143, 1, 4, 0, 9, 0, 0, 0, 0, 0, 0, 0, 7},
       {-1, 9}},
      {[](Values&) { return ctr().SetTemperatureThreshold(60); }, {173, 60}, {173}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.request[0]));
    ASSERT_TRUE(board.Write(c.answer));
    Values v(2, 0);
    EXPECT_TRUE(c.call(v));
    EXPECT_EQ(v, c.values);
    EXPECT_EQ(board.Read(c.request.size()), c.request);
    EXPECT_FALSE(board.HasInput()) << "more went out";
  }
}

TEST_F(PowerLink, CommandsWaitForTheResetAndItsSettleTime) {
  uint8_t status[13];
  EXPECT_FALSE(ctr().ShakeHand(status)) << "refused before a reset";
  EXPECT_TRUE(Traced("HKT30MonitorCtr::ARM is not reset!"));
  EXPECT_FALSE(board.HasInput());

  ResetBoard();
  // 300 ms later the next command starts 200 ms later still.
  g_now += 30;
  board.Write({131, 0, 21, 2});
  int32_t version = 0;
  EXPECT_TRUE(ctr().GetFirmwareVer(version));
  EXPECT_EQ(version, 21);
  EXPECT_EQ(g_slept, 20);
}

TEST_F(PowerLink, TheSettleTimeIsWaitedOnceAfterEachResetEvenWhenTheTicksStandStill) {
  // A sleep that leaves the tick count where it was, as before the timer runs.
  ctr().SetClock(&FakeTicks, [](int32_t ticks) { g_slept += ticks; });
  ResetBoard();
  int32_t version = 0;
  for (int32_t i = 0; i < 2; ++i) {
    board.Write({131, 0, 21, 2});
    EXPECT_TRUE(ctr().GetFirmwareVer(version)) << i;
    board.Read(2);
  }
  EXPECT_EQ(g_slept, 50) << "the second command did not wait again";
  ASSERT_TRUE(board.Write({134, 0, 0, 1}));
  ASSERT_TRUE(ctr().Reset());
  board.Read(2);
  board.Write({131, 0, 21, 2});
  EXPECT_TRUE(ctr().GetFirmwareVer(version));
  EXPECT_EQ(g_slept, 100) << "a new reset settles again";
}

TEST_F(PowerLink, RefusedValuesAndRepeatedSettingsSendNothing) {
  ResetBoard();
  EXPECT_FALSE(ctr().SetArmValue(101));
  EXPECT_FALSE(board.HasInput());

  const int32_t set[4] = {3000, 3000, 2500, 2500}, limits[4] = {4000, 4000, 3000, 3000};
  const uint8_t mode[3] = {0, 1, 0};
  // Settled: the setting goes out at once.
  g_now += HKT30MonitorCtr::kResetSettleTicks;
  // Not answered: still remembered, so that the same values again send nothing.
  EXPECT_FALSE(ctr().SetPhvVolt(set, limits, mode));
  const Bytes request = board.Read(19);
  ASSERT_EQ(request.size(), 19u);
  EXPECT_EQ(request[0], PB_SET_PHV_VOLT);
  EXPECT_EQ(Bytes(request.begin() + 1, request.begin() + 3), (Bytes{23, 56})) << "3000 in 7-bit pieces";
  EXPECT_EQ(request[17], 1) << "the flag byte";
  EXPECT_TRUE(ctr().SetPhvVolt(set, limits, mode));
  EXPECT_FALSE(board.HasInput());
}

// The board comes back from a reset at its own rails: the setting the
// program had sent goes out again, held while the board settles and sent
// once it has.
TEST_F(PowerLink, AfterABoardResetTheSameRailsAreSentAgain) {
  ResetBoard();
  const int32_t set[4] = {3000, 3000, 2500, 2500}, limits[4] = {4000, 4000, 3000, 3000};
  const uint8_t mode[3] = {0, 1, 0};
  g_now += HKT30MonitorCtr::kResetSettleTicks;
  ASSERT_TRUE(board.Write({PB_SET_PHV_VOLT, 1, 0}));
  ASSERT_TRUE(ctr().SetPhvVolt(set, limits, mode));
  const Bytes first = board.Read(19);
  ASSERT_EQ(first.size(), 19u);
  EXPECT_TRUE(ctr().SetPhvVolt(set, limits, mode));
  EXPECT_FALSE(board.HasInput()) << "the board already holds them";

  ASSERT_TRUE(board.Write({134, 0, 0, 1}));
  ASSERT_TRUE(ctr().Reset());
  EXPECT_EQ(board.Read(2).at(0), 134);
  const int32_t slept = g_slept;
  EXPECT_TRUE(ctr().SetPhvVolt(set, limits, mode));
  EXPECT_FALSE(board.HasInput()) << "sent within the settle time";
  g_now += HKT30MonitorCtr::kResetSettleTicks;
  ASSERT_TRUE(board.Write({PB_SET_PHV_VOLT, 1, 1}));
  ctr().CheckPending(0, true);
  const Bytes again = board.Read(19);
  ASSERT_EQ(again.size(), 19u) << "the rails were not sent after the reset";
  EXPECT_EQ(Bytes(again.begin(), again.end() - 1), Bytes(first.begin(), first.end() - 1));
  EXPECT_EQ(g_slept, slept) << "the caller slept out the settle time";
  EXPECT_FALSE(Traced("HKT30MonitorCtr::Set Phv Volt  failed!"));
  EXPECT_FALSE(Traced("HKT30MonitorCtr::SetPhvVolt WaitAckData failed!"));
}

TEST_F(PowerLink, ToldCommandsWaitInThePendingQueueUntilAnsweredOrOld) {
  ResetBoard();
  // Told while the board settles, notices are held, not slept for: the
  // first idle tick after the settle time sends them in their order.
  ctr().NotifyScanStart();
  ctr().NotifyScanStop();
  ctr().CheckPending(0, true);
  EXPECT_FALSE(board.HasInput()) << "sent within the settle time";
  EXPECT_EQ(g_slept, 0) << "the caller slept out the settle time";
  g_now += HKT30MonitorCtr::kResetSettleTicks;
  ctr().CheckPending(0, true);
  EXPECT_EQ(board.Read(4), (Bytes{146, 2, 144, 3}));
  EXPECT_EQ(ctr().PendingCount(), 2);
  ctr().CheckPending(PB_SCAN_STOP, false);
  EXPECT_EQ(ctr().PendingCount(), 1);
  g_now += 1001;
  ctr().CheckPending(0, true);
  EXPECT_EQ(ctr().PendingCount(), 0);
  EXPECT_TRUE(Traced("HKT30MonitorCtr::92 is time out"));
}

// The rails the front end sets at start-up come within the settle time:
// held in their place among the notices, not slept for, the latest setting
// alone going out; a refused setting is not held.
TEST_F(PowerLink, RailsToldWhileTheBoardSettlesGoOutAfterItInTheirPlace) {
  ResetBoard();
  // Millivolts, as the front end tells them (rail 1 off).
  const int32_t set[4] = {0, 30000, 0, 0}, limits[4] = {80000, 80000, 80000, 80000};
  const int32_t later[4] = {0, 40000, 0, 0}, tooHigh[4] = {0, 90000, 0, 0};
  const uint8_t mode[3] = {1, 1, 1};
  ctr().NotifyScanStart();
  EXPECT_TRUE(ctr().SetPhvVolt(set, limits, mode));
  EXPECT_FALSE(ctr().SetPhvVolt(tooHigh, limits, mode));
  ctr().NotifyScanStop();
  EXPECT_TRUE(ctr().SetPhvVolt(later, limits, mode));
  EXPECT_FALSE(board.HasInput()) << "sent within the settle time";
  EXPECT_EQ(g_slept, 0) << "the caller slept out the settle time";
  g_now += HKT30MonitorCtr::kResetSettleTicks;
  // The board's answer to the rails is there before they are waited for.
  ASSERT_TRUE(board.Write({PB_SET_PHV_VOLT, 1, 4}));
  ctr().CheckPending(0, true);
  EXPECT_EQ(board.Read(2), (Bytes{PB_SCAN_START, 2}));
  EXPECT_EQ(board.Read(2), (Bytes{PB_SCAN_STOP, 3}));
  const Bytes rails = board.Read(19);
  ASSERT_EQ(rails.size(), 19u);
  EXPECT_EQ(rails[0], PB_SET_PHV_VOLT);
  EXPECT_EQ(Bytes(rails.begin() + 3, rails.begin() + 5), (Bytes{31, 32})) << "4000 in 7-bit pieces: the later";
  EXPECT_EQ(rails[17], 7) << "the flag byte";
  EXPECT_EQ(rails[18], 4) << "its sequence number";
  EXPECT_FALSE(board.HasInput()) << "the first setting went out too";
  EXPECT_EQ(g_slept, 0);
  EXPECT_FALSE(Traced("HKT30MonitorCtr::SetPhvVolt WaitAckData failed!"));
}

// The reports through the protocol port's mail, as the reader's line
// delivers it, to the intake and the board monitor.
class PowerReports : public PowerLink {
 protected:
  PowerReports() : intake(new HBatMonitor(&root)), monitor(new HKT30Monitor(&root)) {}
  // The bytes from the board as the reader's line delivers them.
  void Deliver(const Bytes& bytes) {
    Arrive(bytes);
    root.SendMail(BATTERY_PORT_ID, POWER_PORT_MAIL_DATA, 0, 0);
  }
  HObject root;
  HBatMonitor* intake;
  HKT30Monitor* monitor;
};

TEST_F(PowerReports, TheLevelReportSetsTheIconAndIsEchoed) {
  ResetBoard();
  struct Case {
    uint8_t level;
    const char* picture;
  };
  const Case cases[] = {{95, "Battery_100"}, {90, "Battery_100"}, {70, "Battery_80"}, {55, "Battery_60"},
                        {30, "Battery_40"},  {10, "Battery_20"},  {9, "Battery_0"}};
  for (const Case& c : cases) {
    Bytes frame{PB_REPORT_LEVEL};
    PutValue8(frame, c.level);
    Deliver(frame);
    EXPECT_EQ(monitor->IconPicture(), c.picture) << int(c.level);
    EXPECT_EQ(monitor->IconText(), std::to_string(c.level) + "%");
    EXPECT_EQ(board.Read(1), (Bytes{PB_REPORT_LEVEL})) << "the echo";
  }
  EXPECT_EQ(ctr().BatteryCache().shownLevel, 9);
}

TEST_F(PowerReports, BeforeTheResetPackReportsAreTakenWithoutEchoOrEffect) {
  Deliver({PB_REPORT_LEFT_PACK, 1, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(ctr().Port().Queue().empty());
  EXPECT_FALSE(board.HasInput());
  EXPECT_FALSE(Traced("HKT30MonitorCtr:Left Battery Hot Plug"));
}

TEST_F(PowerReports, ABatteryStatusReadShowsTheLeftLevelOfBothPacks) {
  ResetBoard();
  std::thread feeder([this] {
    board.Read(2);
    board.Write({128, 3, 55, 20, 0x04, 0, 0, 2, 44, 0, 0, 9, 2});
  });
  root.SendMail(BOARD_MONITOR_ID, BOARD_MAIL_READ_STATUS, PB_SHAKE_HAND, 0);
  feeder.join();
  EXPECT_EQ(monitor->GetBattery().shown, 55);
  EXPECT_TRUE(monitor->GetBattery().both);
  EXPECT_EQ(monitor->IconPicture(), "Battery_60");
  EXPECT_TRUE(Traced("HKT30Monitor:Left Battery I2C Exception, Shutdown State"));
}

}  // namespace

// The simulated board stands in where no board is named, and answers again
// after the program closed its channel and opened it anew (a restart).
TEST(SimulatedPowerBoard, AnswersEveryProgramThatOpensItsLine) {
  ResetObjectIds();
  InitInterrupts();
  HSimPowerBoard& sim = HSimPowerBoard::Instance();
  for (int run = 0; run < 2; ++run) {
    HPeriPortManager::Instance().ReleasePortTables();
    HKT30MonitorCtr& ctr = HKT30MonitorCtr::Instance();
    ASSERT_TRUE(ctr.IsPortOpen()) << run;
    EXPECT_TRUE(ctr.Reset()) << run;
    uint8_t status[13] = {};
    ASSERT_TRUE(ctr.ShakeHand(status)) << run;
    EXPECT_EQ(status[2], sim.GetPacks().left);
    HKT30MonitorCtr::Release();
  }
  HPeriPortManager::Instance().ReleasePortTables();
  InitInterrupts();
}
