// What the 2-D thread keeps of each B/colour area: records fetched from the
// acquisition cine and spread into lines, the records it refuses, frame
// persistence, the written-back record read again as the cine reads it, and
// the zoom rectangle.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/PostProc/HBcAreaFrames.h"
#include "zivudid/component/ultrasys/src/algorithm/HFrameKeeper.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

constexpr int32_t kLines = 4;
constexpr int32_t kColourLines = 2;

class AreaFrames : public ::testing::Test {
 protected:
  AreaFrames() : block(1 << 21) {
    g.frontEndLines = kLines;
    g.frontEndColourLines = kColourLines;
    g.lastLine = kLines - 1;
    g.lastColourLine = kColourLines - 1;
    Partition(32 + kLines * 512 + kColourLines * 512);
    HFrameKeeper::ForArea(0)->Clear();
  }
  ~AreaFrames() override { HRealCineDevice::GetInstance().RemovePartition(-1, -1); }
  void Partition(int32_t frameSize) {
    HRealCineDevice::GetInstance().RemovePartition(-1, -1);
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_PRE_2D;
    d.index = 0;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = static_cast<int64_t>(block.size());
    d.frameSize = frameSize;
    d.block = block.data();
    HRealCineDevice::GetInstance().CreatePartition(d);
  }
  // A record: header (frame number, bytes 8 and 9, flags), B lines of value
  // b + line, colour pairs (v, p).
  static std::vector<uint8_t> Record(int32_t frame, uint8_t b, uint8_t v, uint8_t p, uint8_t subFrame = 0) {
    std::vector<uint8_t> r(32 + kLines * 512 + kColourLines * 512, 0);
    PutLE32(r.data(), static_cast<uint32_t>(frame));
    r[8] = subFrame;
    r[9] = static_cast<uint8_t>(frame);
    for (int32_t l = 0; l < kLines; ++l) std::memset(&r[32 + static_cast<size_t>(l) * 512], b + l, 512);
    for (size_t i = 32 + kLines * 512; i < r.size(); i += 2) r[i] = v, r[i + 1] = p;
    return r;
  }
  static void Write(const std::vector<uint8_t>& r) {
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    ASSERT_TRUE(cine->WriteFrame(r.data(), static_cast<int32_t>(r.size()), -1));
  }
  static void Empty() {
    HCineMemoryAccess cine(CINE_KIND_PRE_2D, 0);
    cine->Reset();
  }
  bool Fetch(bool cine = false, int32_t index = -1) {
    return FetchBcFrame(frames, g, CINE_KIND_PRE_2D, 0, index, 0, cine, buffer);
  }
  std::vector<uint8_t> block;
  HBcFrameGeometry g;
  HBcAreaFrames frames;
  std::vector<uint8_t> buffer;
};

TEST_F(AreaFrames, TheNewestRecordIsSpreadIntoLines) {
  g.colourOn = true;
  Write(Record(5, 10, 0x81, 40));
  Write(Record(6, 20, 0x7F, 90));
  ASSERT_TRUE(Fetch());
  EXPECT_TRUE(frames.frameReady);
  EXPECT_EQ(frames.lastFrameNumber, 6);
  EXPECT_EQ(frames.subFrameIndex[0], 6);
  EXPECT_EQ(frames.bLines[0], 20);
  EXPECT_EQ(frames.bLines[3 * 512 + 511], 23);
  EXPECT_EQ(frames.velocity[512 + 255], 0x7F) << "the first byte of a pair is velocity";
  EXPECT_EQ(frames.power[512 + 255], 90) << "the second is power";
  EXPECT_EQ(frames.velocity[256], 0) << "pairs fill 256 samples of a line";
  ASSERT_TRUE(Fetch(false, 0));
  EXPECT_EQ(frames.bLines[0], 10) << "an index reads that record";
}

// A colour box that starts below the first colour line keeps its lines at
// their own line numbers, where the colour table reads them.
TEST_F(AreaFrames, ColourBoxLinesKeepTheirLineNumbers) {
  g.colourOn = true;
  g.firstColourLine = 1;
  std::vector<uint8_t> r = Record(5, 10, 0, 0);
  r[32 + kLines * 512 + 512] = 0x23;
  r[32 + kLines * 512 + 513] = 77;
  Write(r);
  ASSERT_TRUE(Fetch());
  EXPECT_EQ(frames.velocity[512], 0x23);
  EXPECT_EQ(frames.power[512], 77);
  EXPECT_EQ(frames.velocity[0], 0) << "the line above the box is not taken";
}

