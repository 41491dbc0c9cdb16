// The calculator's brackets against the simulated probe: what the
// post-parameter transmitter and the scan-state receiver are told, when the
// register image goes out, and the scan-mode families.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "src/kernel/HLoopMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/FeCalc/HScanMonitor.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "support/SimUsbProbeSession.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HMemSimIO.h"
#include "zivudid/application/periapp/driver/HBackboneDev.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"

namespace {

class MailTap : public HObject {
 public:
  MailTap(int32_t id, std::vector<int32_t>* log) : HObject(nullptr, id), m_log(log) {}
  void OnMail(HMessage& r) override { m_log->push_back(r.mailId); }

 private:
  std::vector<int32_t>* m_log;
};

class FeParamCalcTest : public ::testing::Test, public SimUsbProbeSession {
 protected:
  FeParamCalcTest() : SimUsbProbeSession(HSimProbeConfig{}) {
    EXPECT_TRUE(opened);
    GetFeRegImage().Clear();
    GetFeParaInfo().Reset();
    calc = HFeParamCalc::GetInstance();
  }
  ~FeParamCalcTest() override {
    HFeParamCalc::DeleteInstance();
    GetFeParaInfo().Reset();
    GetFeRegImage().Clear();
  }
  // Whole register images the probe received: each starts with block 0 at 0.
  size_t ImagesWritten() {
    size_t n = 0;
    std::vector<HSimProbe::RegisterWrite> log = sim.WriteLog();
    for (size_t i = logStart; i < log.size(); ++i)
      if (log[i].address == 0 && i + 1 < log.size() && log[i + 1].address == 4) ++n;
    return n;
  }
  void Mark() { logStart = sim.WriteLog().size(); }

