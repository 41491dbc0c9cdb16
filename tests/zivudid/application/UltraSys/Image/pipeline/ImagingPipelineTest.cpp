// The receiving path as a whole, on its threads and the real clock: the
// simulated probe scans, the probe manager fetches, the read thread parses,
// the package processors fill the engine's cine memory and wake the 2-D
// thread. The probe runs fast, so each case takes a fraction of a second.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/AppMailQueue.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/Image/HImgDataSource.h"
#include "zivudid/application/UltraSys/Image/HImgFactoryImp.h"
#include "zivudid/application/UltraSys/Image/HImgPreProcImp.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgGlobals.h"
#include "zivudid/component/ultrasys/src/algorithm/HLayerFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HProbeLink.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgThreads.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

// A safety net only: the waits below end as soon as their data is there.
constexpr int32_t kPatienceMs = 30000;

class ImagingPipeline : public ::testing::Test {
 protected:
  ImagingPipeline() {
    HBaseImgParam::ResetForTests();
    HFeImgParam::GetInstance().ResetForTests();
    for (int32_t k : {4, 5, 6}) HRecordingPreproc::Clear(k);
    // Near the 25-bit wrap: a second of frames comes before it.
    HImgDataSource::SetDefaultCounterOrigin(0x1FFFFFF - 2000);
    HSimProbeConfig config;
    config.bFramePeriodUs = 5000;
    sim = std::make_unique<HSimProbe>(config, HOperationSystem::GetMonotonicClock());
    EXPECT_TRUE(HImagingStarter::Instance().Start(sim.get()));
    HImagingStarter::Instance().StartFrontEnd(HImagingStarter::Instance().OpenedProbeId());
  }
  ~ImagingPipeline() override {
    HImagingStarter::Instance().Stop();
    HImgDataSource::SetDefaultCounterOrigin(0);
    ClearAllModes();
  }
  int32_t Mails(int32_t id) { return app.Count(id); }
  AppMailQueue app;
  std::unique_ptr<HSimProbe> sim;
};

// The raw worker polls at its 2 ms pace only on the links whose packages its
// poll waits for (the bitstream links); on the others it rests longer.
TEST(RawPollPause, KeepsThePollPaceOnlyOnBitstreamLinks) {
  const int32_t before = HProbeLink::GetInstance().GetLinkType();
  HImgPreProcImp pre(nullptr);
  struct Case {
    int32_t link, pauseMs;
  };
  // A USB link is never replaced by a wireless one: it comes last.
  for (const Case c : {Case{0, 20}, Case{2, 2}, Case{3, 2}, Case{5, 2}, Case{1, 20}, Case{4, 20}}) {
    HProbeLink::GetInstance().SetLinkType(c.link);
    EXPECT_EQ(pre.RawPollPauseMs(2), c.pauseMs) << "link " << c.link;
  }
  HProbeLink::GetInstance().SetLinkType(before);
}

TEST_F(ImagingPipeline, StartUpWakesTheFrontEndChipAndWritesTheRegisterImageOnce) {
  std::vector<HSimProbe::RegisterWrite> log = sim->WriteLog();
  int32_t blockStarts = 0, controlBlocks = 0, chipWords = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i].address == 0x00000) ++blockStarts;
    if (log[i].address == 0x08010) {
      ++controlBlocks;
      EXPECT_EQ(log[i].value & 0xFFF, 800u) << "control word 4 as the front end set it up";
    }
    // The resume word; the probe's own chip set-up follows it.
    if (log[i].address == 0x1FC24 && log[i].value == 0x0800) {
      ++chipWords;
      EXPECT_EQ(blockStarts, 0) << "the chip wakes before the register image goes out";
    }
  }
  EXPECT_EQ(blockStarts, 1);
  EXPECT_EQ(controlBlocks, 1);
  EXPECT_EQ(chipWords, 1) << "woken once";
  EXPECT_EQ(log.back().address, 0x13400u + 4 * (10240 - 1)) << "the last word of block 30 comes last";
}

