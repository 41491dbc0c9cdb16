// Freezing (with the probe's button), scanning again and freezing once more
// in the whole running application: the second freeze has a cine of its
// own to review, and the Save cine mail stores it into the exam. Every start
// of the scan (after a change, after a freeze) tells the power board the
// pulser runs again and watches that the image keeps coming; a freeze puts
// the probe's receive chip to sleep and the thaw sets it up again.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "AppFixture.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/SysCtrl/FeParaInfo.h"
#include "zivudid/application/periapp/BatMonitor/HKT30MonitorCtr.h"
#include "zivudid/application/periapp/BatMonitor/HPowerBoardWire.h"
#include "zivudid/application/periapp/BatMonitor/HSimPowerBoard.h"
#include "zivudid/application/periapp/powersave/HPowerSaveMode.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/peripheral/usb/libusb/HUsbTransport.h"
#include "zivudid/peripheral/usb/simprobe/HSimProbe.h"

namespace {

class FreezeAgain : public AppFixture {
 protected:
  // The probe terminal keeps the link alive on the loop's tick mails,
  // which the 10-ms timer drives as it does in the program.
  FreezeAgain() { KernelStartDisplayTimer(); }
  ~FreezeAgain() override { KernelStopDisplayTimer(); }
  int32_t FrozenFrames() const { return HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).count; }
};

// The first freeze is the probe's own Freeze button, which reaches the
// program through the probe terminal; while live the terminal keeps the
// probe's link alive, and the probe hears that it is frozen.
TEST_F(FreezeAgain, TheSecondFreezeReviewsAndSavesItsOwnCine) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  const auto heard = [probe](uint8_t code, uint8_t value) {
    const auto commands = probe->Commands();
    return std::find(commands.begin(), commands.end(), std::make_pair(code, value)) != commands.end();
  };
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  EXPECT_TRUE(Eventually([&] { return heard(3, 0); })) << "no keep-alive";
  EXPECT_FALSE(heard(130, 1));
  probe->PressButton();
  ASSERT_TRUE(Eventually(Frozen)) << "the probe's Freeze button";
  EXPECT_TRUE(Eventually([&] { return heard(130, 1); })) << "the probe is not told it is frozen";
  ASSERT_GT(FrozenFrames(), 1);
  ToggleFreeze();  // scanning again
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  ToggleFreeze();
  // The frames of the first period no longer share the channel with the
  // second's (their stamps restart), so the second cine is not thrown away.
  EXPECT_GT(FrozenFrames(), 1);

  HObject keys;
  EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveCineMail, 0, 0), 1);
  const auto cines = [&] {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
      n += e.path().extension() == ".MFR";
    return n;
  };
  EXPECT_TRUE(Eventually([&] { return cines() == 1; })) << cines() << " cines";
}

// A user at a PC: Ctrl+S is the panel's Save Cine key, which stores the
// frozen cine into the exam; the Freeze key, out of use while the frames
// are written, runs the scan again afterwards.
TEST_F(FreezeAgain, TheKeyboardsSaveCineKeySavesTheFrozenCine) {
  ASSERT_TRUE(UntilProbeSent(kFreshCineFrames));
  ToggleFreeze();
  ASSERT_GT(FrozenFrames(), 1);
  constexpr uint8_t kCtrl = 4;
  WindowInputCapture().KeyDown(SDLK_s, kCtrl, false, false);
  auto cines = [&] {
    int32_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
      n += e.path().extension() == ".MFR";
    return n;
  };
  EXPECT_TRUE(Eventually([&] { return cines() == 1; }));
  EXPECT_TRUE(Eventually([] { return !GetFuncItemCatalog().IsItemMasked(IMG_FUNC_FREEZE); })) << "Freeze stays out of use";
  ToggleFreeze();
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the Freeze key after the save";
}

