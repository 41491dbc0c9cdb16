// The probe link on its threads: the probe manager's status thread on a clock
// the test moves, image reads, loss reports, and the board device's register
// path to the probe.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "pal/HEvent.h"
#include "src/kernel/HMail.h"
#include "src/kernel/KernelGlue.h"
#include "support/AppMailQueue.h"
#include "support/FakeClock.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/application/periapp/driver/HBoardDriver.h"
#include "zivudid/application/periapp/driver/HFeRegOverrides.h"
#include "zivudid/application/periapp/usbprobe/HUsbProbeMng.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class ProbeLinkTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  // Sleeps on this thread move the clock; the status thread waits for it.
  ProbeLinkTest() : SimUsbProbeSession(Config()) { EXPECT_TRUE(opened); }
  ~ProbeLinkTest() override { ClearAllModes(); }
  static HSimProbeConfig Config() {
    HSimProbeConfig c;
    c.bFramePeriodUs = 20000;
    return c;
  }
  // Scanning in a mode through the board device's register path.
  void Scan(uint32_t mode) {
    HBackboneDev::Instance().WriteCtrlReg(0x12, 1, mode);
    HBackboneDev::Instance().WriteCtrlReg(0x12, 15, 1);
  }
  // The status thread runs only as time moves: each step moves the clock and
  // returns once the thread sleeps again.
  void Manual() { clock->WaitForSleepers(1); }
  void Step(int64_t ms) {
    int64_t begun = clock->SleepsBegun();
    clock->Advance(ms);
    clock->WaitForSleepsBegun(begun + 1);
    clock->WaitForSleepers(1);
  }
};

TEST_F(ProbeLinkTest, RegisterWritesReachTheProbeAndItsLog) {
  Scan(8);
  std::vector<HSimProbe::RegisterWrite> log = sim.WriteLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].address, 0x1FC04u);
  EXPECT_EQ(log[0].value, 8u);
  EXPECT_EQ(log[1].address, 0x1FC3Cu);
  EXPECT_EQ(log[1].value, 5u) << "command 1 on the start word 4";
  EXPECT_TRUE(sim.IsRunning());
  HBackboneDev::Instance().WriteCtrlReg(0x12, 6, 0x1234);
  uint32_t v = 0;
  ASSERT_TRUE(HBackboneDev::Instance().ReadCtrlReg(0x12, 14, &v, 2));
  EXPECT_EQ(v, 0x1234u) << "register 14 reads from register 6's place";
  HBackboneDev::Instance().WriteCtrlReg(0x12, 14, 7);
  EXPECT_EQ(sim.WriteLog().back().address, 0x1FC38u) << "and is written as itself";
}

TEST_F(ProbeLinkTest, BAndColourFramesComeAsOneBlockOf256KiB) {
  SetModeB();
  SetModeC();
  Scan(8);
  Manual();
  Step(20);
  std::vector<uint8_t> buffer(512 * 1024);
  int32_t length = 0;
  EXPECT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size()), &length), READ_IMAGE_NONE)
      << "the B half waits for its colour";
  std::vector<uint8_t> bHalf(buffer.begin(), buffer.begin() + 131072);
  ASSERT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size()), &length), READ_IMAGE_BC);
  EXPECT_EQ(length, 262144);
  EXPECT_TRUE(std::equal(bHalf.begin(), bHalf.end(), buffer.begin()));
  EXPECT_NE(buffer[131072 + 256], 0) << "the colour half's power noise floor";
  // Without colour a B frame comes alone.
  ClearModeC();
  Step(20);
  EXPECT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size()), &length), READ_IMAGE_B);
  EXPECT_EQ(length, 131072);
}

