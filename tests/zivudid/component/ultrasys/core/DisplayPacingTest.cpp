// The 2-D display's pacing and drawing: the frame rate limiter on a clock
// the test moves, the renderer into a frame of its own.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/FakeClock.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/tools/HFrameRateLimiter.h"

namespace {

TEST(FrameRateLimiterTest, ComesDueOncePerIntervalOfGatheredTime) {
  FakeClock clock(1000);
  HFrameRateLimiter limiter(clock);
  // Polled every 0.5 ms, a 20 ms interval comes due on the 40th poll.
  int32_t polls = 0;
  int32_t elapsed = -1;
  do {
    clock.AdvanceUs(500);
    ++polls;
  } while (!limiter.IsDue(20, &elapsed) && polls < 100);
  EXPECT_EQ(polls, 40);
  EXPECT_EQ(elapsed, 20);
  // A stall of 65 ms is due once; the whole intervals in it are dropped and
  // the 5 ms left over count towards the next.
  clock.Advance(65);
  EXPECT_TRUE(limiter.IsDue(20, &elapsed));
  EXPECT_EQ(elapsed, 65);
  EXPECT_FALSE(limiter.IsDue(20, nullptr));
  clock.Advance(14);
  EXPECT_FALSE(limiter.IsDue(20, nullptr));
  clock.Advance(1);
  EXPECT_TRUE(limiter.IsDue(20, nullptr));
  clock.Advance(100);
  EXPECT_FALSE(limiter.IsDue(0, nullptr));
}

class DisplayRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i % 800 / 4 + i / 800 % 50);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0x010203u * i;
    renderer->SetTarget(frame.data(), kWidth, kHeight);
    renderer->SetEnabled(true);
  }
  void TearDown() override { renderer->SetTarget(nullptr, 0, 0); }
  uint32_t At(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y * kWidth + x)]; }
  uint32_t Source(int32_t x, int32_t y) const { return palette[picture[static_cast<size_t>(y * DSC_WIDTH + x)]]; }

  static constexpr int32_t kWidth = 1368;
  static constexpr int32_t kHeight = 768;
  HImgDisplayRenderer* renderer = HImgDisplayRenderer::GetInstance();
  std::vector<uint8_t> picture = std::vector<uint8_t>(DSC_PIXELS);
  std::vector<uint32_t> palette = std::vector<uint32_t>(256);
  std::vector<uint32_t> frame = std::vector<uint32_t>(kWidth * kHeight, 0xDEAD);
};

TEST_F(DisplayRendererTest, ZoomWindowFillsTheScreenRectangle) {
  renderer->Render(picture.data(), HViewRect{200, 120, 600, 360}, HViewRect{10, 20, 810, 500}, palette.data(), 800, false,
                   false, 1.0f, false, false);
  EXPECT_EQ(At(10, 20), Source(200, 120));
  EXPECT_EQ(At(11, 21), Source(200, 120));
  EXPECT_EQ(At(12, 20), Source(201, 120));
  EXPECT_EQ(At(809, 499), Source(599, 359));
  EXPECT_EQ(At(9, 20), 0xDEADu);
  EXPECT_EQ(At(810, 20), 0xDEADu);
  EXPECT_EQ(At(10, 500), 0xDEADu);
}

TEST_F(DisplayRendererTest, DrawsNothingWhenDisabledAndStaysInTheFrame) {
  const int64_t before = renderer->RenderedCount();
  renderer->SetEnabled(false);
  renderer->Render(picture.data(), HViewRect{}, HViewRect{0, 0, 800, 480}, palette.data(), 800, false, false, 1.0f, false, false);
  EXPECT_EQ(At(0, 0), 0xDEADu);
  renderer->SetEnabled(true);
  // A screen rectangle reaching past the frame is cut to it.
  renderer->Render(picture.data(), HViewRect{}, HViewRect{1000, 600, 1800, 1080}, palette.data(), 800, false, false, 1.0f,
                   false, false);
  EXPECT_EQ(At(1000, 600), Source(0, 0));
  EXPECT_EQ(At(1367, 767), Source(367, 167));
  EXPECT_EQ(renderer->RenderedCount(), before + 1);
}

}  // namespace
