// B with colour flow frozen in the whole running program on the simulated
// probe: every frame of the display cine carries the colour lines scanned
// with its own B lines, and the trackball steps through the cine showing
// each frame's own flow. The pulsing flow changes from frame to frame as it
// did live, a frame shown again is the picture it was, and the last frame
// is the picture the freeze left on the screen. With "Dual Live" the flow's
// picture and the tissue's step together; a saved cine opened again holds
// the same frames, colour and all.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "LiveDisplayFixture.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HInputQueues.h"
#include "support/ImageArea.h"
#include "support/StillFrame.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/patient/HImageListWindow.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/image/HBackendControllers.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/commontool/ui/HThumbCtrl.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

using Pictures = std::vector<std::vector<uint32_t>>;
// The records of a cine by the frame number in their header.
using Records = std::map<uint32_t, std::vector<uint8_t>>;

class ColourCineReview : public LiveDisplayFixture {
 protected:
  // B with colour flow, as the colour key enters it from B.
  static constexpr int32_t kColourScanMode = 8;
  static constexpr size_t kLineBytes = 512, kColourLines = 256;
  ColourCineReview() : LiveDisplayFixture(WithProbeDataAndProgramFolder) {}
  void EnterColour() {
    ExpectBImaging(rect);
    Key(SDLK_F3);
    ASSERT_TRUE(Eventually([] { return GetFeParaInfo().CurScanMode == kColourScanMode; })) << "B with colour";
  }
  void Trackball(int16_t dx) {
    HObject sender;
    sender.SendMail(MOUSE_MANAGER_ID, INPUT_MAIL_MOVE, 0, static_cast<intptr_t>(static_cast<uint16_t>(dx)));
    Pump();
  }
  static HCinePlayer* Player() {
    auto* image = dynamic_cast<HImg*>(FindObjectById(HBackendControllers::kFirstBImageId));
    return image ? dynamic_cast<HCinePlayer*>(image->GetCinePlayer()) : nullptr;
  }
  static bool Tinted(uint32_t p) { return ((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF); }
  // The flow's pixels (tinted, where the tissue is grey) of a picture, and
  // the tissue's.
  static std::vector<uint32_t> Flow(const std::vector<uint32_t>& picture) {
    std::vector<uint32_t> flow(picture.size(), 0);
    for (size_t i = 0; i < picture.size(); ++i)
      if (Tinted(picture[i])) flow[i] = picture[i];
    return flow;
  }
  static std::vector<uint32_t> Tissue(const std::vector<uint32_t>& picture) {
    std::vector<uint32_t> tissue(picture.size(), 0);
    for (size_t i = 0; i < picture.size(); ++i)
      if (!Tinted(picture[i])) tissue[i] = picture[i];
    return tissue;
  }
  static Records CineRecords(int32_t kind) {
    Records records;
    HCineMemoryAccess cine(kind, 0);
    if (!cine) return records;
    std::vector<uint8_t> record(static_cast<size_t>(cine->GetFrameSize()));
    for (int32_t i = cine->GetFirstIndex(); i <= cine->GetLastIndex() && cine->GetFrameCount() > 0; ++i)
      if (cine->ReadFrame(record.data(), static_cast<int32_t>(record.size()), i)) records[GetLE32(record.data())] = record;
    return records;
  }
  // The colour lines of a record, the full set, which ends it.
  static std::vector<uint8_t> ColourLines(const std::vector<uint8_t>& record) {
    const size_t bytes = kColourLines * kLineBytes;
    return record.size() < bytes ? std::vector<uint8_t>{} : std::vector<uint8_t>(record.end() - bytes, record.end());
  }
  // Colour lines (with flow in them) that two sets share at the same line.
  static int32_t SharedLines(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int32_t shared = 0;
    for (size_t l = 0; l < kColourLines && a.size() == b.size() && !a.empty(); ++l) {
      const auto x = a.begin() + static_cast<std::ptrdiff_t>(l * kLineBytes);
      const auto y = b.begin() + static_cast<std::ptrdiff_t>(l * kLineBytes);
      if (std::equal(x, x + kLineBytes, y) && std::any_of(x, x + kLineBytes, [](uint8_t v) { return v != 0; }))
        ++shared;
    }
    return shared;
  }
  // Each displayed frame's colour lines are those scanned with its frame
  // number, and no other frame's.
  void ExpectEachFrameHoldsItsOwnScannedColour();
  void Freeze() {
    // Some beats of the pulse in the cine: three seconds of frames at the
    // colour rate.
    ASSERT_TRUE(UntilProbeSent(45));
    ToggleFreeze();
    ASSERT_TRUE(Eventually(Frozen));
    ASSERT_TRUE(UntilPictureStands()) << "the frozen picture is not drawn";
  }
  // The 2-D thread draws the frozen picture (and a cine opened) again in
  // its own time: the screen is read once the picture has stood.
  bool UntilPictureStands() {
    StillFrame still;
    return Eventually([&] { return still.Stands(ScreenArea::Layer()); });
  }
  void ReviewColour(const std::vector<HViewRect>& rects);
  HViewRect rect{};
};

void ColourCineReview::ExpectEachFrameHoldsItsOwnScannedColour() {
  const Records shown = CineRecords(CINE_KIND_2D), scanned = CineRecords(CINE_KIND_PRE_2D);
  int32_t compared = 0;
  for (const auto& [frame, record] : shown) {
    const auto own = scanned.find(frame);
    if (own == scanned.end()) continue;
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    const std::vector<uint8_t> colour = ColourLines(record);
    const int32_t shared = SharedLines(colour, ColourLines(own->second));
    EXPECT_GT(shared, 0) << "none of the colour lines scanned with the frame";
    for (const auto& [other, scan] : scanned) {
      if (other == frame) continue;
      EXPECT_LT(SharedLines(colour, ColourLines(scan)), shared) << "the colour of frame " << other;
    }
    ++compared;
  }
  EXPECT_GT(compared, 5);
}

// Steps back through the frozen cine a frame a step, then forward to the
// last frame, reading the pictures of rects (the first showing the flow).
void ColourCineReview::ReviewColour(const std::vector<HViewRect>& rects) {
  const auto pictures = [&] {
    Pictures all;
    for (const HViewRect& r : rects) all.push_back(ScreenArea::Pixels(r));
    return all;
  };
  const Pictures frozen = pictures();
  HCinePlayer* player = Player();
  ASSERT_NE(player, nullptr);
  const int32_t last = player->GetCurrent();
  ASSERT_GT(last, 12) << "too short a cine";
  const auto step = [&](int16_t direction) {
    const int32_t before = player->GetCurrent();
    for (int16_t d = direction; player->GetCurrent() == before && d > -40 && d < 40; d = static_cast<int16_t>(d + direction))
      Trackball(d);
    return player->GetCurrent() != before;
  };
  std::map<int32_t, Pictures> shown;
  std::set<std::vector<uint32_t>> flows;
  for (int32_t n = 0; n < 12 && player->GetCurrent() > 1; ++n) {
    ASSERT_TRUE(step(-1)) << "the trackball does not step the cine";
    shown[player->GetCurrent()] = pictures();
    flows.insert(Flow(shown[player->GetCurrent()][0]));
  }
  EXPECT_GT(flows.size(), shown.size() / 2) << "the frames show one flow, not their own";
  // Forward: each frame is the picture it was on the way back, its flow
  // with it.
  int32_t checked = 0;
  for (int32_t n = 0; n < 40 && player->GetCurrent() < last && step(1); ++n) {
    const auto was = shown.find(player->GetCurrent());
    if (was == shown.end()) continue;
    const Pictures now = pictures();
    for (size_t i = 0; i < rects.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "frame " << player->GetCurrent() << ", window " << i);
      EXPECT_EQ(Tissue(now[i]), Tissue(was->second[i]));
      EXPECT_EQ(Flow(now[i]), Flow(was->second[i])) << "the flow is not the frame's own";
    }
    ++checked;
  }
  EXPECT_GT(checked, 5);
  ASSERT_EQ(player->GetCurrent(), last);
  const Pictures again = pictures();
  for (size_t i = 0; i < rects.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "window " << i);
    EXPECT_EQ(Tissue(again[i]), Tissue(frozen[i]));
    EXPECT_EQ(Flow(again[i]), Flow(frozen[i])) << "the last frame's flow is not the one the freeze showed";
  }
}

