// The cine exporter against a cine player and a storage export of the
// test's own: how many frames go out at which rate, which cine frames they
// show, and that every ending puts the cine and the progress bar back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HUiObjectIds.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/player/HCineExport.h"
#include "zivudid/component/imaging/cine/HCinemaState.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// The cine player behind the imaging chief: frames from 1 to count.
class FakeCine : public HObject {
 public:
  // Takes the fixed id the exporter's cine mails go to, with no parent, so a test needs only this
  // object alive to stand in for the player.
  FakeCine(int32_t frames, int32_t durationMs, int32_t current)
      : HObject(nullptr, CHIEF_CTRL_ID), m_frames(frames), m_duration(durationMs), current(current) {}
  void OnMail(HMessage& r) override {
    switch (r.mailId) {
      case HCineMail::kCurrent: r.result = current; return;
      case HCineMail::kFrameCount: r.result = m_frames; return;
      case HCineMail::kTotalTime: r.result = m_duration; return;
      case HCineMail::kFirst: current = 1; return;
      // The answer is the number of frames left after the one shown, so in a cine of 100 frame 40
      // answers 60 and frame 100 answers 0. A refused frame also answers 0 but leaves the current
      // frame alone. Refused requests are logged too, so the visited list holds what was asked
      // for, not only what was shown.
      case HCineMail::kGoToFrame: {
        const auto to = static_cast<int32_t>(r.data);
        r.result = 0;
        if (to >= 1 && to <= m_frames && to <= playable) {
          current = to;
          r.result = m_frames - to;
        }
        visited.push_back(to);
        return;
      }
      default: return;
    }
  }
  int32_t m_frames, m_duration;
  int32_t current;
  // Far above the frame counts used here, so only the frame count limits playback until a test
  // lowers it to imitate a player that stops early.
  int32_t playable = 1 << 30;
  std::vector<int32_t> visited;
};

// Takes the place of the progress bar: the apply mail carries the total in its data, each step
// mail adds its param, and the release closes it. The totals stay readable after the release.
class FakeProgress : public HObject {
 public:
  FakeProgress() : HObject(nullptr, PROGRESS_BAR_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == RES_MAIL_APPLY) opened = static_cast<int32_t>(r.data), open = true;
    if (r.mailId == RES_MAIL_RELEASE) open = false;
    if (r.mailId == PROGRESS_MAIL_STEP) steps += r.param;
  }
  bool open = false;
  int32_t opened = 0, steps = 0;
};

// Stores no pictures, only the figures given to Open and the size of each frame. The default
// failAt of -1 lets all writes succeed.
class RecordingExport : public HStorageExport {
 public:
  bool Open(int32_t w, int32_t h, int32_t frames, int32_t fps, int32_t, int32_t, const HFourCC& code) override {
    width = w, height = h, planned = frames, rate = fps, mjpg = code == HFourCC("MJPG");
    return true;
  }
  bool WriteFrame(const HImage& image) override {
    // Compared before counting, so failAt is also the number of frames that get through: with 5,
    // the sixth write fails.
    if (failAt >= 0 && written == failAt) return false;
    ++written;
    // Width and height packed in one number: 640 by 480 becomes 6400480.
    sizes.push_back(image.GetWidth() * 10000 + image.GetHeight());
    return true;
  }
  bool Finish() override {
    finished = true;
    // Succeeds only when as many frames arrived as Open announced.
    return written == planned;
  }
  int32_t width = 0, height = 0, planned = 0, rate = 0, written = 0, failAt = -1;
  bool mjpg = false, finished = false;
  std::vector<int32_t> sizes;
};

class CineExportTest : public ::testing::Test {
 protected:
  // The fakes use fixed object ids, so the ids are reset on both sides of each test to keep one
  // from affecting the next.
  CineExportTest() { ResetObjectIds(); }
  ~CineExportTest() override { ResetObjectIds(); }
};

TEST_F(CineExportTest, TheRateIsLimitedAndTheCineStepsByTheFraction) {
  struct Case {
    int32_t frames, durationMs;
    bool limit;
    // The rate is frames over duration, capped at 35 when limited, and the count is rate times
    // duration. 100 frames in 2 s run at 50: limited, that gives 35 * 2 = 70 frames; unlimited,
    // all 100. 10 frames in 0.5 s run at 20, under the cap, so none are dropped.
    int32_t rate, written;
  } cases[] = {
      {100, 2000, true, 35, 70},
      {100, 2000, false, 50, 100},
      {10, 500, true, 20, 10},
      {1, 40, true, 25, 1},
      {300, 1000, true, 35, 35},
  };
  for (const Case& c : cases) {
    // Starts on frame 7 where the cine is long enough, so that going back to the start frame
    // differs from merely rewinding to 1.
    FakeCine cine(c.frames, c.durationMs, 7 <= c.frames ? 7 : 1);
    FakeProgress progress;
    const HRect area(100, 50, 740, 530);
    HImageCapture capture(nullptr, &area);
    RecordingExport out;
    HCineExporter exporter(&capture, &out);
    EXPECT_TRUE(exporter.Run(c.limit, 0)) << c.frames << " frames in " << c.durationMs;
    EXPECT_EQ(out.rate, c.rate);
    EXPECT_EQ(out.planned, c.written);
    EXPECT_EQ(out.written, c.written);
    EXPECT_TRUE(out.mjpg);
    EXPECT_EQ(out.width, 640);
    EXPECT_EQ(out.height, 480);
    EXPECT_EQ(out.sizes.front(), 640 * 10000 + 480);
    // Every frame shown lies in the cine, in order, and the last comes back.
    ASSERT_FALSE(cine.visited.empty());
    EXPECT_EQ(cine.visited.back(), 7 <= c.frames ? 7 : 1);
    // The last entry is the return to the start frame, which may lie below the one before it, so
    // the order check stops short of it.
    for (size_t i = 1; i + 1 < cine.visited.size(); ++i) {
      EXPECT_GT(cine.visited[i], cine.visited[i - 1]);
      EXPECT_LE(cine.visited[i], c.frames);
    }
    EXPECT_EQ(progress.opened, c.written);
    // One step fewer than the frames written: 70 frames give 69 steps.
    EXPECT_EQ(progress.steps, c.written - 1);
    EXPECT_FALSE(progress.open);
  }
}

