/*
 * Checks the 4D board's frame parser and frame builder on plain byte arrays, then the whole path
 * through a pseudo-terminal. In the fixture tests, bytes written to the board side reach the
 * port's receive ring, and the application parses them into records that ReadPacket hands out. The
 * port, the DSP board and the application are shared instances that outlive a test, so each test
 * has to leave the line released and the DSP board present.
 */
#include <gtest/gtest.h>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/board4d/H4DBoard.h"
#include "zivudid/application/board4d/FourDPortSetup.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/framework/commontool/HStopwatch.h"

namespace {

// The 4D board on a pseudo-terminal, found as the Ports device described
// "4D Board Serial Port".
class FourDBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(board.IsReady());
    app = SetUpFourDPort(board.SlavePath(), clock);
  }
  // The timer code holds the fixture's clock until this uninstalls it, so it must run before the
  // members are destroyed.
  void TearDown() override { TearDownFourDPort(); }
  // The cast is unchecked; the tests get here only after OpenPort has succeeded.
  CComPort* Port() { return static_cast<CComPort*>(H4DPort::Instance().GetPort()); }
  // The device sends; the port's reader takes it in.
  void DeviceSends(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(board.Write(bytes));
    uint32_t have = 0;
    // One write may arrive in several pieces. Count is the ring's whole content, so bytes left
    // from an earlier send would end the wait too soon.
    while (have < bytes.size()) {
      ASSERT_TRUE(WaitChunks(Port()->ReceivedEvent())) << "the port received nothing";
      have = static_cast<uint32_t>(Port()->ReceiveRing().Count());
    }
  }
  std::vector<std::vector<uint8_t>> ReadAll() {
    std::vector<std::vector<uint8_t>> out;
    PortAppDataType r;
    // With 1 as second argument any record matches, oldest first; with 0 the type and sub-type in
    // r select it.
    while (app->ReadPacket(0, 1, r)) {
      std::vector<uint8_t> rec = {r.type, r.subType, static_cast<uint8_t>(r.length)};
      rec.insert(rec.end(), r.data, r.data + r.length);
      out.push_back(rec);
    }
    return out;
  }
  PtyLine board;
  HManualCommonTimerImp clock;
  H4DApp* app = nullptr;
};

using Records = std::vector<std::vector<uint8_t>>;

}  // namespace

TEST(FourDFrames, ParserTakesFramesAndSkipsWhatIsNoFrame) {
  // A refused byte is not consumed: in 00 AA 07 81 the count is 3, and 0x81 is left for the next
  // parse. A complete frame counts up to its last data byte, so 55 AA 07 01 01 06 gives 6 and the
  // 0x99 behind it stays.
  struct Case {
    std::vector<uint8_t> bytes;
    H4DParse result;
    int32_t consumed;
  } cases[] = {
      {{}, H4DParse::NeedMore, 0},
      {{0x55, 0x01}, H4DParse::NoFrame, 0},
      {{0x55, 0xAA}, H4DParse::NeedMore, 0},
      {{0xAA, 0x87, 0x01}, H4DParse::BadType, 1},
      {{0x00, 0xAA, 0x07, 0x81, 0x00}, H4DParse::BadSubType, 3},
      {{0xAA, 0x07, 0x01, 0x90}, H4DParse::BadLength, 3},
      {{0xAA, 0x07, 0x01, 0x20, 1, 2, 3}, H4DParse::BadLength, 7},  // 32 or more: the whole buffer
      {{0xAA, 0x07, 0x01, 0x02, 0x06}, H4DParse::NeedMore, 0},
      {{0x55, 0xAA, 0x07, 0x01, 0x01, 0x06, 0x99}, H4DParse::Complete, 6},
      {{0xAA, 0x7F, 0x7F, 0x1F, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
        25, 26, 27, 28, 29, 30, 31},
       H4DParse::Complete, 35},
  };
  for (const Case& c : cases) {
    PortAppDataType r;
    int32_t consumed = -1;
    EXPECT_EQ(Parse4DFrame(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), r, consumed), c.result)
        << c.bytes.size();
    // For these two results the table's 0 is only a filler and is not compared.
    if (c.result != H4DParse::NeedMore && c.result != H4DParse::NoFrame) {
      EXPECT_EQ(consumed, c.consumed);
    }
  }
}

