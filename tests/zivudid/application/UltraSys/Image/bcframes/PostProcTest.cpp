// The live and cine B/colour post-processors on a convex area: frames taken
// from the acquisition cine, written back and drawn after the first three,
// paced by the area's display interval on a fake clock, persisted unless
// their frame number is 0, and shown again from the display cine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "support/FakeClock.h"
#include "support/RunProgram.h"
#include "tests/zivudid/application/UltraSys/SysCtrl/DscFixture.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFrameKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kFrameBytes = 32 + 256 * 512;

class TextTool : public HRealImgTool {
 public:
  bool DrawText(const char* text, const HImgRect*) override {
    texts.emplace_back(text);
    return true;
  }
  std::vector<std::string> texts;
};

class PostProc : public DscFixture {
 protected:
  void SetUp() override {
    DscFixture::SetUp();
    HFeImgParam::GetInstance().ResetForTests();
    previousClock = HOperationSystem::InstallMonotonicClock(&clock);
    HRealImgTool::Install(&tool);
    DscFan::Of(DscProbe::Convex).Apply(0);
    HDscCoefCtrl::GetInstance()->UpdateArea(0);
    HBeImgRecord* R = Record(0);
    R->active = true;
    R->imageId = 0;
    R->lineRange = HLineRange{0, 255, 0.0f, 255.0f};
    HBaseImgParam::AddBcParam();
    const int32_t areas[] = {0};
    HBaseImgParam::GetInstance()->SetActiveAreas(areas, 1);
    *BcAreaFrames(0) = HBcAreaFrames{};
    HFrameKeeper::ForArea(0)->Clear();
    for (int32_t kind : {CINE_KIND_PRE_2D, CINE_KIND_2D}) {
      HRealCinePartitionDesc d;
      d.kind = static_cast<uint8_t>(kind);
      d.index = 0;
      d.storage = CINE_STORAGE_MEMORY;
      d.totalBytes = 24 * kFrameBytes;
      d.frameSize = kFrameBytes;
      d.block = (kind == CINE_KIND_2D ? display : acquired).data();
      HRealCineDevice::GetInstance().CreatePartition(d);
    }
    HImgDisplayRenderer::GetInstance()->SetTarget(screen.data(), 1368, 768);
  }
  void TearDown() override {
    HImgDisplayRenderer::GetInstance()->SetTarget(nullptr, 0, 0);
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HRealImgTool::Install(nullptr);
    HOperationSystem::InstallMonotonicClock(previousClock);
    HFeImgParam::GetInstance().ResetForTests();
    DscFixture::TearDown();
  }
  static void Acquire(int32_t frameNumber, uint8_t value) {
    std::vector<uint8_t> frame(kFrameBytes, value);
    std::memset(frame.data(), 0, 32);
    PutLE32(frame.data(), static_cast<uint32_t>(frameNumber));
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    ASSERT_TRUE(cine->WriteFrame(frame.data(), kFrameBytes, -1));
  }
  // The B lines of the newest written-back frame.
  static std::vector<uint8_t> WrittenBack(int32_t* count = nullptr) {
    std::vector<uint8_t> frame(kFrameBytes);
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    if (count) *count = cine->GetFrameCount();
    if (!cine->ReadFrame(frame.data(), kFrameBytes, -1)) return {};
    return frame;
  }
  // A display pixel in the middle of the fan.
  static int32_t MidPixel() {
    const HBeImgRecord* R = Record(0);
    int64_t n = 0;
    for (int32_t c : R->bLineCounts[0]) n += c;
    return R->bTables[0][static_cast<size_t>(n / 2)].dst;
  }
  static int64_t Rendered() { return HImgDisplayRenderer::GetInstance()->RenderedCount(); }
  bool Process(HImgPostProcAlgmBC& algm) {
    const int32_t request[4] = {0, -1, -1, -1};
    return algm.Process(request);
  }