// A colour box beyond the lines (one laid on another probe's picture) is
// no reason to drop a B picture's frames: with colour off the area reads
// its B lines; with colour on such a box is still refused.
TEST_F(AreaFrames, AColourBoxOffTheLinesCostsABPictureNoFrames) {
  g.firstColourLine = -2;
  g.lastColourLine = 128;
  Write(Record(7, 30, 0x40, 50));
  g.colourOn = false;
  ASSERT_TRUE(Fetch()) << "B alone";
  EXPECT_TRUE(frames.frameReady);
  EXPECT_EQ(frames.lastFrameNumber, 7);
  EXPECT_EQ(frames.bLines[2 * 512], 32);
  frames.frameReady = false;
  g.colourOn = true;
  EXPECT_FALSE(Fetch()) << "colour on";
  EXPECT_FALSE(frames.frameReady);
}

// With colour on, a box reaching past the probe's lines on both sides
// (as the box of a 128-line probe at -2.01 .. 128.5) takes the lines it
// covers: the picture goes on with its colour on every line the front end
// sends.
TEST_F(AreaFrames, AColourBoxPastTheLinesKeepsThePicturesFramesAndItsColour) {
  g.colourOn = true;
  g.TakeColourWindow(-2.01f, kColourLines + 0.5f);
  EXPECT_EQ(g.firstColourLine, 0);
  EXPECT_EQ(g.lastColourLine, kColourLines - 1);
  Write(Record(7, 30, 0x40, 50));
  ASSERT_TRUE(Fetch()) << "colour on";
  EXPECT_TRUE(frames.frameReady);
  EXPECT_EQ(frames.bLines[2 * 512], 32);
  for (int32_t l = 0; l < kColourLines; ++l) {
    EXPECT_EQ(frames.velocity[static_cast<size_t>(l) * 512], 0x40) << "line " << l;
    EXPECT_EQ(frames.power[static_cast<size_t>(l) * 512 + 255], 50) << "line " << l;
  }
}

TEST_F(AreaFrames, RefusedRecordsLeaveTheAreaAsItWas) {
  struct Case {
    const char* why;
    int32_t header12, header13, header14;
    bool anySubFrame;
    int32_t wanted;
  };
  const Case cases[] = {
      {"a ROI record with a colour mark", 0, 1, 1, true, 0},
      {"a ROI record with a B mark", 1, 0, 1, true, 0},
      {"the wanted sub-frame is another", 0, 0, 0, false, 2},
  };
  for (const Case& c : cases) {
    Empty();
    std::vector<uint8_t> r = Record(9, 1, 0, 0, 1);
    r[12] = static_cast<uint8_t>(c.header12), r[13] = static_cast<uint8_t>(c.header13),
    r[14] = static_cast<uint8_t>(c.header14);
    Write(r);
    g.anySubFrame = c.anySubFrame;
    g.wantedSubFrame = c.wanted;
    frames.frameReady = false;
    EXPECT_FALSE(Fetch()) << c.why;
    EXPECT_FALSE(frames.frameReady) << c.why;
  }
  g.anySubFrame = false;
  g.wantedSubFrame = 1;
  EXPECT_TRUE(Fetch()) << "the wanted sub-frame id is header byte 8";
  Empty();
  EXPECT_FALSE(Fetch()) << "an empty cine";
  // A record larger than the area's copy is skipped, never cut.
  Partition(BC_RECORD_COPY_BYTES + 1);
  std::vector<uint8_t> big(BC_RECORD_COPY_BYTES + 1, 3);
  Write(big);
  frames.frameReady = false;
  EXPECT_FALSE(Fetch());
  EXPECT_FALSE(frames.frameReady);
}

