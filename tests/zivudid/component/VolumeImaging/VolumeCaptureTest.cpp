/*
 * Checks what HVolumeCapture sends to the front end, in which order and in which batch. The front
 * end logs each setting as text, the clock moves by hand, and the render interface wraps a stub
 * engine. A change during a sweep opens a batch on the front end and an update on the render
 * interface; the capture's monitor closes both once 300 ms have passed without another change,
 * which is noticed in OnIdle. Many tests therefore start the capture, clear the log, make a
 * change, advance the clock and call OnIdle. The last two tests take the monitor and the data wait
 * alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "src/kernel/HMail.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

namespace {

// Writes down what the capture sets, as the front end would receive it.
struct RecordingFrontEnd : IVolumeCaptureFrontEnd {
  std::vector<std::string> log;
  // Opens less closes, so a batch left open shows as a count other than 0 at the end of a test.
  int32_t batches = 0;  // open batches
  bool config = false, frozen = false;
  void Add(const std::string& s) { log.push_back(s); }
  void BeginParaBatch() override {
    ++batches;
    Add("batch+");
  }
  void EndParaBatch() override {
    --batches;
    Add("batch-");
  }
  void SetScanMode(int32_t m) override { Add("scanmode " + std::to_string(m)); }
  void SetVolumeSplayAngle(int32_t d) override { Add("splay " + std::to_string(d)); }
  void SetVolumeScanQuality(int32_t q) override { Add("quality " + std::to_string(q)); }
  void SetVolumeCaptureMode(int32_t m) override { Add("capturemode " + std::to_string(m)); }
  void SetVolumeFrameCount(int32_t f) override { Add("frames " + std::to_string(f)); }
  void RestartVolumeAcquisition() override { Add("restart"); }
  bool IsImagingFrozen() override { return frozen; }
  void SetLineDensity(int32_t d) override { Add("density " + std::to_string(d)); }
  void SetLineRange(uint32_t r) override {
    // The range packs two 16-bit numbers, high half first in the log: 0x014000A0 reads as 320/160.
    Add("lines " + std::to_string(r >> 16) + "/" + std::to_string(r & 0xFFFF));
  }
  void SetPointRange(uint32_t r) override {
    Add("points " + std::to_string(r >> 16) + "/" + std::to_string(r & 0xFFFF));
  }
  int32_t VolumeLineDensity(int32_t, int32_t) override { return 1; }
  void LateralRangeToLines(float l, float r, int32_t& first, int32_t& last) override {
    // The conversion is a plain cast, so the numbers of the scan region can be followed into the
    // log.
    first = static_cast<int32_t>(l);
    last = static_cast<int32_t>(r);
  }
  void AxialRangeToSamples(float t, float b, int32_t& first, int32_t& last) override {
    first = static_cast<int32_t>(t);
    last = static_cast<int32_t>(b);
  }
  bool BuildVolumeEngineConfig(std::vector<uint8_t>& out) override {
    // Logged before the outcome is known, so a refused build also leaves its entry.
    Add("config");
    if (config) out = {0, 0, 0, 0};
    return config;
  }
};

struct BatchCounter : HIdleActiveVolume {
  int32_t updates = 0;
  void UpdateVolume(const HVolumeBlock&, HVolumeRenderArguments*) override { ++updates; }
};

struct Capture : ::testing::Test {
  FakeClock clock;
  RecordingFrontEnd fe;
  HVolumeRenderArguments args;
  // The render interface takes ownership in the next initializer, so this pointer must be declared
  // before it and must not be deleted here.
  BatchCounter* engine = new BatchCounter;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(engine), &args};
  // Declared last and so destroyed first, while the front end, the render interface and the clock
  // it was given still exist.
  HVolumeCapture capture{fe, vr, clock};
  void SetUp() override { capture.SetScanRegion(10, 0, 20, 479); }
};

TEST_F(Capture, A4DStartSetsTheScanModeAndTheScanRegionInOneBatch) {
  capture.SetCaptureMode(1);
  capture.StartCapture();
  EXPECT_TRUE(capture.IsActive());
  // The configuration is asked for before the batch opens. The region 10 to 20 appears as 320/160,
  // 16 times its ends with the last one in the high half; the depth 0 to 479 goes through
  // unscaled.
  EXPECT_EQ(fe.log, (std::vector<std::string>{"config", "batch+", "scanmode 15", "splay 45", "density 1",
                                              "lines 320/160", "points 479/0", "capturemode 1", "quality 2",
                                              "batch-"}));
  capture.StopCapture();
  capture.SetCaptureMode(0);
  fe.log.clear();
  capture.StartCapture();
  // Entries 0 and 1 are the configuration and the opening of the batch, so the scan mode is entry
  // 2.
  EXPECT_EQ(fe.log[2], "scanmode 14");
}

TEST_F(Capture, FreehandOnlyRefreshesTheEngineConfiguration) {
  fe.config = true;
  capture.SetCaptureMode(2);
  capture.StartCapture();
  EXPECT_EQ(fe.log, std::vector<std::string>{"config"});
  EXPECT_FALSE(capture.IsActive());
  std::vector<uint8_t> kept;
  vr.GetEngineConfig(kept);
  // The four bytes the front end built have reached the render interface, although no sweep
  // started.
  EXPECT_EQ(kept.size(), 4u);
}

// A hand's sweep is taken from the B scan: freehand chosen while the probe
// sweeps (on the capture, or on the preview, whose notice the capture
// hears) ends the sweep, the operation a change opened closed with it, and
// gives the probe back to B; another mode on the preview changes nothing
// until the next start.
TEST_F(Capture, FreehandChosenWhileSweepingGivesTheProbeBackToTheBScan) {
  const auto previewNotice = [&](intptr_t mode) {
    HMessage notice(nullptr, 0, VolumePreviewMail::kCaptureModeChanged, 0, mode);
    // The notice goes straight to the handler, so no preview object is needed.
    capture.OnMail(notice);
  };
  // Choosing the mode on the capture is itself a change: it opens a batch with a restart, which
  // must be closed before a second batch sets scan mode 0. The preview's notice opens no change,
  // so its log holds the second batch alone.
  struct Way {
    const char* name;
    std::function<void()> choose;
    std::vector<std::string> log;
  } ways[] = {
      {"the capture's mode", [&] { capture.SetCaptureMode(2); },
       {"batch+", "restart", "capturemode 2", "quality 2", "batch-", "batch+", "scanmode 0", "batch-"}},
      {"the preview's notice", [&] { previewNotice(2); }, {"batch+", "scanmode 0", "batch-"}},
  };
  vr.StartVolume();
  for (const Way& w : ways) {
    // Set again on each pass, because the first way leaves the capture in freehand, where a start
    // would not sweep.
    capture.SetCaptureMode(1);
    capture.StartCapture();
    fe.log.clear();
    previewNotice(0);
    EXPECT_TRUE(fe.log.empty()) << w.name << ": static 3D on the preview stopped the sweep";
    w.choose();
    EXPECT_FALSE(capture.IsActive()) << w.name;
    EXPECT_FALSE(capture.Monitor().IsRunning()) << w.name;
    EXPECT_EQ(vr.UpdateDepth(), 0) << w.name;
    EXPECT_EQ(fe.batches, 0) << w.name;
    EXPECT_EQ(fe.log, w.log) << w.name;
    fe.log.clear();
    // The same notice once more, now with the sweep over, must send no second scan mode 0.
    previewNotice(2);
    EXPECT_TRUE(fe.log.empty()) << w.name << ": not sweeping, nothing to end";
  }
  capture.SetCaptureMode(0);
  capture.StartCapture();
  EXPECT_EQ(fe.log[2], "scanmode 14") << "a later start sweeps again";
}

TEST_F(Capture, TwoSplayChangesWithin300MsMakeOneOperationClosedAfterTheLast) {
  vr.StartVolume();
  capture.SetCaptureMode(1);
  capture.StartCapture();
  fe.log.clear();
  capture.SetSplayAngle(50);
  EXPECT_EQ(vr.UpdateDepth(), 1);
  clock.Advance(200);
  capture.OnIdle();
  capture.SetSplayAngle(55);
  EXPECT_EQ(vr.UpdateDepth(), 1) << "the same operation";
  // The changes came at 0 and 200 ms, so the clock now stands at 500, exactly 300 after the
  // second. The operation closes when more than 300 ms have passed, at 501.
  clock.Advance(300);
  capture.OnIdle();
  EXPECT_TRUE(capture.Monitor().IsRunning()) << "300 ms after the second change is not past";
  clock.Advance(1);
  capture.OnIdle();
  EXPECT_FALSE(capture.Monitor().IsRunning());
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_EQ(fe.batches, 0);
  // The restart belongs to the opening of the operation and appears once; each change then sends
  // its own value, followed by the quality.
  EXPECT_EQ(fe.log, (std::vector<std::string>{"batch+", "restart", "splay 50", "quality 2", "splay 55", "quality 2",
                                              "batch-"}));
  capture.OnIdle();
  EXPECT_EQ(fe.log.size(), 7u) << "closed once";
}

// The keys step the splay angle 5 degrees and the scan quality one level a
// step (a step, or the data's count of steps), within their ranges; the mode
// and the rate take no steps.
TEST_F(Capture, TheKeysStepTheSplayAndTheQualityWithinTheirRanges) {
  // Operations 0 and 1 step up and down by one, 2 and 3 by the count in data. So 45 with operation
  // 2 and data 3 gives 45 + 3 * 5 = 60, while 70 and 10 are the ends of the splay range and stay
  // put.
  struct Step {
    int32_t object, mail;
    uint16_t op;
    intptr_t data;
    int32_t before, after;
  };
  using namespace VolumeCaptureMail;
  const Step steps[] = {
      {kSplayId, kSplayMail, 0, 0, 45, 50},     {kSplayId, kSplayMail, 1, 0, 45, 40},
      {kSplayId, kSplayMail, 2, 3, 45, 60},     {kSplayId, kSplayMail, 3, 2, 45, 35},
      {kSplayId, kSplayMail, 2, 1, 70, 70},     {kSplayId, kSplayMail, 3, 1, 10, 10},
      {kQualityId, kQualityMail, 0, 0, 2, 3},   {kQualityId, kQualityMail, 3, 2, 2, 0},
      {kQualityId, kQualityMail, 2, 1, 4, 4},   {kQualityId, kQualityMail, 1, 0, 0, 0},
  };
  HObject key;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.mail << " op " << s.op << " data " << s.data << " from " << s.before);
    // Operation 4 sets the value and 9 reads it back. The read before the step makes sure that the
    // starting value was taken.
    key.SendMail(s.object, s.mail, 4, s.before);
    ASSERT_EQ(key.SendMail(s.object, s.mail, 9, 0), s.before);
    EXPECT_EQ(key.SendMail(s.object, s.mail, s.op, s.data), s.after) << "the answer";
    EXPECT_EQ(key.SendMail(s.object, s.mail, 9, 0), s.after);
  }
  capture.SetCaptureMode(1);
  // Operation 0 would step a value up by one; the mode has to stay at 1.
  key.SendMail(VolumeRenderMail::kCaptureModeId, VolumeRenderMail::kCaptureModeMail, 0, 0);
  EXPECT_EQ(capture.CaptureMode(), 1) << "the mode stepped";
}

TEST_F(Capture, RateChangesAndChangesWhileInactiveOpenNothing) {
  capture.OnBModeChange();
  capture.SetSplayAngle(30);
  EXPECT_TRUE(fe.log.empty());
  capture.StartCapture();
  fe.log.clear();
  capture.SetCaptureRate(2.5F);
  // A new rate is stored without a batch, a restart or a message to the front end.
  EXPECT_TRUE(fe.log.empty());
  EXPECT_FLOAT_EQ(capture.CaptureRate(), 2.5F);
  // 2.55 is 0.05 away from the stored 2.5, so it is dropped and the old rate stays.
  capture.SetCaptureRate(2.55F);
  EXPECT_FLOAT_EQ(capture.CaptureRate(), 2.5F) << "closer than 0.1 counts as equal";
}

// A still sweep's capture goes on under its frozen volume: a value set
// meanwhile restarts nothing (the volume shown would go) and reaches the
// front end with the next start.
TEST_F(Capture, ChangesWhileFrozenRestartNothingAndTheNextStartTakesThem) {
  vr.StartVolume();
  capture.SetCaptureMode(0);
  capture.StartCapture();
  fe.log.clear();
  fe.frozen = true;
  capture.SetSplayAngle(30);
  capture.SetScanQuality(4);
  capture.OnBModeChange();
  EXPECT_TRUE(fe.log.empty());
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_FALSE(capture.Monitor().IsRunning());
  EXPECT_TRUE(capture.IsActive());
  fe.frozen = false;
  // Started again without a stop in between. The whole setup is sent once more, now with the splay
  // of 30 and the quality of 4 set under the freeze.
  capture.StartCapture();
  EXPECT_EQ(fe.log, (std::vector<std::string>{"config", "batch+", "scanmode 14", "splay 30", "density 1",
                                              "lines 320/160", "points 479/0", "capturemode 0", "quality 4",
                                              "batch-"}));
}

TEST_F(Capture, StopWhileAnOperationIsOpenClosesItFirst) {
  capture.StartCapture();
  capture.OnBModeChange();
  EXPECT_EQ(vr.UpdateDepth(), 1);
  // The stop closes the operation at once; the clock has not moved, so the 300 ms delay plays no
  // part.
  capture.StopCapture();
  EXPECT_EQ(vr.UpdateDepth(), 0);
  EXPECT_EQ(fe.batches, 0);
  EXPECT_FALSE(capture.IsActive());
  EXPECT_FALSE(capture.FinishChangeOperation()) << "nothing open";
}

// The render interface outlives the capture (the program's is the
// process's): a capture that goes with a change still open leaves it free
// to render.
TEST(CaptureGone, WithAChangeOpenItLeavesTheRenderInterfaceFree) {
  FakeClock clock;
  RecordingFrontEnd fe;
  HVolumeRenderArguments args;
  IVolumeRenderInterface vr{std::unique_ptr<IActiveVolume>(new BatchCounter), &args};
  auto capture = std::make_unique<HVolumeCapture>(fe, vr, clock);
  capture->SetScanRegion(10, 0, 20, 479);
  capture->StartCapture();
  capture->OnBModeChange();
  ASSERT_EQ(vr.UpdateDepth(), 1);
  // The capture goes while the objects it refers to are still alive, which its destructor needs in
  // order to close the operation on them.
  capture.reset();
  EXPECT_EQ(vr.UpdateDepth(), 0);
}

TEST(OperationStopMonitor, TouchesPushTheStopAndTheDelayHasAFloor) {
  FakeClock clock;
  HOperationStopMonitor m(clock, 5);
  // A delay of 5 ms was asked for and is raised to 10.
  EXPECT_EQ(m.DelayMs(), 10);
  struct Count {
    int n = 0;
    void Hit() { ++n; }
  } count;
  HOperationStopMonitor monitor(clock, 300);
  monitor.StoppedEvent().Subscribe(&count, &Count::Hit);
  monitor.Start();
  clock.Advance(200);
  monitor.Touch();
  clock.Advance(200);
  monitor.Touch();
  // Touches at 200 and 400 ms moved the stop, so 700 ms is exactly 300 after the last one and
  // still too early. One millisecond later it is raised, and the second OnIdle does not raise it
  // again.
  clock.Advance(300);
  monitor.OnIdle();
  EXPECT_EQ(count.n, 0);
  clock.Advance(1);
  monitor.OnIdle();
  monitor.OnIdle();
  EXPECT_EQ(count.n, 1);
  monitor.Start();
  monitor.Stop();
  clock.Advance(1000);
  monitor.OnIdle();
  EXPECT_EQ(count.n, 1) << "a stop raises nothing";
}

// The wait of a re-acquisition for the volume data: asked at once and after
// every 10 ms pause; data that never come give up just over 15 s on.
TEST(VolumeDataWait, ItAsksEveryPauseAndGivesUpJustOver15SecondsOn) {
  struct Case {
    const char* what;
    // The lambda below counts from 1, so a 0 here is not matched and stands for data that do not
    // come.
    int32_t readyAtAsk;  // the ask that finds the data (0: never)
    bool found;
    int64_t elapsedMs;
    int32_t asks;
  } cases[] = {
      {"ready at once: no pause", 1, true, 0, 1},
      {"ready at the third ask", 3, true, 20, 3},
      {"never ready", 0, false, 15010, 1501},
  };
  for (const Case& c : cases) {
    FakeClock clock(1000);
    // The clock moves on by itself during pauses, so 15 s of waiting take no real time.
    clock.SetAutoAdvance(true);
    int32_t asks = 0;
    const bool found = HVolumeDataWait::Wait(clock, [&] { return ++asks == c.readyAtAsk; });
    EXPECT_EQ(found, c.found) << c.what;
    // Asks fall at 0, 10, 20 ms and so on, so the third comes at 20. Without data the ask at 15000
    // is the 1501st; that is not yet past the limit, so one more pause leads to 15010, where the
    // wait ends without asking again.
    EXPECT_EQ(clock.NowMs() - 1000, c.elapsedMs) << c.what;
    EXPECT_EQ(asks, c.asks) << c.what;
  }
}

}  // namespace
