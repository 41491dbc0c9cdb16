// The screen's full-screen overlay, its capture into a caller's buffer and
// the pixels written straight to the frame, on the headless desktop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HScreen.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kW = 1368;
constexpr int32_t kH = 768;

// A picture of one colour; `kind` lets it stand for a dialog in a capture.
// On the screen itself it goes first, below the layers, as the application's
// own screen layers do.
class SolidPicture : public HPicture {
 public:
  SolidPicture(HObject* parent, int32_t id, const HRect& r, uint32_t colour, int32_t kind = 14)
      : HPicture(parent == GetTheScreen() ? nullptr : parent, id, r.left, r.top, r.Width(), r.Height()),
        m_pixels(static_cast<size_t>(r.Width()) * r.Height(), colour),
        m_kind(kind) {
    if (parent == GetTheScreen()) parent->AddChildFirst(this);
    SetPixels(m_pixels.data());
    Show();
  }
  int32_t GetKind() const override { return m_kind; }

 private:
  std::vector<uint32_t> m_pixels;
  int32_t m_kind;
};

class ScreenOverlay : public WidgetHarness {
 protected:
  uint32_t FrameAt(int32_t x, int32_t y) { return Capture(HRect(x, y, x + 1, y + 1)).at(0); }
  int32_t OverlayPictures() {
    int32_t n = 0;
    for (HObject* c = SystemLayer()->GetFirstChild(); c; c = c->IsLastChild() ? nullptr : c->NextSibling())
      n += c->GetObjectId() == OVERLAY_PICTURE_ID;
    return n;
  }
  void Mail(int32_t id, intptr_t data, uint16_t param = 0) {
    HMessage m(nullptr, 0, id, param, data);
    Screen()->OnMail(m);
  }
  static uint32_t At(const std::vector<uint32_t>& p, int32_t x, int32_t y) {
    return p[static_cast<size_t>(y) * kW + x];
  }
};

TEST_F(ScreenOverlay, TheOverlayCoversTheScreenUntilRemovedAndZeroShowsAsTheDarkestColour) {
  SolidPicture below(Screen(), 0x7001, HRect(100, 100, 300, 200), 0x00336699);
  EXPECT_EQ(FrameAt(150, 150), 0x00336699u);

  std::vector<uint32_t> source(static_cast<size_t>(kW) * kH, 0x00AA5500);
  source[static_cast<size_t>(150) * kW + 150] = 0;  // the colour key
  source[static_cast<size_t>(150) * kW + 151] = 1;
  Mail(SCREEN_MAIL_SHOW_OVERLAY, reinterpret_cast<intptr_t>(source.data()));
  ASSERT_NE(Screen()->GetOverlayPicture(), nullptr);
  const uint32_t* pixels = Screen()->GetOverlayPixels();
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels[static_cast<size_t>(150) * kW + 150], 0x010101u);
  EXPECT_EQ(pixels[static_cast<size_t>(150) * kW + 151], 1u);
  EXPECT_EQ(FrameAt(120, 120), 0x00AA5500u);
  EXPECT_EQ(FrameAt(1000, 700), 0x00AA5500u);

  // A second overlay replaces the picture and keeps the buffer.
  std::fill(source.begin(), source.end(), 0x00123456);
  Mail(SCREEN_MAIL_SHOW_OVERLAY, reinterpret_cast<intptr_t>(source.data()));
  EXPECT_EQ(OverlayPictures(), 1);
  EXPECT_EQ(Screen()->GetOverlayPixels(), pixels);
  EXPECT_EQ(FrameAt(120, 120), 0x00123456u);

  Mail(SCREEN_MAIL_REMOVE_OVERLAY, 0);
  EXPECT_EQ(OverlayPictures(), 0);
  EXPECT_EQ(Screen()->GetOverlayPicture(), nullptr);
  EXPECT_EQ(Screen()->GetOverlayPixels(), nullptr);
  EXPECT_EQ(FrameAt(150, 150), 0x00336699u);
  Mail(SCREEN_MAIL_REMOVE_OVERLAY, 0);  // nothing shown: nothing to release
  EXPECT_EQ(OverlayPictures(), 0);
}

TEST_F(ScreenOverlay, AnOverlayPictureDeletedByItsLayerIsNotDeletedAgain) {
  std::vector<uint32_t> source(static_cast<size_t>(kW) * kH, 0x00AA5500);
  Mail(SCREEN_MAIL_SHOW_OVERLAY, reinterpret_cast<intptr_t>(source.data()));
  HMessage del(nullptr, 0, LAYER_MAIL_DELETE_CHILD, 0, OVERLAY_PICTURE_ID);
  SystemLayer()->OnMail(del);
  EXPECT_EQ(OverlayPictures(), 0);
  Mail(SCREEN_MAIL_SHOW_OVERLAY, reinterpret_cast<intptr_t>(source.data()));
  EXPECT_EQ(OverlayPictures(), 1);
  Mail(SCREEN_MAIL_REMOVE_OVERLAY, 0);
  SystemLayer()->OnMail(del);
  EXPECT_EQ(OverlayPictures(), 0);
}