TEST_F(ColourCineReview, EachFrozenFrameShowsTheFlowScannedWithItsOwnTissue) {
  ASSERT_NO_FATAL_FAILURE(EnterColour());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  ExpectEachFrameHoldsItsOwnScannedColour();
  ReviewColour({rect});
}

// "Dual Live": the flow's picture beside its twin without colour; both
// follow the same frames.
TEST_F(ColourCineReview, DualLivesTwoPicturesStepTogetherEachWithItsFramesFlow) {
  ASSERT_NO_FATAL_FAILURE(EnterColour());
  PostUiInput(IMG_FUNC_DUAL_LIVE, UI_CLICK, 0);
  Pump();
  int32_t twin[4] = {};
  ASSERT_TRUE(Eventually([&] { return Mode() == 0x1401 && HBaseImgParam::GetBcTwin(0, twin); })) << "Dual Live";
  {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    rect = HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  const HViewRect tissueSide{twin[0], twin[1], twin[2], twin[3]};
  ASSERT_GT(tissueSide.Width(), 0);
  ASSERT_NO_FATAL_FAILURE(Freeze());
  ExpectEachFrameHoldsItsOwnScannedColour();
  ReviewColour({rect, tissueSide});
}

// Saved with Ctrl+S and opened again from its thumbnail, the cine holds the
// frames it was saved with, each with its colour lines, and steps through
// them as the frozen one did.
TEST_F(ColourCineReview, ASavedColourCineOpensWithEachFramesOwnColour) {
  TickTimer ticks;
  ASSERT_TRUE(ticks.started);
  ASSERT_NO_FATAL_FAILURE(EnterColour());
  ASSERT_NO_FATAL_FAILURE(Freeze());
  const Records saved = CineRecords(CINE_KIND_2D);
  ASSERT_GT(saved.size(), 12u);
  constexpr uint8_t kCtrl = 4;
  WindowInputCapture().KeyDown(SDLK_s, kCtrl, false, false);
  const auto files = [&] {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path())) n += e.path().extension() == ".MFR";
    return n;
  };
  ASSERT_TRUE(Eventually([&] { return files() == 1; })) << "no cine saved";
  ToggleFreeze();
  ASSERT_TRUE(Eventually([] { return !Frozen(); }));
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames)) << "the probe sends nothing";
  auto* strip = dynamic_cast<HImageListWindow*>(FindObjectById(HImageListWindow::kObjectId));
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(Eventually([&] { return strip->GetThumbCtrl()->GetRowCount() == 1; }));
  HChildMessage activated{HImageListWindow::kListId, IV_ACTIVATED, 0, 0, 0};
  strip->OnChildMail(activated);
  Pump();
  const auto sameFrames = [&saved] {
    const Records now = CineRecords(CINE_KIND_2D);
    return now.size() == saved.size() && std::equal(now.begin(), now.end(), saved.begin(),
                                                    [](const auto& a, const auto& b) { return a.first == b.first; });
  };
  ASSERT_TRUE(Eventually(sameFrames)) << "the cine did not open";
  // The colour lines are read into the frames after the frame numbers.
  const auto sameColour = [&saved] {
    const Records now = CineRecords(CINE_KIND_2D);
    return std::all_of(saved.begin(), saved.end(), [&now](const auto& s) {
      const auto again = now.find(s.first);
      return again != now.end() && ColourLines(again->second) == ColourLines(s.second);
    });
  };
  Eventually(sameColour);
  ASSERT_TRUE(UntilPictureStands()) << "the opened cine's picture is not drawn";
  const Records opened = CineRecords(CINE_KIND_2D);
  for (const auto& [frame, record] : saved) {
    const auto again = opened.find(frame);
    ASSERT_NE(again, opened.end()) << "frame " << frame << " lost";
    EXPECT_EQ(ColourLines(again->second), ColourLines(record)) << "frame " << frame << "'s colour";
  }
  ReviewColour({rect});
}

}  // namespace