  FakeClock clock;
  HOperationSystem::HMonotonicClock* previousClock = nullptr;
  TextTool tool;
  std::vector<uint8_t> acquired = std::vector<uint8_t>(24 * kFrameBytes);
  std::vector<uint8_t> display = std::vector<uint8_t>(24 * kFrameBytes);
  std::vector<uint32_t> screen = std::vector<uint32_t>(1368 * 768);
};

TEST_F(PostProc, TheFirstThreePicturesAreWrittenBackButNotDrawn) {
  HProjectOption::GetInstance().SetNumber(37, 1);
  HImgPostProcAlgmRealBC algm;
  algm.Restart();
  clock.Advance(42);
  const int64_t before = Rendered();
  for (int32_t f = 1; f <= 5; ++f) {
    Acquire(f, 200);
    EXPECT_TRUE(Process(algm)) << f;
    EXPECT_EQ(Rendered() - before, f <= 3 ? 0 : f - 3) << f;
  }
  HProjectOption::GetInstance().SetNumber(37, 0);
  int32_t written = 0;
  EXPECT_EQ(WrittenBack(&written)[32], 200);
  EXPECT_EQ(written, 5);
  EXPECT_EQ(tool.texts, std::vector<std::string>{"42 ms"}) << "the time to the first picture, once";
  // The picture holds the converted lines; the screen got them through the
  // gray palette.
  EXPECT_NEAR(algm.Converter().Picture()[MidPixel()], 200, 1);
}

// B alone is shown through the whole grey palette; with colour on, the
// picture (the B picture's 7 bits below its flow codes) through the display
// map, and a new map moves the picture drawn again.
TEST_F(PostProc, ColourOverBIsShownThroughTheDisplayMap) {
  HImgPostProcAlgmRealBC algm;
  algm.Restart();
  HBeImgRecord* R = Record(0);
  for (uint32_t i = 0; i < 256; ++i) R->grayPalette[i] = 0x010101u * (255 - i);
  for (uint32_t i = 0; i < 256; ++i) R->displayMap[i] = 0x5A0000u | i << 8;
  const int32_t mid = MidPixel();
  const auto shown = [&] { return screen[static_cast<size_t>(mid / 800) * 1368 + static_cast<size_t>(mid % 800)]; };
  const auto picture = [&] { return algm.Converter().Picture()[mid]; };
  for (int32_t f = 1; f <= 4; ++f) {
    Acquire(f, 100);
    Process(algm);
  }
  ASSERT_NE(Rendered(), 0);
  EXPECT_EQ(shown(), R->grayPalette[picture()]) << "B alone";
  // With colour the B lines come in 7 bits.
  R->colourOn = true;
  Acquire(5, 100);
  Process(algm);
  EXPECT_EQ(shown(), R->displayMap[picture()]) << "colour over B";
  // The grey map written anew: every second grey of the source, below the
  // colour bar.
  std::vector<uint8_t> grey(256 * 8, 0);
  for (uint32_t i = 0; i < 256; ++i) PutLE32(grey.data() + 8 * i, 0x000033u + (i << 16));
  HBeImgParam::SetDscBlackMap(0, grey.data());
  algm.Redisplay(0);
  ASSERT_LT(picture(), 128);
  EXPECT_EQ(shown(), 0x000033u + (2u * picture() << 16)) << "the new grey map is not drawn";
}

TEST_F(PostProc, AnAreaShowsOneFrameForEachDisplayInterval) {
  HImgPostProcAlgmRealBC algm;
  algm.Restart();
  BcAreaFrames(0)->displayIntervalMs = 40;
  int32_t shown = 0;
  for (int32_t f = 1; f <= 16; ++f) {
    clock.Advance(10);
    Acquire(f, 100);
    shown += Process(algm) ? 1 : 0;
  }
  EXPECT_EQ(shown, 4);
  const int32_t other[4] = {1, -1, -1, -1};
  clock.Advance(40);
  EXPECT_FALSE(algm.Process(other)) << "another image is not this area's";
}