TEST_F(ProbeLinkTest, AWakeEndsTheReadsWaitButAFrameThatIsThereGoesFirst) {
  SetModeB();
  Scan(8);
  Manual();
  std::vector<uint8_t> buffer(512 * 1024);
  const auto capacity = static_cast<int32_t>(buffer.size());
  HOperationSystem::HEvent wake(false, true);
  // No frame comes while the clock stands: only the wake ends the wait, and
  // it is taken (a wait that ran to its time-out would have left it set).
  wake.Set();
  int32_t length = -1;
  EXPECT_EQ(mng->ReadImage(buffer.data(), capacity, &length, wake.GetWaitable()), READ_IMAGE_NONE);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(wake.Wait(0), HOperationSystem::PAL_TIMEOUT);
  Step(20);
  wake.Set();
  EXPECT_EQ(mng->ReadImage(buffer.data(), capacity, &length, wake.GetWaitable()), READ_IMAGE_B);
  EXPECT_EQ(length, 131072);
  EXPECT_EQ(wake.Wait(0), HOperationSystem::PAL_OK) << "the wake stays for the reader's next wait";
}

TEST_F(ProbeLinkTest, ALostProbeIsReportedOncePerLoss) {
  Scan(0);
  Manual();
  sim.SetLost(true);
  Step(2);    // the poll fails: a 30 ms pause
  Step(30);   // lost: reported, then 100 ms of rest
  EXPECT_EQ(mng->LossReports(), 1);
  Step(100);
  Step(2);
  Step(30);
  EXPECT_EQ(mng->LossReports(), 1) << "the same loss again";
  Step(100);
  sim.SetLost(false);
  Step(2);  // a good status re-arms the report
  sim.SetLost(true);
  Step(2);
  Step(30);
  EXPECT_EQ(mng->LossReports(), 2);
  std::vector<HMessage> mails = app.Drain();
  ASSERT_EQ(mails.size(), 4u);
  EXPECT_EQ(mails[0].receiver, 3761);
  EXPECT_EQ(mails[0].mailId, 116);
  EXPECT_EQ(mails[1].receiver, 865);
  EXPECT_EQ(mails[1].mailId, 2456);
  EXPECT_EQ(mails[1].param, 1);
  EXPECT_EQ(mails[1].data, 1);
}

TEST_F(ProbeLinkTest, FramesOfFfMeanTheProbeIsGoneUnlessWholeAndInverted) {
  SetModeB();
  Scan(0);
  Manual();
  std::vector<uint8_t> buffer(512 * 1024);
  sim.InjectFfFrames(1);
  Step(20);
  EXPECT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size())), READ_IMAGE_NONE);
  EXPECT_EQ(mng->LossReports(), 1);
  EXPECT_EQ(app.Drain().size(), 2u);
  // A frame of 0xFF including its first byte is an inverted black frame.
  sim.InjectFfFrames(1, true);
  Step(20);
  EXPECT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size())), READ_IMAGE_B);
  EXPECT_EQ(buffer[100], 0);
  EXPECT_EQ(mng->LossReports(), 1);
}

TEST_F(ProbeLinkTest, ReadsAfterTheProbeClosedGetNothing) {
  SetModeB();
  Scan(0);
  Manual();
  Step(20);  // a frame is announced, then the probe closes
  mng->SelectProbe(0, "", 0);
  std::vector<uint8_t> buffer(512 * 1024);
  EXPECT_EQ(mng->ReadImage(buffer.data(), static_cast<int32_t>(buffer.size())), READ_IMAGE_NONE);
  EXPECT_EQ(mng->ReadImage(buffer.data(), 1000), READ_IMAGE_NONE) << "a buffer below 256 KiB";
}