TEST(FourDFrames, SentFramesCarryTheOneWireCrcWithoutItsHighBit) {
  const uint8_t two = 2;
  EXPECT_EQ(Make4DFrame(7, 2, &two, 1), (std::vector<uint8_t>{0xAA, 0x07, 0x02, 0x01, 0x02, 0x3C}));
  // The one-wire check value of "123456789".
  EXPECT_EQ(Crc8OneWire(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xA1);
}

TEST_F(FourDBoard, PreparesSendsTheCommandFrameAndReadsRecordsByType) {
  ASSERT_TRUE(app->OpenPort());
  EXPECT_TRUE(H4DPort::Instance().IsRouted());
  uint32_t power = 0;
  ASSERT_TRUE(HDspPci::Instance().ReadReg(H4D_POWER_REGISTER, &power, 4));
  EXPECT_EQ(power, 2u);
  ASSERT_TRUE(app->Send4DBoardCommandFrame());
  EXPECT_EQ(board.Read(6), (std::vector<uint8_t>{0xAA, 0x07, 0x02, 0x01, 0x02, 0x3C}));

  // Three frames: (7,2), (7,1), (9,0); asking for (7,1) takes the second and
  // leaves the others in order.
  DeviceSends({0xAA, 7, 2, 1, 0x11, 0x00, 0xAA, 7, 1, 2, 0x21, 0x22, 0x00, 0xAA, 9, 0, 0, 0x00});
  PortAppDataType want;
  want.type = 7;
  want.subType = 1;
  ASSERT_EQ(app->ReadPacket(0, 0, want), 1);
  EXPECT_EQ(want.length, 2);
  EXPECT_EQ(want.data[1], 0x22);
  // The sub-type is still 1; the failed search must leave both remaining records queued.
  want.type = 3;
  EXPECT_EQ(app->ReadPacket(0, 0, want), 0);
  EXPECT_EQ(ReadAll(), (Records{{7, 2, 1, 0x11}, {9, 0, 0}}));
  // TearDown releases the port once more, so a second release has to be harmless.
  app->ReleasePort();
  ASSERT_TRUE(H4DPort::Instance().RouteOff());
  ASSERT_TRUE(HDspPci::Instance().ReadReg(H4D_POWER_REGISTER, &power, 4));
  EXPECT_EQ(power, 0u);
}

TEST_F(FourDBoard, ReceivedDataMailParsesAcrossChunksAndSkipsBadFrames) {
  ASSERT_TRUE(app->OpenPort());
  // The port's data line reaches the application as its data mail.
  auto serviceLoop = [&] {
    // Interrupts go first, then timers run until none reports work.
    ServiceInterrupts();
    while (ServiceTimers()) {
    }
  };
  DeviceSends({0x55, 0xAA, 0x07, 0x01, 0x01, 0x06});
  serviceLoop();
  EXPECT_EQ(app->QueuedRecords(), 1);
  EXPECT_EQ(ReadAll(), (Records{{7, 1, 1, 0x06}}));

  // A frame cut in two waits for its rest.
  DeviceSends({0xAA, 0x07, 0x01});
  serviceLoop();
  EXPECT_EQ(app->QueuedRecords(), 0);
  EXPECT_EQ(app->QueuedBytes(), 3);
  DeviceSends({0x01, 0x06});
  serviceLoop();
  EXPECT_EQ(ReadAll(), (Records{{7, 1, 1, 0x06}}));

  // Bad type, bad sub-type and bad length bytes are skipped frame by frame.
  DeviceSends({0xAA, 0x90, 0xAA, 0x07, 0x85, 0xAA, 0x07, 0x02, 0x81, 0xAA, 0x08, 0x00, 0x00, 0x4F});
  // After AA 90 only the AA is dropped; the search passes over 0x90 to the next AA, and so on
  // until (8,0,0) is whole.
  serviceLoop();
  EXPECT_EQ(ReadAll(), (Records{{8, 0, 0}}));
  // A length of 32 throws away everything received in that parse.
  DeviceSends({0xAA, 0x07, 0x01, 0x20, 0xAA, 0x07, 0x01, 0x00});
  // The well-formed frame (7,1) behind the bad length is lost too.
  serviceLoop();
  EXPECT_EQ(ReadAll(), Records{});
  EXPECT_EQ(app->QueuedBytes(), 0);
}

TEST_F(FourDBoard, RecordQueueKeepsSixtyThreeRecords) {
  ASSERT_TRUE(app->OpenPort());
  std::vector<uint8_t> many;
  // The sub-type numbers the frames 0 to 69, which shows which ones survive.
  for (int32_t i = 0; i < 70; ++i) many.insert(many.end(), {0xAA, 0x05, static_cast<uint8_t>(i), 0x00});
  DeviceSends(many);
  PortAppDataType first;
  first.type = 5;
  first.subType = 0;
  // All 70 frames are parsed before the record is taken: 0 to 62 are kept, and removing 0 leaves
  // 62.
  ASSERT_EQ(app->ReadPacket(0, 0, first), 1);
  EXPECT_EQ(app->QueuedRecords(), 62);
  Records rest = ReadAll();
  ASSERT_EQ(rest.size(), 62u);
  EXPECT_EQ(rest.back()[1], 62) << "later records were dropped";
}

TEST_F(FourDBoard, LineTakenByAnotherUserOrWithoutItsPortFails) {
  H4DPort& line = H4DPort::Instance();
  // Taken: fails at once, the power untouched.
  ASSERT_TRUE(line.Acquire());
  // Setup closed the DSP board, so it is opened here to put a known 0 in the register; a power-up
  // by OpenPort would show as 2.
  HDspPci::Instance().Open();
  uint32_t off = 0;
  HDspPci::Instance().WriteReg(H4D_POWER_REGISTER, &off, 4);
  EXPECT_FALSE(app->OpenPort());
  uint32_t power = 7;
  ASSERT_TRUE(HDspPci::Instance().ReadReg(H4D_POWER_REGISTER, &power, 4));
  EXPECT_EQ(power, 0u);
  line.Release();
  // No DSP board: the power write fails and the line stays taken.
  HDspPci::Instance().Close();
  HDspPci::Instance().SetPresent(false);
  EXPECT_FALSE(app->OpenPort());
  // The refusal shows that the failed open still holds the line, hence the release before the next
  // case.
  EXPECT_FALSE(line.Acquire());
  line.Release();
  HDspPci::Instance().SetPresent(true);
  // No 4D board among the serial ports: no port to open.
  HPeriPortManager::Instance().ReleasePortTables();
  EXPECT_FALSE(app->OpenPort());
  EXPECT_FALSE(line.WriteBytes(reinterpret_cast<const uint8_t*>("x"), 1));
  // A line left taken would make the next test's OpenPort fail.
  line.Release();
}
