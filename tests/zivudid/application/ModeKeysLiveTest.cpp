// The mode keys of the PC keyboard in the whole running program on the
// simulated probe: PW shows the B side of PW+B with the live picture moved
// into its B window and still scanning, Update starts the spectrum, whose
// lines keep coming, and the B key gives the whole B window back; "2B" in
// M/B splits the screen into two pairs, each with its B picture in its own
// window.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/imaging/dispmode/HDispModeContext.h"
#include "zivudid/component/imaging/dispmode/HDispModeRes.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class ModeKeysLive : public AppFixture {
 protected:
  // The probe's real geometry, which the pictures' scan conversion needs.
  ModeKeysLive() : AppFixture(WithProbeData) {}
  // The screen rectangle of a window given by its layout keys.
  // A side's keys end in the side's suffix ("_L", "_R").
  static HViewRect LayoutWindow(const std::string& stem, const std::string& side = "") {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    auto value = [&](const char* what) { return l.GetValue((stem + what + side).c_str()); };
    const int32_t x = value("StartX"), y = value("StartY");
    return HViewRect{x, y, x + value("Width"), y + value("Height")};
  }
  static HViewRect LivePicture(int32_t area = 0) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->imageRect;
  }
  static bool AreaShown(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(area)->active;
  }
  // The pictures the area's display cine was given so far.
  static int32_t AreaFrames(int32_t area) {
    HCineMemoryAccess cine(CINE_KIND_2D, area);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // Whether the area's scan conversion has tables to draw with.
  static bool HasScanTables(int32_t area) {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    const HBeImgRecord* r = HBeImgParam::GetInstance()->GetRecord(area);
    return std::any_of(r->bTables.begin(), r->bTables.end(), [](const auto& t) { return !t.empty(); });
  }
  // The lines the M traces were given so far.
  static int32_t MLines() {
    int32_t lines = 0;
    for (int32_t trace : {0, 1}) {
      HCineMemoryAccess cine(CINE_KIND_M, trace);
      if (cine && cine->GetFrameCount() > 0) lines += cine->GetLastWritten() + 1;
    }
    return lines;
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
};

TEST_F(ModeKeysLive, PwThenUpdateRunsTheSpectrumBesideTheLiveBAndBReturns) {
  Pump();
  ASSERT_EQ(Mode(), 0x1101);
  const HViewRect whole = LivePicture();
  Key(SDLK_F5);
  ASSERT_EQ(Mode(), 0x4008) << "PW: the B side of PW+B";
  EXPECT_EQ(LivePicture(), LayoutWindow("DB_BWin")) << "the picture moves into its window";
  // The B side scans on.
  const int32_t frames = HImagingStarter::Instance().FramesStored2d();
  EXPECT_TRUE(Eventually([&] { return HImagingStarter::Instance().FramesStored2d() > frames + 2; }))
      << "the B picture stands still";
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0x4004) << "Update: the spectrum side";
  EXPECT_EQ(GetFeParaInfo().CurScanMode, 5);
  const int32_t lines = PwLines();
  EXPECT_TRUE(Eventually([&] { return PwLines() > lines + 10; })) << "no spectral lines come";
  Key(SDLK_F1);
  EXPECT_EQ(Mode(), 0x1101) << "B: back to the single B picture";
  EXPECT_EQ(LivePicture(), whole);
}

