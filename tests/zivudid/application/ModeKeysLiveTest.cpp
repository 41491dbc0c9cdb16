// The mode keys of the PC keyboard in the whole running program on the
// simulated probe: PW shows the B side of PW+B with the live picture moved
// into its B window and still scanning, Update starts the spectrum, whose
// lines keep coming, and the B key gives the whole B window back.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/Image/HImagingStarter.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/framework/simulator/HInputCapture.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {

class ModeKeysLive : public AppFixture {
 protected:
  static intptr_t Mode() {
    HObject asker;
    return asker.SendMail(3803, 25048, 0, 0);
  }
  void Key(int32_t sdlKey) {
    WindowInputCapture().KeyDown(sdlKey, 0, false, false);
    Pump();
  }
  // The screen rectangle of a window given by its layout keys.
  static HViewRect LayoutWindow(const std::string& stem) {
    const HLayoutInfoFile& l = HLayoutInfoFile::Instance();
    const int32_t x = l.GetValue((stem + "StartX").c_str()), y = l.GetValue((stem + "StartY").c_str());
    return HViewRect{x, y, x + l.GetValue((stem + "Width").c_str()), y + l.GetValue((stem + "Height").c_str())};
  }
  static HViewRect LivePicture() {
    HBeImgParamLock lock(HBeImgParam::GetInstance());
    return HBeImgParam::GetInstance()->GetRecord(0)->imageRect;
  }
  static int32_t PwLines() {
    HCineMemoryAccess cine(CINE_KIND_PW, 0);
    return cine && cine->GetFrameCount() > 0 ? cine->GetLastWritten() + 1 : 0;
  }
  // Pumps the program until done() holds (a 30-s safety net only).
  bool Eventually(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Pump();
      std::this_thread::yield();
    }
    return true;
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

}  // namespace
