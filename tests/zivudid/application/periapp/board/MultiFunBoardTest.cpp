// The multi-function board's single-register operations, the ARM update
// handshake and the channels' 16-byte pieces, against the simulated board
// and drivers that fail or never finish.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "support/FakeClock.h"
#include "pal/HMailbox.h"
#include "zivudid/application/periapp/driver/HBoardDevices.h"
#include "zivudid/application/periapp/driver/HMultiFunBoard.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Passes requests to the simulated board and records them; reads can be
// made to fail, and requests to stay pending until they are cancelled.
class RecordingDriver : public HBoardDriver {
 public:
  struct Sent {
    uint32_t code;
    Bytes in;
  };
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override {
    const auto* p = static_cast<const uint8_t*>(in);
    sent.push_back({code, p ? Bytes(p, p + inBytes) : Bytes{}});
    if (failReads && code == MFB_REG_READ) {
      if (out) static_cast<uint8_t*>(out)[0] = 0x5A;  // what a failed read may leave behind
      request.Finish(false);
      return BOARD_DONE;
    }
    if (neverFinish) {
      pending = &request;
      return BOARD_PENDING;
    }
    return board.Submit(code, in, inBytes, out, outBytes, request);
  }
  void Cancel(HBoardRequest& request) override {
    cancelled = true;
    request.Finish(false);
  }
  int32_t Count(uint32_t code) const {
    int32_t n = 0;
    for (const Sent& s : sent) n += s.code == code;
    return n;
  }
  HSimMultiFunBoard board;
  std::vector<Sent> sent;
  bool failReads = false, neverFinish = false, cancelled = false;
  HBoardRequest* pending = nullptr;
};

class MultiFunBoard : public ::testing::Test {
 protected:
  MultiFunBoard() {
    clock->SetAutoAdvance(true);
    dev.SetDriver(&driver);
  }
  ~MultiFunBoard() override {
    dev.SetDriver(nullptr);
    dev.SetTimeoutMs(2000);
  }
  ScopedFakeClock clock;
  RecordingDriver driver;
  HMultiFunDev& dev = HMultiFunDev::Instance();
};

TEST_F(MultiFunBoard, SingleRegisterOperationsReadTheirRegisters) {
  driver.board.SetRegister(7, 0x04);
  driver.board.SetRegister(2, 0x31);
  driver.board.SetRegister(54, 0x01);
  driver.board.SetRegister(61, 0x80);
  bool adapter = false, flag = false;
  uint8_t version = 0;
  uint32_t word = 0;
  EXPECT_TRUE(dev.GetAdapterStatus(&adapter));
  EXPECT_TRUE(adapter);
  EXPECT_TRUE(dev.ReadVersionByte(&version));
  EXPECT_EQ(version, 0x31);
  EXPECT_TRUE(dev.ReadVersionWord(&word));
  EXPECT_EQ(word, 1u << 24);
  EXPECT_TRUE(dev.ReadFlag61(&flag));
  EXPECT_TRUE(flag);

  // Failed reads say so and leave zero, not what the driver left behind.
  driver.failReads = true;
  adapter = flag = true;
  version = 9;
  word = 9;
  EXPECT_FALSE(dev.GetAdapterStatus(&adapter));
  EXPECT_FALSE(adapter);
  EXPECT_FALSE(dev.ReadVersionByte(&version));
  EXPECT_EQ(version, 0);
  EXPECT_FALSE(dev.ReadVersionWord(&word));
  EXPECT_EQ(word, 0u);
  EXPECT_FALSE(dev.ReadFlag61(&flag));
  EXPECT_FALSE(flag);
}

TEST_F(MultiFunBoard, LevelWritesAreCheckedByTheirLowByte) {
  struct Case {
    uint32_t level;
    bool ok;
  };
  for (const Case& c : {Case{21, false}, Case{20, true}, Case{0x114, true}}) {
    driver.sent.clear();
    EXPECT_EQ(dev.SetLevel75(c.level), c.ok) << c.level;
    ASSERT_EQ(driver.sent.size(), c.ok ? 1u : 0u) << c.level;
    if (c.ok) {
      EXPECT_EQ(GetLE32(driver.sent[0].in.data() + 4), c.level) << "the whole value is written";
    }
  }
}

TEST_F(MultiFunBoard, TheArmUpdateHandshake) {
  EXPECT_TRUE(dev.StartArmUpdate());
  EXPECT_EQ(driver.board.Register(MFB_ARM_REGISTER) & (MFB_ARM_REQUEST | MFB_ARM_ACK), MFB_ARM_REQUEST | MFB_ARM_ACK);
  driver.sent.clear();
  EXPECT_TRUE(dev.StartArmUpdate());
  EXPECT_EQ(driver.Count(MFB_REG_WRITE), 0) << "already acknowledged: nothing written";
  EXPECT_TRUE(dev.StopArmUpdate());
  EXPECT_EQ(driver.board.Register(MFB_ARM_REGISTER) & MFB_ARM_ACK, 0);
}