TEST_F(PostProc, FramesPersistUnlessTheirNumberIsZero) {
  HFeImgParam::GetInstance().m_Bc.BPersistWeight = 64;
  struct Case {
    int32_t scanKind;
    uint8_t secondLines;  // the written-back lines of the second frame
  };
  // A three-direction scan persists the picture, not its lines.
  for (const Case& c : {Case{0, (64 * 100 + 192 * 20) >> 8}, Case{4, 20}}) {
    Record(0)->scanKind = c.scanKind;
    HImgPostProcAlgmRealBC algm;
    algm.Restart();
    Acquire(0, 100);
    Process(algm);
    EXPECT_EQ(WrittenBack()[32], 100) << "frame 0 is stored, not blended";
    Acquire(5, 20);
    Process(algm);
    EXPECT_EQ(WrittenBack()[32], c.secondLines) << c.scanKind;
  }
}

TEST_F(PostProc, StoredFramesAreShownAgainForReview) {
  HImgPostProcAlgmRealBC live;
  live.Restart();
  Acquire(1, 150);
  Process(live);
  HImgPostProcAlgmCineBC cine;
  const int64_t before = Rendered();
  const int32_t request[5] = {0, 0, 0, 0, 0};
  EXPECT_TRUE(cine.Process(request));
  EXPECT_EQ(Rendered() - before, 1);
  EXPECT_EQ(HFrameKeeper::ForArea(0)->Count(), 1) << "the shown record is kept";
  EXPECT_NEAR(cine.Converter().Picture()[MidPixel()], 150, 1);
  // A frozen area is drawn again from the record it keeps.
  live.Redisplay(0);
  EXPECT_EQ(Rendered() - before, 2);
  // Off the screen (another display shows in its place) it is drawn
  // neither from the cine nor again.
  HBaseImgParam::SetBcOffScreen(0, true);
  EXPECT_TRUE(cine.Process(request));
  live.Redisplay(0);
  HBaseImgParam::SetBcOffScreen(0, false);
  EXPECT_EQ(Rendered() - before, 2) << "an area off the screen was drawn";
  Record(0)->active = false;
  live.Redisplay(0);
  EXPECT_EQ(Rendered() - before, 2) << "an inactive area is not drawn";
  int32_t lines = 0;
  live.CopyLines(reinterpret_cast<intptr_t>(&lines));
  EXPECT_EQ(lines, -1) << "this family keeps no lines";
}

// Two ECG triggers in two windows: each frame reviewed goes to the window
// of its trigger (header byte 8), and a redraw after the screen was cleared
// brings both windows back, not only the last frame's.
TEST_F(PostProc, ARedrawOfTwoTriggersDrawsBothWindows) {
  HBeImgRecord* R = Record(0);
  const HViewRect own{0, 0, 400, 240};
  R->imageRect = own;
  HBaseImgParam::SetBcTwin(0, 500, 0, 900, 240);
  HBaseImgParam::SetBcTwinByTrigger(0, true);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    for (const auto& [trigger, value] : {std::pair<uint8_t, uint8_t>{1, 150}, {2, 60}}) {
      std::vector<uint8_t> frame(kFrameBytes, value);
      std::memset(frame.data(), 0, 32);
      PutLE32(frame.data(), trigger);
      frame[8] = trigger;
      ASSERT_TRUE(cine->WriteFrame(frame.data(), kFrameBytes, -1));
    }
  }
  const auto window = [&](int32_t left) {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = left; x < left + 400; ++x) pixels.push_back(screen[static_cast<size_t>(y) * 1368 + static_cast<size_t>(x)]);
    return pixels;
  };
  const auto lit = [](const std::vector<uint32_t>& p) { return std::count_if(p.begin(), p.end(), [](uint32_t c) { return c != 0; }); };
  HImgPostProcAlgmCineBC cine;
  // Frame 0 (the first trigger), then frame 1 (the second): the left
  // window keeps frame 0 while frame 1 goes to the right.
  for (int32_t index : {0, 1}) {
    const int32_t request[5] = {0, index, 0, 0, 0};
    EXPECT_TRUE(cine.Process(request));
  }
  const std::vector<uint32_t> first = window(0), second = window(500);
  ASSERT_GT(lit(first), 1000);
  ASSERT_GT(lit(second), 1000);
  ASSERT_NE(first, second);
  std::fill(screen.begin(), screen.end(), 0u);
  cine.Redisplay(0);
  EXPECT_EQ(window(0), first) << "the first trigger's window is not drawn again";
  EXPECT_EQ(window(500), second) << "the second trigger's window is not drawn again";
  EXPECT_NEAR(cine.Converter().Picture()[MidPixel()], 60, 1) << "the last frame fetched is no longer the area's";
  HBaseImgParam::SetBcTwinByTrigger(0, false);
  HBaseImgParam::SetBcTwin(0, 0, 0, 0, 0);
  R->imageRect = HViewRect{};
}

