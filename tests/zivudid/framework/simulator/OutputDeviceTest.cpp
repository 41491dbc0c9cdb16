#include <gtest/gtest.h>

#include <memory>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HOutputDevice.h"
#include "zivudid/framework/simulator/HRectView.h"

namespace {
constexpr uint32_t kUntouched = 0x111111;

class FixedBackground : public HBackgroundSource {
 public:
  explicit FixedBackground(uint32_t colour) : m_colour(colour) {}
  uint32_t GetColorAt(int32_t, int32_t) override { return m_colour; }

 private:
  uint32_t m_colour;
};

enum class Sink { ScreenLike, Gram, PrinterLike };

struct CoverageCase {
  const char* name;
  Sink sink;
  uint32_t colour;
  uint32_t background;  // of the source, or the printer sink's fixed one
  bool withSource;
  uint8_t coverage;
  bool pointInClip;
  uint32_t expected;
};

// The pixel at (1, 1) of a 4 x 4 device after one coverage point there, with
// the clip test asked for and a clip region that holds the point or not.
uint32_t PutOneCoveragePoint(const CoverageCase& c) {
  HBufferDevice device(kUntouched, 4, 4);
  std::unique_ptr<HGRamDevice> ram;
  std::unique_ptr<HDevExport> printer;
  HDevExport* sink = device.GetPointSink();
  if (c.sink == Sink::Gram) {
    ram = std::make_unique<HGRamDevice>(device.GetBuffer(), 4, nullptr);
    sink = ram->GetPointSink();
  } else if (c.sink == Sink::PrinterLike) {
    printer = std::make_unique<HPrinterLikeDevExport>(&device, c.background);
    sink = printer.get();
  }
  FixedBackground source(c.background);
  HRegion clip(c.pointInClip ? HRect(0, 0, 4, 4) : HRect(2, 2, 4, 4));
  sink->SetColor(c.colour);
  sink->SetRegion(&clip);
  sink->SetBackgroundSource(c.withSource ? &source : nullptr);
  sink->PutCoveragePoint(1, 1, c.coverage, true);
  return device.GetPixel(1, 1);
}
}  // namespace

TEST(PointSinks, CoveragePointsBlendOrSkipByTheirSinkKind) {
  const CoverageCase cases[] = {
      {"screen-like half white over black", Sink::ScreenLike, 0xFFFFFF, 0x000000, true, 128, true, 0x808080},
      {"screen-like full coverage is the colour", Sink::ScreenLike, 0x123456, 0x000000, true, 255, true, 0x123456},
      // Channel-wise 10 + 100 * (0 - 10) / 255: the quotient truncates towards zero.
      {"screen-like darkening truncates toward zero", Sink::ScreenLike, 0x000000, 0x0A0A0A, true, 100, true,
       0x070707},
      {"screen-like zero coverage", Sink::ScreenLike, 0xFFFFFF, 0x000000, true, 0, true, kUntouched},
      {"screen-like without a source", Sink::ScreenLike, 0xFFFFFF, 0x000000, false, 255, true, kUntouched},
      {"screen-like outside the clip", Sink::ScreenLike, 0xFFFFFF, 0x000000, true, 128, false, kUntouched},
      // Small text on the user interface's layer: half covered counts as whole.
      {"ram half coverage is the colour", Sink::Gram, 0xFFFFFF, 0x204060, true, 128, true, 0xFFFFFF},
      {"ram less than half takes the background", Sink::Gram, 0xFFFFFF, 0x204060, true, 127, true, 0x204060},
      {"ram partial coverage without a source", Sink::Gram, 0xFFFFFF, 0x204060, false, 127, true, kUntouched},
      {"ram half coverage needs no source", Sink::Gram, 0xFFFFFF, 0x204060, false, 128, true, 0xFFFFFF},
      {"ram full coverage needs no source", Sink::Gram, 0xFFFFFF, 0x204060, false, 255, true, 0xFFFFFF},
      {"ram outside the clip", Sink::Gram, 0xFFFFFF, 0x204060, true, 255, false, kUntouched},
      {"printer blends with its paper colour", Sink::PrinterLike, 0x000000, 0xFFFFFF, false, 128, true, 0x7F7F7F},
      {"printer ignores the clip", Sink::PrinterLike, 0x000000, 0xFFFFFF, false, 255, false, 0x000000},
      {"printer zero coverage", Sink::PrinterLike, 0x000000, 0xFFFFFF, false, 0, true, kUntouched},
  };
  for (const CoverageCase& c : cases) EXPECT_EQ(PutOneCoveragePoint(c), c.expected) << c.name;
}

TEST(PointSinks, PlainPointsWrapTo16BitsAndHonourTheClip) {
  HBufferDevice device(kUntouched, 4, 4);
  HDevExport* sink = device.GetPointSink();
  HRegion clip(HRect(0, 0, 2, 4));
  sink->SetColor(0xABCDEF);
  sink->SetRegion(&clip);
  sink->PutPoint(1 + 0x10000, 2, true);  // x wraps to 1
  sink->PutPoint(3, 2, true);            // outside the clip
  sink->PutPoint(3, 3, false);           // no clip test asked
  EXPECT_EQ(device.GetPixel(1, 2), 0xABCDEFu);
  EXPECT_EQ(device.GetPixel(3, 2), kUntouched);
  EXPECT_EQ(device.GetPixel(3, 3), 0xABCDEFu);
}