TEST_F(MultiFunBoard, ChannelsGoInPiecesOfSixteen) {
  struct Case {
    uint32_t length;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {{40, {16, 16, 8}}, {32, {16, 16, 0}}, {5, {5}}};
  const Bytes data(40, 0x77);
  for (const Case& c : cases) {
    driver.sent.clear();
    uint32_t written = 0;
    EXPECT_TRUE(dev.WritePowerChannel(data.data(), c.length, &written));
    EXPECT_EQ(written, c.length);
    std::vector<size_t> pieces;
    for (const auto& s : driver.sent) pieces.push_back(s.in.size());
    EXPECT_EQ(pieces, c.pieces) << c.length;
  }
  uint32_t written = 9;
  EXPECT_FALSE(dev.WritePowerChannel(data.data(), 0, &written));
  EXPECT_EQ(written, 0u);

  // The keyboard channel reports the length asked, even with no board.
  dev.SetDriver(&driver);
  driver.neverFinish = true;
  dev.SetTimeoutMs(1);
  EXPECT_TRUE(dev.WriteKeyboardChannel(data.data(), 5, &written));
  EXPECT_EQ(written, 5u);

  driver.neverFinish = false;
  driver.board.QueuePowerBytes({1, 2, 3});
  uint8_t in[8] = {};
  uint32_t count = 0;
  EXPECT_TRUE(dev.ReadPowerChannel(in, sizeof in, &count));
  EXPECT_EQ(count, 3u);
}

TEST_F(MultiFunBoard, ARequestThatTimesOutIsSettledBeforeTheCallReturns) {
  driver.neverFinish = true;
  dev.SetTimeoutMs(1);
  uint8_t version = 7;
  EXPECT_FALSE(dev.ReadVersionByte(&version));
  EXPECT_TRUE(driver.cancelled) << "cancelled and finished, so the buffers may go";
  EXPECT_EQ(version, 0);
}

// The start-up link: its events are handed to the driver as it opens, the
// start pulse is register 6 at 1 then 0, and a board of another class is
// not there.
TEST_F(MultiFunBoard, StartUpHandsOverTheEventsAndPulsesRegisterSix) {
  HMultiFunBoard& link = HMultiFunBoard::Instance();
  const HGuid otherClass = {0x1, 0x2, 0x3, {}};
  EXPECT_FALSE(link.Open(otherClass, true));
  EXPECT_TRUE(driver.sent.empty());

  StartMultiFunBoard();
  ASSERT_TRUE(link.IsOpen());
  std::vector<uint32_t> codes;
  for (const RecordingDriver::Sent& s : driver.sent) codes.push_back(s.code);
  EXPECT_EQ(codes, (std::vector<uint32_t>{MFB_INT_EVENT_REGISTER, MFB_POWER_EVENT_REGISTER,
                                          MFB_KEYBOARD_EVENT_REGISTER, MFB_REG_WRITE, MFB_REG_WRITE}));
  EXPECT_EQ(driver.board.RegisterWrites(), (std::vector<std::pair<uint32_t, uint8_t>>{{6, 1}, {6, 0}}));

  // Reopening hands nothing over twice; what came on a channel sets the
  // event the link handed over.
  EXPECT_TRUE(link.Open(kMultiFunBoardClass, true));
  EXPECT_EQ(driver.Count(MFB_POWER_EVENT_REGISTER), 1);
  driver.board.QueuePowerBytes({1});
  EXPECT_EQ(link.PowerEvent().Wait(HOperationSystem::PAL_NO_WAIT), 0);
  driver.board.SignalKeyboardChannel();
  EXPECT_EQ(link.KeyboardEvent().Wait(HOperationSystem::PAL_NO_WAIT), 0);

  // A write after the exit's close opens the link again first.
  StopMultiFunBoard();
  EXPECT_FALSE(link.IsOpen());
  EXPECT_TRUE(link.WriteReg(6, 1));
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(driver.Count(MFB_INT_EVENT_REGISTER), 2);
  StopMultiFunBoard();
}

// The power-board reader's wait: whichever channel has something, or a
// message for the waiting thread when it gave its mailbox.
TEST(MultiFunBoardWait, TellsWhichChannelOrAMessageWoke) {
  HMultiFunDev& dev = HMultiFunDev::Instance();
  HSimMultiFunBoard& board = dev.SimulatedBoard();
  HOperationSystem::HMailbox messages(4);
  struct Drop : HOperationSystem::HMailboxHandler {
    intptr_t OnMailboxMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
  } drop;
  messages.Attach(&drop);
  struct Case {
    const char* what;
    bool power, keyboard, message;
    int32_t woke;
  };
  const Case cases[] = {
      {"power", true, false, false, 0},
      {"keyboard", false, true, false, 1},
      {"message", false, false, true, 2},
      {"both channels: the power channel first", true, true, false, 0},
  };
  for (const Case& c : cases) {
    if (c.power) board.QueuePowerBytes({0x55});
    if (c.keyboard) board.SignalKeyboardChannel();
    if (c.message) {
      ASSERT_EQ(messages.Post(1), 0);
    }
    EXPECT_EQ(dev.WaitChannelEvents(&messages), c.woke) << c.what;
    // Leave nothing set for the next case.
    dev.PowerChannelEvent().Reset();
    dev.KeyboardChannelEvent().Reset();
    messages.Pump();
  }
  uint8_t drain[4];
  uint32_t n = 0;
  while (dev.ReadPowerChannel(drain, sizeof drain, &n) && n > 0) {
  }
}

}  // namespace
