// The video key in the running program, with the stand-in playback program
// configured: with no recorder it plays the video input until the key comes
// again, the panel giving only the playback's keys meanwhile; with the DVR
// chosen it waits for the simulated recorder's answer first and plays its
// titles, the recorder told to show them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AppFixture.h"
#include "zivudid/application/HVolumeKeyArbiter.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/media/HVideoDispatch.h"
#include "zivudid/application/periapp/media/Hdvr.h"
#include "zivudid/application/periapp/serial/HSimRecorder.h"
#include "zivudid/application/periapp/video/HVideoPlayback.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

void WithPlaybackProgram(const TempRoot& root) {
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nVIDEOPLAYBACKPROCESSPATH=" VIDEO_STANDIN "\n");
  HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
}

// The volume keys' step up, which the arbiter hands to a playing video.
constexpr int32_t kVolumeUpMail = 25243;

bool Running() { return HVideoPlayback::Instance().IsRunning(); }

std::vector<int> StartRecord() {
  const uint8_t* view = HVideoPlayback::Instance().View();
  return view ? std::vector<int>(view + 248, view + 252) : std::vector<int>{};
}

bool PanelItemMasked() { return GetFuncItemCatalog().IsItemMasked(PERIPHERAL_PRESET_FUNC); }

class VideoKeyRoad : public AppFixture {
 protected:
  VideoKeyRoad() : AppFixture(&WithPlaybackProgram) {}
  ~VideoKeyRoad() override { HVideoPlayback::Instance().Stop(); }
  // The recorder's link goes on the loop's idle ticks, which the fixture's
  // program gets only as the test moves the clock.
  bool WithTicks(const std::function<bool()>& done) {
    return Eventually([&] {
      for (int i = 0; i < 3; ++i) KernelTickIncrement();
      return done();
    });
  }
};

TEST_F(VideoKeyRoad, WithNoRecorderTheKeyPlaysTheVideoInputUntilItComesAgain) {
  ASSERT_FALSE(PanelItemMasked());
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually(Running));
  // Device 1, mode 0 for the first input port, the NTSC type, no channel yet.
  EXPECT_EQ(StartRecord(), (std::vector<int>{1, 0, 1, 0xFF}));
  EXPECT_TRUE(PanelItemMasked()) << "the panel's other keys wait for the playback's end";
  auto* video = dynamic_cast<HVideo*>(FindObjectById(HVideo::kId));
  ASSERT_NE(video, nullptr);
  EXPECT_TRUE(video->Playing());
  // A volume step reaches the playback program as its volume control.
  HObject asker;
  asker.SendMail(VOLUME_KEY_ARBITER_ID, kVolumeUpMail, 2, 0);
  EXPECT_EQ(std::vector<int>(HVideoPlayback::Instance().View() + 128, HVideoPlayback::Instance().View() + 130),
            (std::vector<int>{10, 1}));
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([] { return !Running(); }));
  EXPECT_FALSE(video->Playing());
  EXPECT_FALSE(PanelItemMasked());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VideoKeyRoad, WithTheDvrTheKeyWaitsForTheRecorderAndPlaysItsTitles) {
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  const int32_t dvr = 1;
  std::memcpy(record.data() + PERI_CURRENT_RECORDER, &dvr, 4);
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, reinterpret_cast<intptr_t>(record.data()));
  asker.PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);  // as the end of Setup does
  ASSERT_TRUE(Eventually([] { return dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId)) != nullptr; }));
  auto* control = dynamic_cast<Hdvr*>(FindObjectById(Hdvr::kId));
  const size_t before = HSimRecorder::Instance().Received().size();
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks(Running));
  EXPECT_TRUE(control->InPlayback());
  // Device 1, the first input, the NTSC source.
  EXPECT_EQ(StartRecord(), (std::vector<int>{1, 0, 1, 0}));
  // The recorder was asked whether it is ready (25), then to play from the
  // disc (52) and show its titles (17 with item 8, the menu 252).
  std::vector<int> commands;
  ASSERT_TRUE(WithTicks([&] {
    const auto frames = HSimRecorder::Instance().Received();
    commands.clear();
    for (size_t i = before; i < frames.size(); ++i) commands.push_back(frames[i][2]);
    return commands.size() >= 5;
  }));
  EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 5), (std::vector<int>{25, 52, 17, 252, 17}));
  EXPECT_TRUE(PanelItemMasked());
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] { return !Running() && !control->InPlayback(); }));
  EXPECT_FALSE(PanelItemMasked());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(VideoKeyRoad, WithTheVcrTheKeyWaitsForTheRecordersStatusAndReplays) {
  std::vector<uint8_t> record(kPeriPresetSize, 0);
  HObject asker;
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, 15, reinterpret_cast<intptr_t>(record.data()));
  const int32_t vcr = 2;
  std::memcpy(record.data() + PERI_CURRENT_RECORDER, &vcr, 4);
  asker.SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 6, reinterpret_cast<intptr_t>(record.data()));
  asker.PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 1);
  ASSERT_TRUE(Eventually([] { return dynamic_cast<HVcr*>(FindObjectById(HVcr::kId)) != nullptr; }));
  auto* control = dynamic_cast<HVcr*>(FindObjectById(HVcr::kId));
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks(Running));
  // The VCR device, the first input.
  EXPECT_EQ(StartRecord(), (std::vector<int>{2, 0, 0, 0}));
  EXPECT_FALSE(control->ReplayStopped());
  PostUiInput(VIDEO_KEY_FUNC, UI_CLICK, 0);
  ASSERT_TRUE(WithTicks([&] { return !Running() && control->ReplayStopped(); }));
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