TEST(FrameDeviceRegistry, StoresAtTheEndReplacesAndForgets) {
  HFrameDeviceRegistry& registry = GetFrameDeviceRegistry();
  registry.DeleteAll();
  auto* first = new HFrameDevice(7);
  registry.Set(first, -1);
  EXPECT_EQ(registry.Get(0), first);
  EXPECT_EQ(registry.Count(), 1);
  EXPECT_EQ(registry.Get(5), nullptr);
  EXPECT_EQ(registry.Get(-1), nullptr);
  // A device set over another destroys it (ASan reports a leak otherwise).
  auto* second = new HFrameDevice(7);
  registry.Set(second, 0);
  EXPECT_EQ(registry.Get(0), second);
  // Beyond the first capacity of 4 the table grows and the count follows.
  auto* far = new HFrameDevice(7);
  registry.Set(far, 9);
  EXPECT_EQ(registry.Count(), 10);
  EXPECT_EQ(registry.Get(9), far);
  EXPECT_EQ(registry.Get(4), nullptr);
  registry.Remove(0);
  EXPECT_EQ(registry.Get(0), nullptr);
  EXPECT_EQ(registry.Count(), 10);
  registry.DeleteAll();
  EXPECT_EQ(registry.Count(), 0);
  EXPECT_EQ(registry.Get(9), nullptr);
}

namespace {
class ScreenRootFixture : public ::testing::Test {
 protected:
  ScreenRootFixture() {
    ResetObjectIds();
    KernelMailQueue().Clear();
    root = new HObject(nullptr, 1);
    screen = new HAbstractScreen(root, SCREEN_OBJECT_ID, 0, 0, 64, 48);
    frame = new HFrameDevice(7);
    screen->AttachDevice(frame);
  }
  ~ScreenRootFixture() override {
    delete root;
    delete frame;
    KernelMailQueue().Clear();
    ResetObjectIds();
  }
  void Mail(int32_t id, intptr_t data) {
    HMessage m(nullptr, SCREEN_OBJECT_ID, id, 0, data);
    screen->OnMail(m);
  }
  int32_t PointerMovesQueued() {
    int32_t n = 0;
    HMessage m;
    while (KernelMailQueue().Pop(m))
      if (m.mailId == INPUT_MAIL_MOVE) ++n;
    return n;
  }
  HObject* root;
  HAbstractScreen* screen;
  HFrameDevice* frame;
};
}  // namespace

TEST_F(ScreenRootFixture, HoverReEvaluationPostsOnePointerMoveUntilRearmed) {
  Mail(INPUT_MAIL_POINTER_ACTIVITY, 0);
  Mail(INPUT_MAIL_POINTER_ACTIVITY, 0);
  EXPECT_EQ(PointerMovesQueued(), 1);
  Mail(INPUT_MAIL_POINTER_ACTIVITY, 1);  // re-arms only
  EXPECT_EQ(PointerMovesQueued(), 0);
  Mail(INPUT_MAIL_POINTER_ACTIVITY, 0);
  EXPECT_EQ(PointerMovesQueued(), 1);
}

TEST_F(ScreenRootFixture, ATickWithNothingInvalidNeitherPaintsNorFlushes) {
  screen->Show();
  EXPECT_TRUE(screen->Repaint());
  const uint64_t flushes = frame->FlushCount();
  Mail(SCREEN_MAIL_REPAINT_TICK, 0);
  EXPECT_FALSE(screen->Repaint());
  EXPECT_EQ(frame->FlushCount(), flushes);
}

TEST_F(ScreenRootFixture, RectViewRadiiFollowTheirSizeAndCornersNeedThem) {
  struct {
    int32_t w, h, radius;
  } const sizes[] = {{30, 8, 4}, {100, 60, 10}, {0, 20, 0}, {1, 20, 0}, {3, 3, 1}};
  for (const auto& s : sizes) {
    HRectView v(screen, 0, 0, 0, s.w, s.h);
    EXPECT_EQ(v.RadiusX(), s.radius) << s.w << "x" << s.h;
    EXPECT_EQ(v.RadiusY(), s.radius) << s.w << "x" << s.h;
  }
  screen->Show();
  // Rounding a corner with radius 0 keeps the plain rectangle.
  HRectView thin(screen, 0, 0, 0, 1, 20);
  thin.SetEdgeVisible(0, true);
  EXPECT_TRUE(thin.IsRounded());
  thin.Show();
  EXPECT_TRUE(thin.ShapeRegion().ContainsPoint(0, 0));
  // Corner 4 sets all four; setting them again changes nothing.
  HRectView box(screen, 0, 10, 10, 20, 20);
  box.SetEdgeVisible(4, true);
  EXPECT_TRUE(box.IsEdgeVisible(3));
  box.Show();
  EXPECT_FALSE(box.ShapeRegion().ContainsPoint(10, 10));
  EXPECT_TRUE(box.ShapeRegion().ContainsPoint(20, 20));
  box.SetEdgeVisible(4, true);
  EXPECT_TRUE(box.IsRounded());
  box.SetEdgeVisible(4, false);
  EXPECT_FALSE(box.IsRounded());
  EXPECT_FALSE(box.IsEdgeVisible(4));
}