// Forced front-end bits: merged into what the probe holds, kept, and merged
// again into whatever it holds later; a later force of a word adds its bits
// to the earlier ones. Blocks outside the front end's words are refused.
TEST_F(ProbeLinkTest, ForcedFrontEndBitsMergeIntoWhatTheProbeHoldsNowAndLater) {
  HFeRegOverrides& forced = HFeRegOverrides::GetInstance();
  forced.Clear();
  const auto fill = [](uint32_t word) {
    const uint32_t words[3] = {word, word, word};
    ASSERT_TRUE(HBackboneDev::WriteProbeRegs(0x8040, words, 3));
  };
  const auto held = [&] {
    uint32_t words[3] = {};
    EXPECT_TRUE(HBackboneDev::ReadProbeRegs(0x8040, words, 3));
    return std::vector<uint32_t>(words, words + 3);
  };
  using Words = std::vector<uint32_t>;
  fill(0xAAAAAAAA);
  EXPECT_EQ(held(), Words(3, 0xAAAAAAAA)) << "the probe reads its front-end words back";
  const uint32_t pair[2] = {0x11112222, 0x33334444}, low = 0x000000FF;
  ASSERT_TRUE(forced.Force(0x8040, pair, 2, 0x0000FF00));
  EXPECT_EQ(held(), (Words{0xAAAA22AA, 0xAAAA44AA, 0xAAAAAAAA}));
  ASSERT_TRUE(forced.Force(0x8044, &low, 1, 0x000000FF));
  EXPECT_EQ(held(), (Words{0xAAAA22AA, 0xAAAA44FF, 0xAAAAAAAA}));
  fill(0x55555555);
  sim.TakeWriteLog();
  ASSERT_TRUE(forced.Rewrite());
  EXPECT_EQ(held(), (Words{0x55552255, 0x555544FF, 0x55555555}));
  std::vector<uint32_t> written;
  for (const HSimProbe::RegisterWrite& w : sim.TakeWriteLog()) written.push_back(w.address);
  EXPECT_EQ(written, (Words{0x8040, 0x8044})) << "only the forced words are written";
  // A read that fails leaves the probe's words as they are.
  fill(0x0F0F0F0F);
  sim.TakeWriteLog();
  sim.InjectTimeouts(1);
  EXPECT_FALSE(forced.Rewrite());
  EXPECT_TRUE(sim.TakeWriteLog().empty());
  const struct {
    uint32_t address, count, mask;
    bool taken;
  } blocks[] = {{0x1FFFC, 2, 0xFF, false}, {0x8042, 1, 0xFF, false}, {0x8040, 0, 0xFF, false},
                {0xFFFFFFFC, 0x40000001, 0xFF, false}, {0x8048, 1, 0, true}};
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.address);
    const std::vector<uint32_t> words(2, 0x77777777);
    EXPECT_EQ(forced.Force(b.address, words.data(), b.count, b.mask), b.taken);
    EXPECT_EQ(forced.Words(), 2u) << "nothing more is kept";
  }
  forced.Clear();
}

// The wireless probe's register port without its connection: nothing was
// read or written, and the callers are told so rather than handed the
// buffer as it was.
TEST(BackboneDevice, TheWirelessLinkWithoutItsConnectionReadsAndWritesNothing) {
  HProbeLink::GetInstance().SetLinkType(5);
  uint32_t words[2] = {0x11, 0x22};
  EXPECT_FALSE(HBackboneDev::ReadProbeRegs(0x8040, words, 2));
  EXPECT_FALSE(HBackboneDev::WriteProbeRegs(0x8040, words, 2));
  uint32_t status = 0x33;
  EXPECT_FALSE(HBackboneDev::Instance().ReadCtrlReg(0x12, 3, &status, 2));
  EXPECT_EQ(words[0], 0x11u);
  HProbeLink::GetInstance().SetLinkType(0);
}

// ------------------------------------------------------------ board face