  std::vector<int32_t> mails;
  MailTap transmitter{POST_TRANSMITTER_ID, &mails};
  MailTap scanState{FeMail::kScanStateReceiver, &mails};
  HFeParamCalc* calc = nullptr;
  size_t logStart = 0;
};

TEST_F(FeParamCalcTest, ConstructionPutsTheFrontEndIntoItsPowerOnState) {
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(HFeParamCalc::GetInstance(), calc);
  HFeRegImage& image = GetFeRegImage();
  EXPECT_EQ(image.Ctrl(13) & 0x33u, 0x30u);
  EXPECT_EQ(image.Ctrl(12) & 0x110001u, 0u);
  EXPECT_EQ(image.Ctrl(17), 0xFFFFFFFFu);
  EXPECT_TRUE(image.GetBlock(1).dirty);
  EXPECT_EQ(calc->ScanStopLevel(), 1);
}

TEST_F(FeParamCalcTest, AnOpenedUsbProbeIsLinkedAndScansInTheLinkedRunMode) {
  EXPECT_EQ(HProbeLink::GetInstance().GetLinkType(), 4);
  EXPECT_EQ(HProbeLink::GetInstance().GetState(), 1);
  Mark();
  calc->StartScanning();
  // The run-mode register: bit 0 runs, bit 1 marks a probe without a link.
  const uint32_t runMode = HBackboneDev::kProbeRegisterBase + 4 * 15;
  std::vector<uint32_t> written;
  const std::vector<HSimProbe::RegisterWrite> log = sim.WriteLog();
  for (size_t i = logStart; i < log.size(); ++i)
    if (log[i].address == runMode) written.push_back(log[i].value & 3u);
  EXPECT_EQ(written, std::vector<uint32_t>{1u});
}

TEST_F(FeParamCalcTest, EveryBatchLevelIsAnnouncedAndRecomputesTheSystemDepthLevel) {
  calc->BeginDeferredUpdates();
  calc->BeginDeferredUpdates();
  GetFeParaInfo().SysDepth_Level = 6;
  calc->RunDeferredUpdates();
  EXPECT_NE(GetFeParaInfo().SysDepth_Level, 6) << "recomputed at the inner end too";
  EXPECT_EQ(calc->Updates().Level(), 1);
  calc->RunDeferredUpdates();
  EXPECT_EQ(calc->Updates().Level(), 0);
  EXPECT_EQ(mails, (std::vector<int32_t>{FeMail::kPostParaChangeBegin, FeMail::kPostParaChangeBegin,
                                         FeMail::kPostParaChangeEnd, FeMail::kPostParaChangeEnd}));
}

TEST_F(FeParamCalcTest, TheFirstEndAfterStartUpWritesTheFrontEndAndAnExtraEndDoesNothing) {
  Mark();
  HMemSimIO::GetInstance().ClearParaInfo();
  calc->EndParaChange();
  EXPECT_EQ(ImagesWritten(), 1u);
  EXPECT_EQ(calc->ScanStopLevel(), 0);
  EXPECT_EQ(HMemSimIO::GetInstance().ParaInfo().compare(0, 7, ";------"), 0) << "the snapshot of the new set-up";
  Mark();
  calc->EndParaChange();
  EXPECT_EQ(calc->ScanStopLevel(), 0) << "held at zero";
  EXPECT_EQ(ImagesWritten(), 0u);
  EXPECT_TRUE(mails.empty());
}

TEST_F(FeParamCalcTest, NestedReconfigurationsStopOnceAndWriteAtTheLastEnd) {
  calc->EndParaChange();
  Mark();
  calc->BeginParaChange();
  calc->BeginParaChange();
  EXPECT_EQ(mails, std::vector<int32_t>{FeMail::kScanStopped});
  calc->EndParaChange();
  EXPECT_EQ(ImagesWritten(), 0u);
  calc->EndParaChange();
  EXPECT_EQ(ImagesWritten(), 1u);
}

TEST_F(FeParamCalcTest, AParameterBatchThroughTheFacadeStopsOnceAndWritesOnceAtItsEnd) {
  calc->EndParaChange();  // the first set-up is done
  Mark();
  // The parameter system's batch: deferral first, then the change bracket;
  // at the end the deferral closes first and the bracket last.
  for (int32_t round = 0; round < 2; ++round) {
    HFeParamFacade::BeginDeferredUpdates();
    HFeParamFacade::BeginParaChange();
  }
  for (int32_t round = 0; round < 2; ++round) {
    HFeParamFacade::EndDeferredUpdates();
    HFeParamFacade::EndParaChange();
  }
  using namespace FeMail;
  EXPECT_EQ(mails, (std::vector<int32_t>{kPostParaChangeBegin, kScanStopped, kPostParaChangeBegin, kPostParaChangeEnd,
                                         kPostParaChangeEnd}));
  EXPECT_EQ(ImagesWritten(), 1u);
  EXPECT_EQ(calc->ScanStopLevel(), 0);
  EXPECT_EQ(calc->Updates().Level(), 0);
}

TEST_F(FeParamCalcTest, FreezingPutsTheReceiveChipToSleepAndAThawSetsItUpAgain) {
  calc->EndParaChange();  // the first set-up is done
  std::vector<int32_t> powerModes;
  HFeParamCalc::SetPowerModeRequest([&powerModes](int32_t mode) { powerModes.push_back(mode); });
  // Thawed in CW, the board's CW consumers come back, not B's.
  GetFeParaInfo().CurScanMode = 4;
  struct Step {
    bool frozen;
    std::vector<uint32_t> first;  // the chip's first words
    size_t words;
    std::vector<int32_t> power;  // the board's power modes asked for
  };
  // A thaw wakes the chip and then sends its eight set-up words, each
  // latched by its own word.
  const Step steps[] = {{true, {0x0802, 0xFF01}, 2, {4}},
                        {true, {}, 0, {}},
                        {false, {0x0800, 0xFF01}, 2 + 16, {2}},
                        {false, {}, 0, {}}};
  for (const Step& s : steps) {
    Mark();
    powerModes.clear();
    HFeParamFacade::SetFrozen(s.frozen);
    const std::vector<uint32_t> words = AfeWordsSince(logStart);
    SCOPED_TRACE(s.frozen ? "freeze" : "thaw");
    ASSERT_EQ(words.size(), s.words);
    EXPECT_TRUE(std::equal(s.first.begin(), s.first.end(), words.begin()));
    EXPECT_EQ(powerModes, s.power);
  }
  EXPECT_EQ(calc->ScanStopLevel(), 1) << "the freeze's level stays for the caller to close";
  // A scan mode asks for its own power mode as it is set.
  for (const auto& [mode, power] : {std::pair{15, 3}, std::pair{4, 2}, std::pair{8, 1}}) {
    powerModes.clear();
    calc->SetScanMode(mode);
    EXPECT_EQ(powerModes, std::vector<int32_t>{power}) << mode;
  }
  HFeParamCalc::SetPowerModeRequest(nullptr);
}

TEST(FeParamCalcModes, ScanModeFamiliesAndPowerBoardModes) {
  // mode: B-line, colour, colour M, CW, M-line, PW, PW gate, power board
  struct Row {
    int32_t mode;
    bool b, c, cm, cw, m, pw, gate;
    int32_t power;
  };
  const Row rows[] = {
      {0, true, false, false, false, false, false, false, 1},  {1, false, false, false, false, true, false, false, 1},
      {2, false, true, false, false, false, false, false, 1},  {3, false, false, true, false, true, false, false, 1},
      {4, false, false, false, true, false, false, false, 2},  {5, false, false, false, false, false, true, true, 1},
      {7, true, false, false, false, false, true, true, 1},    {8, true, true, false, false, false, false, false, 1},
      {9, true, false, false, false, true, false, false, 1},   {10, true, true, false, false, false, true, true, 1},
      {11, false, false, false, false, false, false, true, 1}, {15, true, false, false, false, false, false, false, 3},
      {19, false, false, true, false, true, false, false, 1},  {20, true, false, true, false, true, false, false, 1},
      {6, false, false, false, false, false, false, false, 1},  {16, true, false, false, false, false, false, false, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(HFeParamCalc::IsBLineMode(r.mode), r.b) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsColourMode(r.mode), r.c) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsColourMMode(r.mode), r.cm) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsCwMode(r.mode), r.cw) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsMLineMode(r.mode), r.m) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsPwMode(r.mode), r.pw) << r.mode;
    EXPECT_EQ(HFeParamCalc::IsPwGateMode(r.mode), r.gate) << r.mode;
    EXPECT_EQ(HFeParamCalc::PowerBoardMode(r.mode), r.power) << r.mode;
  }
}

}  // namespace