TEST_F(AreaFrames, GroupsAreReadTogetherAndKeptForReview) {
  g.scanKind = 2;
  g.groupSize = 3;
  Partition(32 + kLines * 512);
  for (int32_t f = 1; f <= 5; ++f) {
    std::vector<uint8_t> r = Record(f, static_cast<uint8_t>(f), 0, 0);
    r.resize(32 + kLines * 512);
    Write(r);
  }
  ASSERT_TRUE(Fetch(true));
  EXPECT_EQ(frames.recordSize, 3 * (32 + kLines * 512));
  EXPECT_EQ(std::vector<int>(frames.subFrameIndex, frames.subFrameIndex + 4), (std::vector<int>{3, 4, 5, 0}))
      << "the last three records, each with one sub-frame";
  EXPECT_EQ(frames.bLines[0], 5) << "later sub-frames overwrite earlier lines";
  EXPECT_EQ(HFrameKeeper::ForArea(0)->Count(), 3);
  EXPECT_EQ(HFrameKeeper::ForArea(0)->Get(0)[9], 3);
  g.scanKind = 4;
  g.groupSize = 1;
  ASSERT_TRUE(Fetch(true));
  EXPECT_EQ(HFrameKeeper::ForArea(0)->Count(), 3) << "a three-direction scan keeps three";
  EXPECT_EQ(HFrameKeeper::ForArea(0)->Get(2)[9], 5);
}

TEST_F(AreaFrames, WrittenBackRecordsReadBackAsTheyWereShown) {
  struct Case {
    int32_t colourSamples, mapMode;
  };
  // One record for all cases, as the live post-processor keeps it: longer at
  // first and of other bytes; each case's must come back whole all the same.
  std::vector<uint8_t> record(BC_WORK_BYTES + 4096, 0xEE);
  for (const Case& c : {Case{256, 0}, Case{400, 2}, Case{400, 0}}) {
    SCOPED_TRACE(c.colourSamples);
    g.colourOn = true;
    g.colourSamples = c.colourSamples;
    g.colourMapMode = c.mapMode;
    HBcAreaFrames shown;
    shown.recordCopy = Record(7, 0, 0, 0);
    shown.recordSize = static_cast<int32_t>(shown.recordCopy.size());
    std::vector<uint8_t> W(BC_WORK_BYTES);
    for (size_t i = 0; i < W.size(); ++i) W[i] = static_cast<uint8_t>(i / 512 * 3 + 1);
    for (size_t i = 0; i < shown.velocity.size(); ++i) {
      shown.velocity[i] = static_cast<uint8_t>(i * 7);
      shown.power[i] = static_cast<uint8_t>(i * 5 + 1);
    }
    BuildWriteBack(shown, g, W.data(), record);
    ASSERT_EQ(record.size(), 32u + 2 * kLines * 512 + kColourLines * 512);
    EXPECT_EQ(GetLE32(record.data()), 7u);
    HBcAreaFrames back;
    back.recordCopy = record;
    back.recordSize = static_cast<int32_t>(record.size());
    SpreadBcRecord(back, g, true);
    EXPECT_TRUE(std::equal(W.begin(), W.begin() + 2 * kLines * 512, back.bLines.begin()))
        << "both B copies come back";
    const size_t width = c.colourSamples == 256 ? 256 : 512;
    const std::vector<uint8_t>& from = c.mapMode == 2 ? shown.power : shown.velocity;
    const std::vector<uint8_t>& to = c.mapMode == 2 ? back.power : back.velocity;
    for (size_t l = 0; l < kColourLines; ++l)
      EXPECT_TRUE(std::equal(from.begin() + l * 512, from.begin() + l * 512 + width, to.begin() + l * 512)) << l;
    if (width == 256) {
      EXPECT_TRUE(std::equal(shown.power.begin(), shown.power.begin() + 256, back.power.begin()));
    }
  }
}

TEST(FramePersistence, TheFirstFrameIsKeptUnblended) {
  std::vector<uint8_t> previous(4, 200), frame(4, 100);
  PersistB(frame.data(), previous.data(), 4, 64, false);
  EXPECT_EQ(frame, std::vector<uint8_t>(4, 100));
  EXPECT_EQ(previous, std::vector<uint8_t>(4, 100)) << "stored for the next frame";
  std::vector<uint8_t> next(4, 20);
  PersistB(next.data(), previous.data(), 4, 64, true);
  EXPECT_EQ(next[0], (64 * 100 + 192 * 20) >> 8);
  EXPECT_EQ(previous, next);
  PersistB(next.data(), previous.data(), 4, 256, true);
  EXPECT_EQ(next[0], (64 * 100 + 192 * 20) >> 8) << "weight 256 holds the previous frame";
}