// The review state outlives a run of the imaging: an earlier run may have
// ended with a trace standing beside the other dual pair, holding the lines
// it had then. The next start's channels are new, so a freeze reads each of
// them as the engine holds it, not that trace's old lines.
TEST_F(ImagingPipeline, ANewStartReviewsItsOwnChannelsNotTheLastRunsStandingTrace) {
  HImagingStarter::Instance().Stop();
  HCineInterface& cines = HCineInterface::GetInstance();
  HFrozenRange old;
  old.count = 45;
  old.last = 44;
  old.frames.resize(45);
  cines.SetFrozenRange(HCineFamily::M, 0, old);
  cines.SetStanding(HCineFamily::M, 0, true);
  ASSERT_TRUE(HImagingStarter::Instance().Start(sim.get()));
  EXPECT_FALSE(cines.IsStanding(HCineFamily::M, 0));
  EXPECT_EQ(cines.GetFrozenFrameCount(HCineFamily::M, 0), 0);
  cines.OnFreeze();
  EXPECT_EQ(cines.GetFrozenFrameCount(HCineFamily::M, 0), cines.GetStoredFrameCount(HCineFamily::M, 0))
      << "the freeze took the old run's lines";
  cines.OnUnfreeze();
}

TEST_F(ImagingPipeline, BFramesReachTheTwoDThreadOncePerFrameWithRisingNumbers) {
  HImagingStarter& s = HImagingStarter::Instance();
  ASSERT_TRUE(s.SetScanMode(0));
  const int64_t stored = HBcPreProcessor::FramesStoredTotal();
  const int64_t released = SImgThreadSemReleases();
  s.Unfreeze();
  // Frames until one numbered past the wrap has come.
  for (int64_t want = stored + 1;; ++want) {
    ASSERT_TRUE(HBcPreProcessor::WaitFramesStored(want, kPatienceMs));
    if (s.Factory()->RealBC() && s.Factory()->RealBC()->LastFrameNumber() > 0x1FFFFFF) break;
  }
  s.Freeze();
  EXPECT_EQ(SImgThreadSemReleases() - released, HBcPreProcessor::FramesStoredTotal() - stored)
      << "one release per frame";
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  ASSERT_TRUE(cine);
  ASSERT_GE(cine->GetFrameCount(), 2);
  EXPECT_EQ(cine->GetFrameSize(), 32 + 131072);
  uint8_t header[32];
  int32_t last = -1;
  for (int32_t i = cine->GetFirstIndex(); i <= cine->GetLastIndex(); ++i) {
    ASSERT_TRUE(cine->ReadFrame(header, 32, i));
    auto n = static_cast<int32_t>(GetLE32(header));
    EXPECT_GT(n, last) << "frame " << i;
    last = n;
  }
  EXPECT_GT(last, 0x1FFFFFF) << "the counter wrapped and the numbers went on rising";
}

TEST_F(ImagingPipeline, BAndColourFramesComeWhole) {
  HImagingStarter& s = HImagingStarter::Instance();
  ASSERT_TRUE(s.SetScanMode(8));
  const int64_t stored = HBcPreProcessor::FramesStoredTotal();
  s.Unfreeze();
  ASSERT_TRUE(HBcPreProcessor::WaitFramesStored(stored + 5, kPatienceMs));
  s.Freeze();
  HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
  ASSERT_TRUE(cine);
  std::vector<uint8_t> frame(32 + 262144);
  ASSERT_TRUE(cine->ReadFrame(frame.data(), static_cast<int32_t>(frame.size()), -1));
  EXPECT_EQ(cine->GetBuffer()->GetPageInfo()->Back().size, 32 + 262144) << "a combined B + colour frame";
}

TEST_F(ImagingPipeline, ADroppedPwPackageIsCountedAndReported) {
  HImagingStarter& s = HImagingStarter::Instance();
  ASSERT_TRUE(s.SetScanMode(7));  // B + PW
  Mails(MAIL_PACKAGE_LOST);
  s.Unfreeze();
  // Past the first package: the one after number 0 is never taken as a loss.
  ASSERT_TRUE(HRecordingPreproc::WaitTaken(4, 2 * 256, kPatienceMs));
  sim->InjectDroppedPackages(1);
  ASSERT_TRUE(HRecordingPreproc::WaitTaken(4, 5 * 256, kPatienceMs));
  HImgPreProcImp* pre = s.Factory()->LastPreProc();
  ASSERT_NE(pre, nullptr);
  s.Freeze();
  EXPECT_GE(pre->Parser().Zivudid()->Lost().LostTotal(), 1);
  EXPECT_EQ(Mails(MAIL_PACKAGE_LOST), 1);
  HRecordingPreproc::Journal j = HRecordingPreproc::Read(4);
  EXPECT_EQ(j.outOfOrder, 0) << "PW records leave in stamp order";
}

