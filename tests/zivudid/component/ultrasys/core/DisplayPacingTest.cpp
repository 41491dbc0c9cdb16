// The 2-D display's pacing and drawing: the frame rate limiter on a clock
// the test moves, the renderer into a frame of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

// A mirrored picture reads its zoom window from the far edge, each way on
// its own.
TEST_F(DisplayRendererTest, FlipsMirrorTheZoomWindow) {
  struct Case {
    bool h, v;
  };
  for (const Case c : {Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.h << c.v);
    renderer->Render(picture.data(), HViewRect{200, 120, 600, 360}, HViewRect{10, 20, 810, 500}, palette.data(), 800,
                     c.h, c.v, 1.0f, false, false);
    const auto x = [&](int32_t at) { return c.h ? 599 - at : 200 + at; };
    const auto y = [&](int32_t at) { return c.v ? 359 - at : 120 + at; };
    EXPECT_EQ(At(10, 20), Source(x(0), y(0)));
    EXPECT_EQ(At(12, 20), Source(x(1), y(0)));
    EXPECT_EQ(At(10, 22), Source(x(0), y(1)));
    EXPECT_EQ(At(809, 499), Source(x(399), y(239)));
    EXPECT_EQ(At(410, 260), Source(x(200), y(120)));
    EXPECT_EQ(At(9, 20), 0xDEADu);
  }
}