// The B/colour twin shows the area's picture through the grey maps of the
// slot it looks through (its own image's, which can hold a map of its own),
// the area's window through the area's; without a slot, through the area's.
TEST_F(PostProc, ATwinDrawsThePictureThroughTheMapsOfTheSlotItLooksThrough) {
  HBeImgRecord* R = Record(0);
  R->imageRect = HViewRect{0, 0, 400, 240};
  HBeImgRecord* look = Record(1);
  ASSERT_NE(look, nullptr);
  // The look turned over; nothing stays nothing, so that only the fan is lit.
  for (uint32_t i = 0; i < 256; ++i) {
    R->grayPalette[i] = i * 0x010101u;
    look->grayPalette[i] = i == 0 ? 0u : (255 - i) * 0x010101u;
  }
  HBaseImgParam::SetBcTwin(0, 500, 0, 900, 240);
  {
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    std::vector<uint8_t> frame(kFrameBytes, 150);
    std::memset(frame.data(), 0, 32);
    ASSERT_TRUE(cine->WriteFrame(frame.data(), kFrameBytes, -1));
  }
  // The colour most of the window's lit pixels have: the fan's.
  const auto fanColour = [&](int32_t left) {
    std::map<uint32_t, int32_t> counts;
    for (int32_t y = 0; y < 240; ++y)
      for (int32_t x = left; x < left + 400; ++x)
        if (const uint32_t c = screen[static_cast<size_t>(y) * 1368 + static_cast<size_t>(x)] & 0xFFFFFF; c != 0)
          ++counts[c];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? 0u : most->first;
  };
  HImgPostProcAlgmCineBC cine;
  const int32_t request[5] = {0, 0, 0, 0, 0};
  for (const int32_t slot : {-1, 1}) {
    SCOPED_TRACE(slot);
    HBaseImgParam::SetBcTwinLook(0, slot);
    std::fill(screen.begin(), screen.end(), 0u);
    ASSERT_TRUE(cine.Process(request));
    const uint32_t value = cine.Converter().Picture()[MidPixel()];
    ASSERT_GT(value, 100u);
    EXPECT_EQ(fanColour(0), value * 0x010101u) << "the area's window left the area's maps";
    EXPECT_EQ(fanColour(500), (slot < 0 ? value : 255 - value) * 0x010101u) << "the twin's maps are not its slot's";
  }
  HBaseImgParam::SetBcTwinLook(0, -1);
  HBaseImgParam::SetBcTwin(0, 0, 0, 0, 0);
  R->imageRect = HViewRect{};
}

