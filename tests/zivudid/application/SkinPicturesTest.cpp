// The skin pictures as the program gets them: drawn by the generator,
// packed by the build, found by the icon library through the pack and the
// shipped configuration, and shown in a frame that matches the committed one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackedSkin.h"
#include "support/GoldenFrame.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace {

constexpr int32_t kWidth = 140, kHeight = 62;

std::string Golden() { return std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/golden/skin.png"; }

using SkinPictures = PackedSkin;

TEST_F(SkinPictures, ThePackedSkinIsFoundAndShownAsTheCommittedFrame) {
  StartSkin();
  if (HasFatalFailure()) return;

  std::vector<uint32_t> frame(size_t(kWidth) * kHeight, 0x404040);
  HGRamDevice device(frame.data(), kWidth, nullptr);
  HRegion clip(HRect(0, 0, kWidth, kHeight));
  HPainter painter(&device, nullptr, &clip, 0, 0);
  // Skin pictures are keyed by their top-left colour (black in the files).
  auto draw = [&](const char* name, int32_t x, int32_t y) {
    const HImage* image = HIconLib::Instance().GetIcon(name, true);
    ASSERT_NE(image, nullptr) << name << " is not in the skin";
    painter.DrawImageTransparent(x, y, image->GetWidth(), image->GetHeight(), image->GetPixels(),
                                 image->GetPixels()[0]);
  };
  int32_t x = 4;
  for (const char* icon : {"IconConfirmDlg", "IconWarningDlg", "IconErrorDlg", "IconWaitingDlg"}) {
    draw(icon, x, 4);
    x += 34;
  }
  draw("StartupProgress_BackGround", 4, 40);
  draw("StartupProgress_FrontGround", 72, 40);

  ExpectGoldenFrame(Golden(), frame, kWidth, kHeight);
}

}  // namespace