// The scan watchdog counts the loop's idle time while the probe scans:
// ten seconds of it with a packet in between tell nothing; ten seconds
// without one tell the imaging system once, and nothing more follows until
// scanning starts again. Stopped, it counts nothing.
TEST_F(FeParamCalcTest, TenSecondsOfIdleTimeWithoutAPacketTellTheImagingSystemOnce) {
  HObject loop;
  // The loop's idle mails, one every 100 ms of ticks.
  auto idleFor = [&](int32_t ms) {
    for (int32_t t = 0; t < ms; t += 100) {
      for (int32_t i = 0; i < 10; ++i) KernelTickIncrement();
      loop.PublishMail(LOOP_MAIL_IDLE_TICKS, 0, 0);
    }
  };
  // The imaging system's "image inactive" mail.
  auto warnings = [&] { return std::count(mails.begin(), mails.end(), 24560); };
  std::atomic<int32_t>& packets = HFeImgParam::GetInstance().m_nPacketCount;
  calc->StartScanning();
  ASSERT_TRUE(calc->GetScanMonitor().IsActive());
  idleFor(9900);
  ++packets;
  idleFor(200);
  EXPECT_EQ(warnings(), 0) << "a packet came";
  idleFor(9800);
  EXPECT_EQ(warnings(), 0) << "told before ten seconds";
  idleFor(200);
  EXPECT_EQ(warnings(), 1);
  EXPECT_FALSE(calc->GetScanMonitor().IsActive());
  idleFor(30000);
  EXPECT_EQ(warnings(), 1) << "told more than once";
  // A new scan watches again; a stopped one not.
  calc->StopScanning();
  calc->StartScanning();
  idleFor(10000);
  EXPECT_EQ(warnings(), 2);
  calc->StartScanning();
  calc->StopScanning();
  idleFor(30000);
  EXPECT_EQ(warnings(), 2) << "a stopped scan was watched";
}