// A depth step stops the probe for its download and starts it again; so do
// a freeze and the unfreeze after it. Each start reaches the probe's run
// word, the scanning flag and the power board, each stop as well. While the
// image comes the watchdog keeps quiet through ten seconds; a probe that
// hangs with its run word set is reported once a ten-second look finds no
// packet since the one before, and the user's freeze and unfreeze bring the
// image back.
TEST_F(FreezeAgain, EveryStartOfTheScanIsToldAndWatched) {
  auto* probe = dynamic_cast<HSimProbe*>(GetUsbTransport());
  ASSERT_NE(probe, nullptr);
  HSimPowerBoard& board = HSimPowerBoard::Instance();
  ASSERT_TRUE(board.IsRunning());
  ASSERT_TRUE(UntilLive());
  // The last start or stop the board was told of (0: none).
  const auto told = [&board] {
    const auto frames = board.Received();
    for (auto f = frames.rbegin(); f != frames.rend(); ++f)
      if (!f->empty() && ((*f)[0] == PB_SCAN_START || (*f)[0] == PB_SCAN_STOP)) return (*f)[0];
    return uint8_t{0};
  };
  const auto scans = [&] {
    const FeParaInfo& info = GetFeParaInfo();
    return (probe->Register(15) & 1) != 0 && info.Scanning == 1 && info.FrontEndRunning == 1 &&
           told() == PB_SCAN_START;
  };
  const auto stands = [&] {
    return (probe->Register(15) & 1) == 0 && GetFeParaInfo().Scanning == 0 && told() == PB_SCAN_STOP;
  };
  constexpr uint8_t kCtrl = 4;
  const int32_t depth = GetFeParaInfo().DisplayH_Level;
  board.ClearReceived();
  Key(SDLK_PERIOD, kCtrl);
  ASSERT_NE(GetFeParaInfo().DisplayH_Level, depth) << "the depth key";
  EXPECT_TRUE(Eventually(scans)) << "after the depth's download: run word " << probe->Register(15) << ", flag "
                                 << int{GetFeParaInfo().Scanning} << ", board told " << int{told()};
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_BC) << "B scans with the B/C consumers";
  // The receive chip's serial words (link register 9) sent since the log
  // was last taken.
  const auto chipWords = [probe] {
    std::vector<uint32_t> words;
    for (const HSimProbe::RegisterWrite& w : probe->TakeWriteLog())
      if (w.address == HSimProbe::kRegisterBase + 4 * 9) words.push_back(w.value);
    return words;
  };
  ClearPowerTrace();
  probe->TakeWriteLog();
  ToggleFreeze();
  ASSERT_TRUE(Frozen());
  EXPECT_TRUE(Eventually(stands)) << "frozen: run word " << probe->Register(15) << ", board told " << int{told()};
  // Frozen, the probe's receive chip is put to sleep.
  EXPECT_EQ(chipWords(), (std::vector<uint32_t>{0x0802, 0xFF01}));
  // Frozen, the board's analogue front end and memory sleep.
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_FREEZE);
  EXPECT_EQ(PowerTraceLines(), (std::vector<std::string>{"Exit BC Power-Save Mode", "Exit Normal Power-Save Mode",
                                                         "Enter Freeze Power-Save Mode"}));
  ToggleFreeze();
  ASSERT_FALSE(Frozen());
  EXPECT_TRUE(Eventually(scans)) << "unfrozen: run word " << probe->Register(15) << ", board told " << int{told()};
  // The thaw wakes the chip and sets it up again: eight words, each
  // latched by a word of its own.
  const std::vector<uint32_t> woken = chipWords();
  ASSERT_EQ(woken.size(), 2u + 16u);
  EXPECT_EQ(woken[0], 0x0800u);
  EXPECT_EQ(woken[1], 0xFF01u);
  EXPECT_EQ(HPowerSaveModeContext::Instance().CurrentMode(), POWER_MODE_BC) << "the thaw gives the consumers back";

  // Ten seconds of the loop's idle ticks, driven by hand, each pass after
  // the probe made another frame or block, then after it hung.
  const std::string warning =
      "Warning: Warning: The Image got inactive! Please freeze and unfreeze the machine, then check if the image is "
      "active. If this dialog appears again, restart the machine please.";
  const auto warned = [&] { return std::count(boxes.shown.begin(), boxes.shown.end(), warning); };
  const auto idleSeconds = [&](int32_t seconds, bool fed) {
    for (int32_t ticks = 0; ticks < seconds * 100; ticks += 20) {
      const uint32_t read = probe->FramesRead();
      if (fed) {
        ASSERT_TRUE(Eventually([&] { return probe->FramesRead() > read; })) << "no frame came";
      }
      for (int32_t i = 0; i < 20; ++i) KernelTickIncrement();
      Pump();
    }
  };
  ASSERT_NO_FATAL_FAILURE(idleSeconds(11, true));
  EXPECT_EQ(warned(), 0) << "told while the image came";
  // The watchdog looks every ten seconds: a window the last packets came
  // in is not yet one without any.
  probe->SetHung(true);
  ASSERT_NO_FATAL_FAILURE(idleSeconds(21, false));
  EXPECT_EQ(warned(), 1) << "a hung probe is not reported";
  ASSERT_NO_FATAL_FAILURE(idleSeconds(11, false));
  EXPECT_EQ(warned(), 1) << "told more than once";
  probe->SetHung(false);
  ToggleFreeze();
  ToggleFreeze();
  const uint32_t read = probe->FramesRead();
  EXPECT_TRUE(Eventually([&] { return probe->FramesRead() > read + 3; })) << "the image does not come back";
}

}  // namespace