// Saves on the save thread into a drive tree of the test's own, made before
// the imaging starts.
struct OwnRoot {
  OwnRoot() { std::filesystem::create_directories(root.Host("D:\\EXAM")); }
  TempRoot root;
};

class SavePipeline : public OwnRoot, public ImagingPipeline {
 protected:
  static constexpr const char* kFolder = "D:\\EXAM\\";
  // The outcome of the save under way: (status, value) of the first report
  // that is not progress; (-1, 0) when none came in time.
  std::pair<int32_t, int32_t> Outcome() {
    HMessage m;
    while (app.Next(MAIL_SAVE_STATUS, m, kPatienceMs / 10))
      if (m.param != 3) return {m.param, static_cast<int32_t>(m.data)};
    return {-1, 0};
  }
  // Section (group, 0) of the merged file as the cine reads it.
  std::vector<std::vector<uint8_t>> SavedFrames(int32_t group) {
    const std::string bytes = root.ReadFile("D:\\EXAM\\TmpImage.bin");
    const size_t at = 1024 + static_cast<size_t>(group) * 4 * CINE_HEADER_BYTES;
    std::vector<std::vector<uint8_t>> frames;
    if (bytes.size() < at + CINE_HEADER_BYTES) return frames;
    HRealCineFile file("D:\\EXAM\\TmpImage.bin", reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                       std::make_unique<HFileInterfaceImp>(0, 0));
    for (int32_t i = 0; i < file.GetCount(); ++i) {
      frames.emplace_back(static_cast<size_t>(file.Header().frameSize));
      if (!file.Read(frames.back().data(), file.Header().frameSize, i)) frames.pop_back();
    }
    return frames;
  }
  void ExpectIndependentReaderAgrees() {
    if (!ProgramAvailable(Python3())) return;
    const std::string script = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/frame_file_reader.py";
    ProgramResult r = RunProgram({Python3(), script, root.Host("D:\\EXAM")}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
  }
};

TEST_F(SavePipeline, LiveCinesSavedForwardsAndBackwardsReadBackFrameForFrame) {
  HImagingStarter& s = HImagingStarter::Instance();
  ASSERT_TRUE(s.SetScanMode(7));  // B + PW
  s.Unfreeze();
  // Forwards: the 2-D frames and PW lines stored from the start until the
  // end request.
  HRealImgCmd& cmd = HRealImgCmd::GetInstance();
  cmd.FutureCine(0, true, reinterpret_cast<intptr_t>(kFolder), 100000, 0, 0, -1);
  ASSERT_TRUE(HRecordingPreproc::WaitTaken(4, 5 * 256, kPatienceMs));
  const int64_t stored = HBcPreProcessor::FramesStoredTotal();
  ASSERT_TRUE(HBcPreProcessor::WaitFramesStored(stored + 10, kPatienceMs));
  cmd.FutureCine(1, true, 0, 0, 0, 0, 0);
  EXPECT_EQ(Outcome(), std::make_pair(0, 0));
  const size_t b = SavedFrames(0).size(), pw = SavedFrames(3).size();
  EXPECT_GT(b, 0u);
  EXPECT_GT(pw, 0u);
  EXPECT_EQ(root.ReadFile("D:\\EXAM\\PageNum.txt"),
            "BC0=" + std::to_string(b) + "\nPW0=" + std::to_string(pw) + "\n");
  ExpectIndependentReaderAgrees();
  // Backwards: the newest lines the frozen PW cine holds, as it holds them.
  s.Freeze();
  cmd.SaveLastCine(0, true, reinterpret_cast<intptr_t>(kFolder), 100, 0, 0, -1);
  EXPECT_EQ(Outcome(), std::make_pair(0, 60));
  std::vector<std::vector<uint8_t>> saved = SavedFrames(3);
  ASSERT_EQ(static_cast<int32_t>(saved.size()), HRealImgTool::GetInstance()->TimeLineFramesInTime(100));
  HCineMemoryAccess cine(CINE_KIND_PW, -1);
  ASSERT_TRUE(cine);
  const int32_t last = cine->GetLastIndex();
  for (size_t i = 0; i < saved.size(); ++i) {
    std::vector<uint8_t> held(static_cast<size_t>(cine->GetFrameSize()));
    ASSERT_TRUE(cine->ReadFrame(held.data(), cine->GetFrameSize(), last - static_cast<int32_t>(saved.size() - 1 - i)));
    EXPECT_EQ(saved[i], held) << "line " << i;
  }
  ExpectIndependentReaderAgrees();
}

}  // namespace