// A window shown at its own size maps screen pixels to picture pixels one
// to one, also where the screen rectangle begins off the frame (the drawn
// part then starts inside the window) and when mirrored up and down; every
// pixel of the frame is checked, through a colour palette, a gray one (drawn
// by its levels) and a gray one with one entry that is not quite gray.
TEST_F(DisplayRendererTest, AnUnscaledWindowIsShownPixelForPixelWhereverItLies) {
  struct Case {
    HViewRect zoom, screen;
    bool flipV;
    int32_t palette;  // 0: colours, 1: grays, 2: grays but one
  };
  for (const Case c : {Case{{0, 0, 800, 480}, {-37, -5, 763, 475}, false, 0},
                       Case{{100, 50, 500, 450}, {300, 100, 700, 500}, true, 0},
                       Case{{13, 0, 413, 480}, {1100, 400, 1500, 880}, false, 0},
                       Case{{0, 0, 800, 480}, {-37, -5, 763, 475}, false, 1},
                       Case{{13, 0, 413, 480}, {1100, 400, 1500, 880}, false, 1},
                       Case{{100, 50, 500, 450}, {301, 100, 701, 500}, true, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.screen.left << "," << c.screen.top << " palette " << c.palette);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = c.palette == 0 ? 0x010203u * i : (255 - i) * i / 64 * 0x010101u;
    if (c.palette == 2) palette[77] |= 0x01000000u;
    std::fill(frame.begin(), frame.end(), 0xDEADu);
    renderer->Render(picture.data(), c.zoom, c.screen, palette.data(), 800, false, c.flipV, 1.0f, false, false);
    int32_t wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= c.screen.left && x < c.screen.right && y >= c.screen.top && y < c.screen.bottom;
        const int32_t row = c.flipV ? c.zoom.bottom - 1 - (y - c.screen.top) : c.zoom.top + (y - c.screen.top);
        const uint32_t want = inside ? Source(c.zoom.left + x - c.screen.left, row) : 0xDEADu;
        if (At(x, y) != want && wrong++ < 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// A quarter turn turns the window about its middle at the same scale,
// clockwise on the screen for one quarter; with a mirror the picture is
// mirrored first. What the turn leaves empty takes the first colour.
TEST_F(DisplayRendererTest, QuarterTurnsTurnTheWindowAboutItsMiddle) {
  // One lit picture pixel 100.5 right of the middle and 139.5 above it.
  std::fill(picture.begin(), picture.end(), uint8_t{0});
  picture[static_cast<size_t>(100 * DSC_WIDTH + 500)] = 200;
  struct Case {
    int32_t turns;
    bool flipH;
    int32_t x, y;  // where it shows in the 800 x 480 window at 0, 0
  };
  const Case cases[] = {{0, false, 500, 100}, {1, false, 539, 340}, {2, false, 299, 379},
                        {3, false, 260, 139}, {-1, false, 260, 139}, {1, true, 539, 139}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.turns << " quarters" << (c.flipH ? ", mirrored" : ""));
    std::fill(frame.begin(), frame.end(), 0xDEADu);
    renderer->Render(picture.data(), HViewRect{0, 0, 800, 480}, HViewRect{0, 0, 800, 480}, palette.data(), 800,
                     c.flipH, false, 1.0f, false, false, c.turns);
    int32_t lit = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x)
        if (At(x, y) == palette[200]) {
          ++lit;
          EXPECT_EQ(x, c.x);
          EXPECT_EQ(y, c.y);
        }
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(At(0, 0), palette[0]) << "the window's corner";
    EXPECT_EQ(At(800, 0), 0xDEADu) << "drawn past the window";
  }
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

// A frame over the test's pixels: the frames below differ only in what they
// note about the locks and writes.
class PixelFrame : public HImgDisplayTarget {
 public:
  PixelFrame(std::vector<uint32_t>& pixels, int32_t width, int32_t height)
      : m_pixels(pixels), m_width(width), m_height(height) {}
  int32_t Width() const override { return m_width; }
  int32_t Height() const override { return m_height; }

 protected:
  uint32_t* Window(const HViewRect& rect, int32_t* pitch) {
    *pitch = m_width;
    return m_pixels.data() + static_cast<size_t>(rect.top) * m_width + rect.left;
  }

 private:
  std::vector<uint32_t>& m_pixels;
  int32_t m_width, m_height;
};

// A frame that counts the writes into it, as the screen's layer does.
class CountingFrame : public PixelFrame {
 public:
  using PixelFrame::PixelFrame;
  uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override { return Window(rect, pitch); }
  void Unlock(const HViewRect&) override { ++writes; }
  uint64_t WritesSoFar() const override { return writes; }
  uint64_t UnlockRows(const HViewRect& rect, const int32_t* left, const int32_t* right) override {
    told = rect;
    toldLeft.assign(left, left + rect.Height());
    toldRight.assign(right, right + rect.Height());
    return ++writes;
  }
  uint64_t writes = 1;
  HViewRect told{};
  std::vector<int32_t> toldLeft, toldRight;
};

// Pictures of a fan in black, one after another, drawn only where they can
// differ from what the frame holds: every pixel still shows what a whole
// drawing would, and every pixel that changed lies in what the renderer
// said changed in its row; through other writers, another first colour,
// another place, a mirrored and a scaled picture, and rows all black or
// all fan.
TEST_F(DisplayRendererTest, APictureRedrawnWhereItCanDifferShowsWhatAWholeDrawingWould) {
  CountingFrame counting(frame, kWidth, kHeight);
  renderer->SetTarget(&counting);
  std::mt19937 rng(52);
  for (uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
  HViewRect screen{160, 60, 800, 540};
  for (int32_t step = 0; step < 40; ++step) {
    bool flipH = false;
    HViewRect zoom{0, 0, 640, 480};
    switch (step % 10) {
      case 3:  // another writer
        for (int32_t i = 0; i < 500; ++i) frame[rng() % frame.size()] = 0x00ABCDEFu;
        ++counting.writes;
        break;
      case 5: palette[0] = step % 20 == 5 ? 0x00102030u : 0; break;
      case 6: palette[200] ^= 0x00FF0000u; break;
      case 7: screen = step % 20 == 7 ? HViewRect{161, 60, 801, 540} : HViewRect{160, 60, 800, 540}; break;
      case 8: flipH = true; break;
      case 9: zoom = HViewRect{0, 0, 320, 240}; break;
      default: break;
    }
    std::fill(picture.begin(), picture.end(), uint8_t{0});
    for (int32_t y = 0; y < 480; ++y) {
      int32_t a = static_cast<int32_t>(rng() % 641), b = static_cast<int32_t>(rng() % 641);
      if (a > b) std::swap(a, b);
      if (y % 97 == 0) a = 0, b = 640;
      if (y % 89 == 0) b = a;
      for (int32_t x = a; x < b; ++x) picture[static_cast<size_t>(y) * DSC_WIDTH + x] = static_cast<uint8_t>(1 + rng() % 255);
    }
    const std::vector<uint32_t> before = frame;
    renderer->Render(picture.data(), zoom, screen, palette.data(), 800, flipH, false, 1.0f, false, false);
    ASSERT_EQ(counting.told, screen) << "step " << step;
    int32_t wrong = 0;
    for (int32_t y = screen.top; y < screen.bottom; ++y)
      for (int32_t x = screen.left; x < screen.right; ++x) {
        const int32_t at = (x - screen.left) * zoom.Width() / screen.Width();
        const int32_t column = flipH ? zoom.right - 1 - at : zoom.left + at;
        const int32_t row = zoom.top + (y - screen.top) * zoom.Height() / screen.Height();
        if (At(x, y) != Source(column, row) && wrong++ < 3) ADD_FAILURE() << "step " << step << ", pixel " << x << "," << y;
        const size_t i = static_cast<size_t>(y - screen.top);
        const bool said = x >= counting.toldLeft[i] && x < counting.toldRight[i];
        if (frame[static_cast<size_t>(y) * kWidth + x] != before[static_cast<size_t>(y) * kWidth + x] && !said &&
            wrong++ < 3)
          ADD_FAILURE() << "step " << step << ": pixel " << x << "," << y << " changed unsaid";
      }
    ASSERT_EQ(wrong, 0);
  }
}

// A frame with a lock of its own: it lends a window of its pixels and is
// told what changed; a frame that cannot be had now is left alone.
class LendingFrame : public PixelFrame {
 public:
  using PixelFrame::PixelFrame;
  uint32_t* Lock(const HViewRect& rect, int32_t* pitch) override {
    locked.push_back(rect);
    if (refuse) return nullptr;
    EXPECT_FALSE(held) << "locked twice";
    held = true;
    return Window(rect, pitch);
  }
  void Unlock(const HViewRect& rect) override {
    EXPECT_TRUE(held) << "unlocked without a lock";
    held = false;
    unlocked.push_back(rect);
  }
  std::vector<HViewRect> locked, unlocked;
  bool refuse = false;
  bool held = false;
};

TEST_F(DisplayRendererTest, ALendingFrameIsLockedForTheDrawnRectangleOnly) {
  LendingFrame lending(frame, kWidth, kHeight);
  renderer->SetTarget(&lending);
  const HViewRect past{1000, 600, 1800, 1080};
  renderer->Render(picture.data(), HViewRect{}, past, palette.data(), 800, false, false, 1.0f, false, false);
  const HViewRect cut{1000, 600, kWidth, kHeight};
  EXPECT_EQ(lending.locked, std::vector<HViewRect>{cut});
  EXPECT_EQ(lending.unlocked, std::vector<HViewRect>{cut});
  EXPECT_FALSE(lending.held);
  EXPECT_EQ(At(1000, 600), Source(0, 0));
  EXPECT_EQ(At(1367, 767), Source(367, 167));
  EXPECT_EQ(At(999, 600), 0xDEADu);

  // Refused: nothing is drawn or counted, and no unlock follows.
  lending.refuse = true;
  frame.assign(frame.size(), 0xDEAD);
  const int64_t before = renderer->RenderedCount();
  renderer->Render(picture.data(), HViewRect{}, HViewRect{0, 0, 800, 480}, palette.data(), 800, false, false, 1.0f,
                   false, false);
  EXPECT_EQ(lending.unlocked.size(), 1u);
  EXPECT_EQ(At(0, 0), 0xDEADu);
  EXPECT_EQ(renderer->RenderedCount(), before);

  // Taken away: the renderer no longer reaches it.
  renderer->SetTarget(static_cast<HImgDisplayTarget*>(nullptr));
  lending.refuse = false;
  renderer->Render(picture.data(), HViewRect{}, HViewRect{0, 0, 800, 480}, palette.data(), 800, false, false, 1.0f,
                   false, false);
  EXPECT_EQ(lending.locked.size(), 2u);
}

}  // namespace