// The flow is smoothed around the phase circle inside the colour box when
// the area's colour switches ask (change kind 4: the first switch, the
// vertical mean's repetitions, the kernel's level): the lines drawn and
// written back are the smoothing's own result on the lines acquired, power
// stays as it came; with power shown, power is smoothed instead; switched
// off, the lines are the acquired ones; and review shows the stored frame as
// it was drawn, not smoothed a second time.
TEST_F(PostProc, TheColourSwitchesSmoothTheFlowInsideTheBoxOnceAsItIsAcquired) {
  constexpr int32_t kLines = 256 * 512, kAcquired = 32 + 2 * kLines, kShown = 32 + 3 * kLines;
  constexpr int32_t kFirstSample = 20, kLastSample = 140, kFirstLine = 40, kLastLine = 90;
  HRealCineDevice::GetInstance().RemovePartition(-1, -1);
  std::vector<uint8_t> acquiredBlock(6 * static_cast<size_t>(kAcquired)), shownBlock(6 * static_cast<size_t>(kShown));
  for (int32_t kind : {CINE_KIND_PRE_2D, CINE_KIND_2D}) {
    HRealCinePartitionDesc d;
    d.kind = static_cast<uint8_t>(kind);
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.frameSize = kind == CINE_KIND_2D ? kShown : kAcquired;
    d.totalBytes = 6 * d.frameSize;
    d.block = (kind == CINE_KIND_2D ? shownBlock : acquiredBlock).data();
    ASSERT_TRUE(HRealCineDevice::GetInstance().CreatePartition(d));
  }
  HBeImgRecord* R = Record(0);
  R->colourOn = true;
  R->colourWindow = HColourWindow{kFirstSample, kLastSample, static_cast<float>(kFirstLine),
                                  static_cast<float>(kLastLine)};
  // Flow scattered either side of the wrap (codes near 0 and near 255) in
  // the box's lines, as (velocity, power) pairs; the lines as the area
  // spreads them (the box's lines at their own places, nothing else).
  std::vector<uint8_t> frame(static_cast<size_t>(kAcquired), 100);
  std::fill_n(frame.begin(), 32, uint8_t{0});
  std::vector<uint8_t> velocity(static_cast<size_t>(kLines), 0), power(static_cast<size_t>(kLines), 0);
  for (int32_t l = 0; l < 256; ++l)
    for (int32_t j = 0; j < 256; ++j) {
      const auto v = static_cast<uint8_t>(250 + (l * 7 + j * 13) % 13);
      const auto p = static_cast<uint8_t>(60 + (l * 5 + j * 3) % 150);
      frame[32 + kLines + static_cast<size_t>(l) * 512 + 2 * static_cast<size_t>(j)] = v;
      frame[32 + kLines + static_cast<size_t>(l) * 512 + 2 * static_cast<size_t>(j) + 1] = p;
      if (l >= kFirstLine && l <= kLastLine) {
        velocity[static_cast<size_t>(l) * 512 + static_cast<size_t>(j)] = v;
        power[static_cast<size_t>(l) * 512 + static_cast<size_t>(j)] = p;
      }
    }
  const auto smoothed = [&](std::vector<uint8_t> lines, int32_t iterations, int32_t level) {
    HCPhaseSmoothAlgm smoothing;
    smoothing.SmoothRegion(lines.data(), 512, 256, kFirstSample, kLastSample, static_cast<float>(kFirstLine),
                           static_cast<float>(kLastLine), false, iterations, level);
    return lines;
  };
  // The velocity (or power) bytes of the newest written-back frame.
  const auto shownLines = [](bool second) {
    std::vector<uint8_t> record(static_cast<size_t>(kShown));
    HCineMemoryAccess cine(CINE_KIND_2D, 0);
    if (!cine->ReadFrame(record.data(), kShown, -1)) return std::vector<uint8_t>{};
    std::vector<uint8_t> lines(static_cast<size_t>(kLines), 0);
    for (size_t l = 0; l < 256; ++l)
      for (size_t j = 0; j < 256; ++j) lines[l * 512 + j] = record[32 + 2 * kLines + l * 512 + 2 * j + (second ? 1 : 0)];
    return lines;
  };
  const auto switches = [](bool on, int32_t iterations, int32_t level) {
    uint8_t block[52] = {};
    block[0] = on ? 1 : 0;
    PutLE32(block + 4, static_cast<uint32_t>(iterations));
    PutLE32(block + 8, static_cast<uint32_t>(level));
    HBeImgParam::SetDscPostBlock4(0, block);
  };
  HImgPostProcAlgmRealBC live;
  live.Restart();
  int32_t number = 0;
  const auto acquire = [&] {
    PutLE32(frame.data(), static_cast<uint32_t>(++number));
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    return cine->WriteFrame(frame.data(), kAcquired, -1);
  };
  struct Case {
    const char* what;
    bool on, powerShown;
    int32_t iterations, level;
  };
  for (const Case& c : {Case{"velocity", true, false, 2, 7}, Case{"power shown", true, true, 1, 3},
                        Case{"off", false, false, 2, 7}}) {
    SCOPED_TRACE(c.what);
    switches(c.on, c.iterations, c.level);
    R->powerDisplay = c.powerShown;
    ASSERT_TRUE(acquire());
    ASSERT_TRUE(Process(live));
    const std::vector<uint8_t> wantVelocity = c.on && !c.powerShown ? smoothed(velocity, c.iterations, c.level) : velocity;
    const std::vector<uint8_t> wantPower = c.on && c.powerShown ? smoothed(power, c.iterations, c.level) : power;
    if (c.on) {
      EXPECT_NE(c.powerShown ? wantPower : wantVelocity, c.powerShown ? power : velocity) << "nothing to smooth";
    }
    EXPECT_TRUE(BcAreaFrames(0)->velocity == wantVelocity) << "the velocity lines converted";
    EXPECT_TRUE(BcAreaFrames(0)->power == wantPower) << "the power lines converted";
    EXPECT_TRUE(shownLines(false) == wantVelocity) << "the velocity lines written back";
    EXPECT_TRUE(shownLines(true) == wantPower) << "the power lines written back";
  }
  // The smoothed frame reviewed: drawn from the display cine as it stands.
  switches(true, 2, 7);
  R->powerDisplay = false;
  ASSERT_TRUE(acquire());
  ASSERT_TRUE(Process(live));
  const std::vector<uint8_t> once = smoothed(velocity, 2, 7);
  ASSERT_TRUE(shownLines(false) == once);
  HImgPostProcAlgmCineBC cine;
  int32_t last = 0;
  {
    HCineMemoryAccess display(CINE_KIND_2D, 0);
    last = display->GetLastIndex();
  }
  const int32_t request[5] = {0, last, 0, 0, 0};
  ASSERT_TRUE(cine.Process(request));
  EXPECT_TRUE(BcAreaFrames(0)->velocity == once) << "review smoothed the stored flow again";
  R->colourOn = false;
  R->colourWindow = HColourWindow{};
  switches(true, 2, 7);
}

}  // namespace