// Every byte of a frame, in whole blocks and in the tail after them, is the
// weighted mean of its two frames, for weights from none to all.
TEST(FramePersistence, EveryByteIsTheWeightedMeanOfBothFrames) {
  for (const int32_t weight : {0, 1, 64, 129, 255, 256})
    for (const int32_t bytes : {1, 15, 16, 17, 100, 512 * 3 + 5}) {
      SCOPED_TRACE(::testing::Message() << "weight " << weight << ", " << bytes << " bytes");
      std::vector<uint8_t> previous(static_cast<size_t>(bytes)), frame(previous.size());
      for (size_t i = 0; i < frame.size(); ++i) {
        previous[i] = static_cast<uint8_t>(i * 37 + 11);
        frame[i] = static_cast<uint8_t>(255 - i * 91 % 256);
      }
      const std::vector<uint8_t> was = previous, now = frame;
      PersistB(frame.data(), previous.data(), bytes, weight, true);
      int32_t wrong = 0;
      for (size_t i = 0; i < frame.size(); ++i)
        if (frame[i] != ((weight * was[i] + (256 - weight) * now[i]) >> 8) && wrong++ < 3) ADD_FAILURE() << "byte " << i;
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(previous, frame) << "stored for the next frame";
    }
}

TEST(ZoomRectangles, FromTheAreaItselfOrFromTheZoomWindow) {
  struct Case {
    const char* why;
    HZoomInput in;
    HZoomRect want;
  };
  HZoomInput full;
  full.stored = {10, 20, 700, 400};
  HZoomInput narrow = full;  // 4:3 view
  narrow.viewWidth = 400;
  HZoomInput zoomed = narrow;
  zoomed.zoomed = true;
  zoomed.zoomAreaActive = true;
  zoomed.zoomAreaLeft = 100, zoomed.zoomAreaTop = 10, zoomed.zoomAreaHeight = 240;
  zoomed.postZoomWindow = {110, 20, 209, 139};
  HZoomInput cine = zoomed;
  cine.cine = true;
  // The split screens' B windows beside a time-line strip.
  HZoomInput whole;
  whole.viewWidth = 320;
  HZoomInput pwb = whole;
  pwb.viewWidth = 314;
  HZoomInput zoomedNarrow = whole;
  zoomedNarrow.zoomed = true;
  zoomedNarrow.stored = {200, 120, 600, 360};
  // A picture moved sideways in its narrow view (the dual-B merge): the
  // view's part of the rectangle moves against it, up to the rectangle's
  // edge and no further.
  HZoomInput shiftedLeft = whole, shiftedFar = whole, narrowShifted = narrow;
  shiftedLeft.viewShift = -19;
  shiftedFar.viewShift = 500;
  narrowShifted.viewShift = -400;
  const Case cases[] = {
      {"a full view keeps its rectangle", full, {10, 20, 700, 400}},
      {"a 4:3 view shows the middle half", narrow, {10 + 172, 20, 700 - 172, 400}},
      {"area 4 zooms: the window scaled", zoomed, {20, 20, 220, 260}},
      {"cine frames take no extra row and column", cine, {20, 20, 218, 258}},
      {"a narrower view shows the middle at its own aspect", whole, {240, 0, 560, 480}},
      {"an odd width keeps the middle", pwb, {243, 0, 557, 480}},
      {"a zoomed-in rectangle narrows about its middle", zoomedNarrow, {320, 120, 480, 360}},
      {"a shift moves the narrow view's part", shiftedLeft, {221, 0, 541, 480}},
      {"a shift stops at the rectangle's right edge", shiftedFar, {480, 0, 800, 480}},
      {"a 4:3 view's half stops at the left edge", narrowShifted, {10, 20, 700 - 344, 400}},
  };
  for (const Case& c : cases) EXPECT_EQ(ZoomRectangle(c.in), c.want) << c.why;
}

}  // namespace