// F2 gives M/B, "2B" the two M/B pairs: the left B picture scans in its
// window and the right one waits in its own; "2B" again hands the scanning
// to the right picture while the left one stands; B leaves for the single
// B picture and the right picture's area stops.
TEST_F(ModeKeysLive, DualMBScansEachPairsBPictureInItsOwnWindow) {
  Pump();
  const HViewRect whole = LivePicture();
  Key(SDLK_F2);
  ASSERT_EQ(Mode(), 0x2001);
  HObject dualKey;
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC002);
  EXPECT_EQ(LivePicture(0), LayoutWindow("DualMBUp11Win", "_L"));
  EXPECT_TRUE(AreaShown(1));
  EXPECT_EQ(LivePicture(1), LayoutWindow("DualMBUp11Win", "_R"));
  const int32_t left = AreaFrames(0);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(0) > left + 2; })) << "the left picture stands still";
  EXPECT_EQ(AreaFrames(1), 0) << "the right picture waits";
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC005);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(1) > 2; })) << "the right picture does not scan";
  Key(SDLK_F1);
  EXPECT_EQ(Mode(), 0x1101);
  EXPECT_FALSE(AreaShown(1));
  EXPECT_EQ(LivePicture(), whole);
  // Entered again, the right picture comes back in its window, with the
  // scan conversion it draws through, and scans.
  Key(SDLK_F2);
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC005);
  EXPECT_TRUE(AreaShown(1));
  EXPECT_EQ(LivePicture(1), LayoutWindow("DualMBUp11Win", "_R"));
  EXPECT_TRUE(HasScanTables(1)) << "the right picture would stay black";
  const int32_t right = AreaFrames(1);
  EXPECT_TRUE(Eventually([&] { return AreaFrames(1) > right + 2; })) << "the right picture does not scan again";
}

// The "CW Mode" key is offered: the front end here has its CW board, so
// Ctrl+W reaches the display modes (with a phased probe it enters CW+B).
TEST_F(ModeKeysLive, TheCwModeKeyIsOffered) {
  Pump();
  EXPECT_FALSE(GetFuncItemCatalog().IsItemMasked(53274));
}

// Update leaves the left pair showing its trace only: its B picture stands
// on the frames its area held. "2B" then hands that picture over to the
// right pair, which shows its trace only too. While the traces scan, and
// through a freeze and back, both pictures keep their frames in the engine
// and in review.
TEST_F(ModeKeysLive, StandingDualMBPicturesHoldTheirFrames) {
  Pump();
  Key(SDLK_F2);
  HObject dualKey;
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC002);
  ASSERT_TRUE(Eventually([&] { return AreaFrames(0) > 2; }));
  Key(SDLK_F6);
  ASSERT_EQ(Mode(), 0xC003) << "the left pair shows M only";
  auto* context = dynamic_cast<HDispModeContext*>(FindObjectById(HDispModeContext::kObjectId));
  ASSERT_TRUE(context);
  HDispModeRes* res = context->GetRes();
  HCineInterface& cines = HCineInterface::GetInstance();
  HModeImage* left = res->GetBImg(0);
  const int32_t kept = left->GetCineObject()->GetFrameCount();
  ASSERT_GT(kept, 0) << "the reference picture holds no frames";
  std::vector<uint8_t> frame;
  ASSERT_TRUE(cines.CopyFrame(0, left->GetCinePlayer().GetCurrentFrame(), frame));
  const uint32_t shown = GetLE32(frame.data());
  dualKey.SendMail(3803, 25038, 0, 0);
  Pump();
  ASSERT_EQ(Mode(), 0xC00C) << "the right pair shows M only";
  const int32_t lines = MLines();
  ASSERT_TRUE(Eventually([&] { return MLines() > lines + 20; })) << "the trace does not scan";
  auto holds = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(left->GetCineObject()->GetFrameCount(), kept);
    EXPECT_TRUE(cines.CopyFrame(0, kept, frame)) << "the reference picture lost its frames";
    HModeImage* right = res->GetBImg(1);
    ASSERT_FALSE(right->HasNoReviewData()) << "nothing handed over";
    EXPECT_EQ(right->GetCineObject()->GetFrameCount(), 1);
    ASSERT_TRUE(cines.CopyFrame(1, 1, frame)) << "the handed-over picture lost its frame";
    EXPECT_EQ(GetLE32(frame.data()), shown) << "the picture the left pair showed";
    EXPECT_EQ(AreaFrames(1), 1);
  };
  holds("live");
  PostUiInput(SK_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return context->IsFrozen(); }));
  holds("frozen");
  PostUiInput(SK_FUNC_FREEZE, UI_CLICK, 0);
  ASSERT_TRUE(Eventually([&] { return !context->IsFrozen(); }));
  const int32_t again = MLines();
  ASSERT_TRUE(Eventually([&] { return MLines() > again + 20; })) << "the trace does not scan again";
  holds("live again");
}

}  // namespace