namespace {

TEST(ColourTables, MatchTheReferenceByteForByte) {
  if (RunProgram({"/usr/bin/python3", "-c", "import numpy"}).status != 0) GTEST_SKIP() << "python3 with numpy is not installed";
  const std::string out = (std::filesystem::temp_directory_path() / ("colour_tables_" + std::to_string(getpid()))).string();
  ASSERT_EQ(RunProgram({"/usr/bin/python3",
                        std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/application/UltraSys/Image/bcframes/colour_tables.py",
                        out})
                .status,
            0);
  std::ifstream f(out, std::ios::binary);
  const std::vector<uint8_t> want((std::istreambuf_iterator<char>(f)), {});
  std::filesystem::remove(out);
  ASSERT_EQ(want.size(), 256u + 256u + 65536u);
  HBCDsc dsc;
  const HColourDsc& c = dsc.Colour();
  std::vector<uint8_t> got;
  for (int32_t i = 0; i < 256; ++i) got.push_back(c.Cos(i));
  for (int32_t i = 0; i < 256; ++i) got.push_back(c.Sin(i));
  for (int32_t i = 0; i < 256; ++i)
    for (int32_t j = 0; j < 256; ++j) got.push_back(c.Phase(i, j));
  size_t mismatches = 0;
  for (size_t k = 0; k < got.size(); ++k)
    if (got[k] != want[k] && ++mismatches <= 5) ADD_FAILURE() << "entry " << k << ": " << int(got[k]) << " vs " << int(want[k]);
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