TEST_F(CineExportTest, AFailedWriteStillFinishesAndPutsTheCineBack) {
  FakeCine cine(100, 2000, 40);
  FakeProgress progress;
  HImageCapture capture(nullptr, nullptr);
  RecordingExport out;
  out.failAt = 5;
  HCineExporter exporter(&capture, &out);
  EXPECT_FALSE(exporter.Run(true, 0));
  EXPECT_TRUE(out.finished);
  EXPECT_EQ(out.written, 5);
  EXPECT_EQ(cine.current, 40);
  EXPECT_FALSE(progress.open);
  // With no area given the capture takes the full screen width.
  EXPECT_EQ(out.width, 1368);
}

// A duration of zero or less gives no usable rate, so the run must fail before an export is
// planned or a progress bar opened.
TEST_F(CineExportTest, AnEmptyOrTimelessCineExportsNothing) {
  for (int32_t duration : {0, -20}) {
    FakeCine cine(10, duration, 3);
    FakeProgress progress;
    HImageCapture capture(nullptr, nullptr);
    RecordingExport out;
    EXPECT_FALSE(HCineExporter(&capture, &out).Run(true, 0));
    EXPECT_EQ(out.planned, 0);
    EXPECT_EQ(progress.opened, 0);
  }
  FakeCine empty(0, 1000, 0);
  HImageCapture capture(nullptr, nullptr);
  RecordingExport out;
  EXPECT_FALSE(HCineExporter(&capture, &out).Run(true, 0));
}

TEST_F(CineExportTest, ARegionIsClampedToTheScreen) {
  HImageCapture capture(nullptr, nullptr);
  HImage* region = capture.CaptureRegion(HRect(1000, 600, 1400, 900));
  ASSERT_NE(region, nullptr);
  // The screen is 1368 by 768, so the right and bottom edges are cut: 1368 - 1000 = 368 and 768 -
  // 600 = 168.
  EXPECT_EQ(region->GetWidth(), 368);
  EXPECT_EQ(region->GetHeight(), 168);
}

TEST_F(CineExportTest, AHundredFramesInTwoSecondsLeaveAsSeventyAtThirtyFive) {
  TempRoot root;
  FakeCine cine(100, 2000, 1);
  const HRect area(0, 0, 64, 32);
  HImageCapture capture(nullptr, &area);
  HAviExport avi("D:\\cine.avi");
  EXPECT_TRUE(HCineExporter(&capture, &avi).Run(true, 0));
  EXPECT_EQ(avi.GetError(), 0);
  HAviFile reader;
  ASSERT_TRUE(reader.Open("D:\\cine.avi", true));
  ASSERT_TRUE(reader.ReadHeader());
  ASSERT_TRUE(reader.ReadIndex());
  EXPECT_EQ(reader.GetFrameCount(), 70);
  EXPECT_EQ(reader.GetFramesPerSecond(), 35);
  EXPECT_EQ(reader.GetWidth(), 64);
  // An independent check of the file, made only where ffprobe is installed. The outside programs
  // need the host path, as they know nothing of the drive letters.
  if (std::system("command -v ffprobe >/dev/null 2>&1") == 0) {
    const std::string host = root.Host("D:\\cine.avi");
    ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                      "-show_entries", "stream=codec_name,r_frame_rate,nb_read_frames", "-of",
                                      "default=noprint_wrappers=1", host});
    EXPECT_EQ(probe.out, "codec_name=mjpeg\nr_frame_rate=35/1\nnb_read_frames=70\n");
    // Decodes the whole file to nowhere with only errors printed, so empty output means that each
    // frame could be read.
    ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", host, "-f", "null", "-"}, "", {}, true);
    EXPECT_EQ(decode.status, 0);
    EXPECT_EQ(decode.out, "");
  }
  // A player that stops short of the frames it counted: Finish refuses the
  // file, which announced more.
  cine.playable = 10;
  // The cine still reports 100 frames in 2 s, so 70 are announced again, but requests beyond frame
  // 10 are now refused.
  HAviExport second("D:\\short.avi");
  EXPECT_FALSE(HCineExporter(&capture, &second).Run(true, 0));
}

}  // namespace
