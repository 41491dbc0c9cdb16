// Freezing, scanning again and freezing once more in the whole running
// application: the second freeze has a cine of its own to review, and the
// Save cine mail stores it into the exam.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "AppFixture.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/application/patient/HPatientApp.h"

namespace {

class FreezeAgain : public AppFixture {
 protected:
  int32_t FrozenFrames() const { return HCineInterface::GetInstance().GetFrozenRange(HCineFamily::Bc, 0).count; }
};

TEST_F(FreezeAgain, TheSecondFreezeReviewsAndSavesItsOwnCine) {
  RunFor(1500);
  ToggleFreeze();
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