TEST_F(ScreenOverlay, ACaptureDrawsTheScreenLeavingOutExcludedKindsAndStartsAtTheDialogWhenAsked) {
  SolidPicture a(Screen(), 0x7001, HRect(100, 100, 300, 200), 0x00336699);
  SolidPicture dialog(SystemLayer(), 0x7002, HRect(400, 300, 600, 400), 0x00884422, 11);
  const std::vector<uint32_t> frame = Capture(HRect(0, 0, kW, kH));

  std::vector<uint32_t> buffer(frame.size(), 0xFFFFFFFF);
  Mail(SCREEN_MAIL_CAPTURE, reinterpret_cast<intptr_t>(buffer.data()));
  // Everything but the cursor, which belongs to the frame only.
  const HRect cursor(684, 384, 684 + 32, 384 + 32);
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < frame.size(); ++i) {
    const auto x = static_cast<int32_t>(i % kW), y = static_cast<int32_t>(i / kW);
    if (x >= cursor.left && x < cursor.right && y >= cursor.top && y < cursor.bottom) continue;
    if (buffer[i] != frame[i] && differ++ == 0) first = i;
  }
  EXPECT_EQ(differ, 0u) << "first at " << first % kW << "," << first / kW << ": " << std::hex << buffer[first] << " "
                        << frame[first];

  // Pictures (kind 14) left out: what lies under them shows.
  const int32_t excluded[] = {14};
  Mail(SCREEN_MAIL_EXCLUSIONS, reinterpret_cast<intptr_t>(excluded), 1);
  std::fill(buffer.begin(), buffer.end(), 0xFFFFFFFF);
  Mail(SCREEN_MAIL_CAPTURE, reinterpret_cast<intptr_t>(buffer.data()));
  EXPECT_EQ(At(buffer, 150, 150), At(frame, 50, 50));
  EXPECT_EQ(At(buffer, 500, 350), 0x00884422u);
  Mail(SCREEN_MAIL_EXCLUSIONS, 0, 0);
  EXPECT_TRUE(Screen()->GetExclusions().empty());

  // With the capture flag only the dialog and what lies above it is drawn.
  Screen()->SetCaptureFlag(true);
  std::fill(buffer.begin(), buffer.end(), 0xFFFFFFFF);
  Mail(SCREEN_MAIL_CAPTURE, reinterpret_cast<intptr_t>(buffer.data()));
  EXPECT_EQ(At(buffer, 500, 350), 0x00884422u);
  EXPECT_EQ(At(buffer, 150, 150), 0xFFFFFFFFu);
  EXPECT_EQ(At(buffer, 50, 50), 0xFFFFFFFFu);
}

TEST_F(ScreenOverlay, ACaptureWhileAnOverlayIsShownDrawsTheOverlay) {
  SolidPicture a(Screen(), 0x7001, HRect(100, 100, 300, 200), 0x00336699);
  std::vector<uint32_t> source(static_cast<size_t>(kW) * kH, 0x00AA5500);
  Mail(SCREEN_MAIL_SHOW_OVERLAY, reinterpret_cast<intptr_t>(source.data()));
  std::vector<uint32_t> buffer(source.size(), 0);
  Mail(SCREEN_MAIL_CAPTURE, reinterpret_cast<intptr_t>(buffer.data()));
  EXPECT_EQ(At(buffer, 150, 150), 0x00AA5500u);
  EXPECT_EQ(At(buffer, 1300, 700), 0x00AA5500u);
}

TEST_F(ScreenOverlay, PixelsWrittenStraightToTheFrameShowUntilTheTreeRepaints) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kW) * kH, 0x00224466);
  Mail(SCREEN_MAIL_WRITE_FRAME, reinterpret_cast<intptr_t>(pixels.data()));
  EXPECT_EQ(FrameAt(10, 10), 0x00224466u);
  EXPECT_EQ(FrameAt(1367, 767), 0x00224466u);
  Mail(SCREEN_MAIL_WRITE_FRAME, 0);  // no data: nothing written
  EXPECT_EQ(FrameAt(10, 10), 0x00224466u);
}

TEST(FrameDeviceSetup, DisplaysGetTheirFrameDevicesInTheRegistry) {
  HFrameDeviceSetup& setup = GetFrameDeviceSetup();
  HFrameDevice* primary = setup.CreatePrimaryFrameDevice(3);
  EXPECT_EQ(setup.GetDisplayMode(), 3);
  EXPECT_EQ(GetFrameDeviceRegistry().Get(0), primary);
  HFrameDevice* secondary = setup.CreateSecondaryFrameDevice();
  EXPECT_EQ(GetFrameDeviceRegistry().Get(1), secondary);
  EXPECT_EQ(secondary->GetDisplayIndex(), 1);
  EXPECT_EQ(&GetFrameDeviceSetup(), &setup);
  GetFrameDeviceRegistry().DeleteAll();
}

}  // namespace