TEST(BackboneDevice, RunModeWordAndStatusFilterKeepTheirHistory) {
  HBackboneDev& dev = HBackboneDev::Instance();
  dev.ResetForTests();
  HProbeLink::GetInstance().SetLinkType(0);
  const uint32_t commands[][2] = {{2, 6}, {1, 5}, {0, 1}, {4, 5}, {9, 5}, {3, 7}};
  for (const auto& c : commands) {
    dev.WriteCtrlReg(0x12, 15, c[0]);
    EXPECT_EQ(dev.RunModeWord(), c[1]) << c[0];
  }
  // Without a probe the value stays as set, and register 0 is filtered.
  const uint32_t reads[][2] = {{0x1234, 0x1234}, {0x00010001, 0x1234}, {0xEEEEEEEE, 0xEEEEEEEE},
                               {0, 0x1234},      {0xFFFFFFFF, 0x1234}, {0x99, 0x99}};
  for (const auto& r : reads) {
    uint32_t v = r[0];
    EXPECT_TRUE(dev.ReadCtrlReg(0x12, 0, &v, 2));
    EXPECT_EQ(v, r[1]) << std::hex << r[0];
  }
  uint32_t buffer[4] = {1, 2, 3, 4};
  EXPECT_FALSE(dev.Open()) << "no board on this host";
  EXPECT_FALSE(dev.ReadRegs(0, buffer, 4));
  EXPECT_EQ(buffer[0], 1u);
}

// A board driver whose requests stay pending until cancelled, and then
// finish only a while later on a thread of its own.
class SlowDriver : public HBoardDriver {
 public:
  ~SlowDriver() override {
    if (m_worker.joinable()) m_worker.join();
  }
  int32_t Submit(uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                 HBoardRequest& request) override {
    codes.push_back(code);
    // The DMA completion event comes with its registration; a started read
    // completes at once.
    if (code == 0x8006202a && inBytes == sizeof m_dmaEvent) std::memcpy(&m_dmaEvent, in, sizeof m_dmaEvent);
    if (code == 0x8006205e && m_dmaEvent) m_dmaEvent->Set();
    m_out = out;
    m_outBytes = outBytes;
    if (!pending) {
      request.Finish(true);
      return BOARD_DONE;
    }
    return BOARD_PENDING;
  }
  void Cancel(HBoardRequest& request) override {
    if (m_worker.joinable()) m_worker.join();
    m_worker = std::thread([this, &request] {
      // Still writing into the caller's buffer after the cancel.
      if (m_out) std::memset(m_out, 0xAB, m_outBytes);
      finished = true;
      request.Finish(false);
    });
  }
  bool pending = true;
  std::atomic<bool> finished{false};
  std::vector<uint32_t> codes;

 private:
  std::thread m_worker;
  void* m_out = nullptr;
  uint32_t m_outBytes = 0;
  HOperationSystem::HEvent* m_dmaEvent = nullptr;
};

TEST(BackboneDevice, ATimedOutRequestReturnsOnlyWhenTheDriverLetsGoOfItsBuffer) {
  SlowDriver driver;
  InstallBoardDriver(&driver);
  HBackboneDev& dev = HBackboneDev::Instance();
  dev.ResetForTests();
  dev.SetRequestTimeoutMs(1);
  ASSERT_TRUE(dev.Open());
  {
    uint32_t words[8];
    EXPECT_FALSE(dev.ReadRegs(0x100, words, 8));
    EXPECT_TRUE(driver.finished) << "the call came back only after the driver finished";
    EXPECT_EQ(words[0], 0xABABABABu);
  }
  driver.pending = false;
  uint32_t one = 0;
  EXPECT_TRUE(dev.ReadRegs(0x100, &one, 1));
  // The DMA bounds are checked before anything is sent.
  const size_t sent = driver.codes.size();
  std::vector<uint32_t> big(16);
  EXPECT_FALSE(dev.ReadDmaBlock(1, 0, 0x100001, big.data()));
  EXPECT_FALSE(dev.ReadDmaBlock(5, 0, 1, big.data()));
  EXPECT_FALSE(dev.ReadDmaBlock(0, 0xFFFFFFF0u, 0x3FFFFFFFu, big.data())) << "an end that would wrap";
  EXPECT_EQ(driver.codes.size(), sent);
  dev.ReadDmaBlock(0, 0x6000000 - 4, 1, big.data());
  EXPECT_GT(driver.codes.size(), sent) << "the last word of area 0 passes the bounds";
  InstallBoardDriver(nullptr);
  dev.ResetForTests();
}

}  // namespace
