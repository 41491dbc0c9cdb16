// Freezing (with the probe's button), scanning again and freezing once more
// in the whole running application: the second freeze has a cine of its
// own to review, and the Save cine mail stores it into the exam.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "AppFixture.h"
#include "src/kernel/KernelGlue.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/patient/HPatientApp.h"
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
  RunFor(1500);
  EXPECT_TRUE(Eventually([&] { return heard(3, 0); })) << "no keep-alive";
  EXPECT_FALSE(heard(130, 1));
  probe->PressButton();
  ASSERT_TRUE(Eventually(Frozen)) << "the probe's Freeze button";
  RunFor(500);
  EXPECT_TRUE(heard(130, 1)) << "the probe is not told it is frozen";
  ASSERT_GT(FrozenFrames(), 1);
  ToggleFreeze();  // scanning again
  RunFor(1500);
  ToggleFreeze();
  // The frames of the first period no longer share the channel with the
  // second's (their stamps restart), so the second cine is not thrown away.
  EXPECT_GT(FrozenFrames(), 1);

  HObject keys;
  EXPECT_EQ(keys.PublishMail(HPatientApp::kSaveCineMail, 0, 0), 1);
  Pump();
  int32_t cines = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root.Path()))
    cines += e.path().extension() == ".MFR";
  EXPECT_EQ(cines, 1);
}

// A user at a PC: Ctrl+S is the panel's Save Cine key, which stores the
// frozen cine into the exam.
TEST_F(FreezeAgain, TheKeyboardsSaveCineKeySavesTheFrozenCine) {
  RunFor(1500);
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
}

}  // namespace
