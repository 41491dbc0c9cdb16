// The back-end records of the time-line images: their start values, the
// requests some setters send to the time-line thread (seen by a window that
// stands in for it), the counted copies into their tables, and serial
// numbers outside the registries.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/FakeClock.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
// Gives each test freshly made records, a clock that moves by itself and a window that collects
// what the setters send. The reset itself sends messages, so the list is emptied after it and a
// test sees just its own. TearDown runs while the clock and the window still exist, so its reset
// can use both.
class TimeLineRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    clock->SetAutoAdvance(true);  // the PRF request lets the rate settle
    HBeImgParam::ResetTimeLineRecords();
    timeLine.messages.clear();
  }
  void TearDown() override { HBeImgParam::ResetTimeLineRecords(); }
  // Reduces the messages to id and first parameter for comparing whole lists; tests that care
  // about the second parameter read timeLine.messages directly.
  std::vector<std::pair<uint32_t, intptr_t>> Sent() const {
    std::vector<std::pair<uint32_t, intptr_t>> out;
    for (const auto& m : timeLine.messages) out.emplace_back(m.id, m.wparam);
    return out;
  }
  using Sends = std::vector<std::pair<uint32_t, intptr_t>>;

  ScopedFakeClock clock;
  RecordingWindow timeLine{IMG_WINDOW_TIMELINE};
};
}  // namespace

TEST_F(TimeLineRecords, TheZivudidRecordsStartWithTheirOwnValues) {
  // Made again while a window stands in for the time-line thread: the sound
  // is switched off for PW, then CW.
  HBeImgParam::ResetTimeLineRecords();
  EXPECT_EQ(Sent(), (Sends{{1058, 4}, {1058, 5}}));
  // PW and CW share these start values; the two spectrum gains checked after the loop are where
  // they differ.
  for (HRealDImgBePara* r : {HBeImgParam::GetPwPara(0), HBeImgParam::GetCwPara(0)}) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BaseLine, 128);
    EXPECT_EQ(r->TraceRng, 3);
    EXPECT_DOUBLE_EQ(r->NoiseUpLimit, 20.0);
    EXPECT_FLOAT_EQ(r->Fn, 0.072f);
    EXPECT_EQ(r->ColorMap[0], 0u);
    EXPECT_EQ(r->ColorMap[255], 0xFFFFFFu);
    // The start map is a grey ramp: the index is repeated in the three colour bytes.
    EXPECT_EQ(r->ColorMap[0x12], 0x121212u);
    EXPECT_FALSE(r->ProcSound);
    EXPECT_FLOAT_EQ(r->SmoothEdgeCoef[2], 0.9f);
  }
  EXPECT_DOUBLE_EQ(HBeImgParam::GetPwIQSpecGain(0), 0.3);
  EXPECT_DOUBLE_EQ(HBeImgParam::GetCwIQSpecGain(0), 0.0000112);
}

TEST_F(TimeLineRecords, SoundAndRateSettersTellTheTimeLineThread) {
  const struct {
    const char* what;
    // The lambdas capture nothing, which lets them convert to plain function pointers; values a
    // case needs are written into its call.
    void (*set)();
    Sends sent;
  } cases[] = {
      {"PW sound processing on", [] { HBeImgParam::SetPwProcSound(0, true); }, {}},
      {"PW sound processing off", [] { HBeImgParam::SetPwProcSound(0, false); }, {{1058, 4}}},
      {"CW playback off", [] { HBeImgParam::SetCwIsPlayBackSound(0, false); }, {{1058, 5}}},
      {"CW playback on", [] { HBeImgParam::SetCwIsPlayBackSound(0, true); }, {}},
      {"PW PRF", [] { HBeImgParam::SetPwPrf(0, 4000.0f); }, {{1064, 4}}},
      {"CW PRF", [] { HBeImgParam::SetCwPrf(0, 8000.0f); }, {{1064, 5}}},
      {"dots of M record 1", [] { HBeImgParam::SetMDisplayDotPerLine(1, 480); }, {{1077, 3}}},
      {"dots of colour M record 1", [] { HBeImgParam::SetCmDisplayDotPerLine(1, 300); }, {{1077, 10}}},
      {"dots of the anatomical M strip", [] { HBeImgParam::SetAmDisplayDotPerLine(0, 480); }, {{1077, 9}}},
      {"dots of its colour", [] { HBeImgParam::SetAcmDisplayDotPerLine(0, 480); }, {{1077, 9}}},
      {"the PW gain", [] { HBeImgParam::SetPwIQSpecGain(0, 0.5); }, {}},
      {"a PW record that does not exist", [] { HBeImgParam::SetPwProcSound(1, false); }, {}},
  };
  for (const auto& c : cases) {
    // Emptied per case, so a case that expects no message is not judged by the one before.
    timeLine.messages.clear();
    c.set();
    EXPECT_EQ(Sent(), c.sent) << c.what;
  }
  // A message does not prove that the value was stored, so the values left by the cases are read
  // back.
  EXPECT_TRUE(HBeImgParam::GetCwIsPlayBackSound(0));
  EXPECT_FLOAT_EQ(HBeImgParam::GetCwPrf(0), 8000.0f);
  EXPECT_EQ(HBeImgParam::GetMDisplayDotPerLine(1), 480);
  // The PRF goes by address: the thread reads the record's own value.
  int64_t sentAtMs = -1;
  // Runs while the setter is sending, so it sees the value as the receiver would and notes the
  // time. The setter waits after the send, which is why its return comes at least 10 ms later on
  // the fake clock.
  timeLine.onMessage = [&](const RecordingWindow::Message& m) {
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(m.lparam), 5000.0f);
    sentAtMs = clock->NowMs();
  };
  HBeImgParam::SetPwPrf(0, 5000.0f);
  // The setter returns only once the new rate had 10 ms to settle.
  EXPECT_GE(clock->NowMs() - sentAtMs, 10);
  ASSERT_FALSE(timeLine.messages.empty());
  // The address must be that of the record's own field: a pointer to a local copy would be dead
  // once the setter returned. The table's last case left the list empty, so this message comes
  // from the call above.
  EXPECT_EQ(timeLine.messages.back().lparam, reinterpret_cast<intptr_t>(&HBeImgParam::GetPwPara(0)->Prf));
  // The handler refers to locals of this test, while TearDown's reset sends messages again; it has
  // to be detached before they go out of scope.
  timeLine.onMessage = nullptr;
  EXPECT_EQ(timeLine.messages.back().id, 1064u);
}

TEST_F(TimeLineRecords, CountedCopiesFillOnlyTheStartOfTheirTables) {
  const float six[6] = {1, 2, 3, 4, 5, 6}, other[6] = {9, 9, 9, 9, 9, 9};
  HBeImgParam::SetPwLogCoef(0, six, 6);
  // The count is in floats: the first two entries become 9, and 3 to 6 stay from the copy before.
  HBeImgParam::SetPwLogCoef(0, other, 2);
  const float* log = HBeImgParam::GetPwLogCoef(0);
  EXPECT_EQ(std::vector<float>(log, log + 6), (std::vector<float>{9, 9, 3, 4, 5, 6}));
  HBeImgParam::SetCwDownNoiseSNR(0, other, 40);  // no more than the array holds
  EXPECT_EQ(HBeImgParam::GetCwDownNoiseSNR(0)[2], 9.0f);
  EXPECT_EQ(HBeImgParam::GetCwDownNoiseCoef(0)[0], 0.0f) << "the neighbour is untouched";

  std::vector<uint16_t> table(256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 3);
  // The count here is in entries: 256 fills the table up to entry 255, which holds 255 * 3 = 765.
  HBeImgParam::SetMDynaRangeCoef(0, table.data(), 256);
  EXPECT_EQ(HBeImgParam::GetMDynaRangeCoef(0)[255], 765);
  std::vector<uint16_t> enhance(768, 0xABCD);
  // This setter counts in bytes, unlike the one above: 1536 bytes are 768 entries of two bytes.
  HBeImgParam::SetMImageEnhanceCoefTable(1, enhance.data(), 1536);
  EXPECT_EQ(HBeImgParam::GetMImageEnhanceCoefTable(1)[767], 0xABCD);
  // Far beyond both the table and the source vector, so the copy has to stop at the table's 768
  // entries.
  HBeImgParam::SetMImageEnhanceCoefTable(0, enhance.data(), 100000);
  EXPECT_EQ(HBeImgParam::GetMImageEnhanceCoefTable(0)[767], 0xABCD) << "cut to the table";
  HBeImgParam::SetMDisplayDots(1, 20, 400);
  int32_t start = 0, end = 0;
  HBeImgParam::GetMDisplayDots(1, &start, &end);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(end, 400);
}

TEST_F(TimeLineRecords, SerialNumbersOutsideTheRegistriesAreRefused) {
  // The numbers just below and just above the valid range. Getters answer with null or 0, and
  // setters drop the value.
  for (int32_t sn : {-1, kZivudidBeRecords}) {
    EXPECT_EQ(HBeImgParam::GetPwPara(sn), nullptr);
    EXPECT_EQ(HBeImgParam::GetCwColorMap(sn), nullptr);
    HBeImgParam::SetPwBaseLine(sn, 7);
    EXPECT_EQ(HBeImgParam::GetPwBaseLine(sn), 0);
  }
  EXPECT_EQ(HBeImgParam::GetMPara(kMBeRecords), nullptr);
  HBeImgParam::SetMGain(kMBeRecords, 3.0f);
  EXPECT_EQ(HBeImgParam::GetMGain(kMBeRecords), 0.0f);
  // Record 0 still has its start value, so the refused writes of 7 did not land there instead.
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), 128);
}

TEST_F(TimeLineRecords, TheStripsTellTheirDotsPerLineUnderTheirOwnNumbers) {
  HBeImgParam::SetCmDisplayDotPerLine(1, 300);
  HBeImgParam::SetAcmDisplayDotPerLine(0, 200);
  ASSERT_EQ(timeLine.messages.size(), 2u);
  // The second parameter carries the serial number of the record that changed: 1 for colour M, 0
  // for the anatomical strip's colour.
  EXPECT_EQ(timeLine.messages[0].lparam, 1);
  EXPECT_EQ(timeLine.messages[1].lparam, 0);
  EXPECT_EQ(HBeImgParam::GetCmDisplayDotPerLine(1), 300);
  EXPECT_EQ(HBeImgParam::GetAcmDisplayDotPerLine(0), 200);
}

TEST_F(TimeLineRecords, TheAnatomicalMRecordStartsWithItsOwnValuesAndNothingTold) {
  // These calls move the record away from its start values, so that the checks after the reset
  // show it restored them. The dots setter would normally send 1077 as well.
  HBeImgParam::SetAmDisplayDotPerLine(0, 123);
  HBeImgParam::SetAmInterval(0, 3);
  HBeImgParam::SetAmScanLines(0, 9, 99);
  const std::array<HAMSamplePoint, HRealAMImgBePara::kDots> moved = [] {
    std::array<HAMSamplePoint, HRealAMImgBePara::kDots> t{};
    t.fill(HAMSamplePoint{4, 5});
    return t;
  }();
  HBeImgParam::SetAmSampleDotCoord(0, moved.data());
  timeLine.messages.clear();
  HBeImgParam::ResetTimeLineRecords();
  // Only the two sound requests: the strip's dots are set before the
  // records count as made.
  EXPECT_EQ(Sent(), (Sends{{1058, 4}, {1058, 5}}));
  EXPECT_EQ(HBeImgParam::GetAmDisplayDotPerLine(0), 600);
  EXPECT_FLOAT_EQ(HBeImgParam::GetAmBFrameRate(0), 50.0f);
  EXPECT_EQ(HBeImgParam::GetAmInterval(0), 8);
  EXPECT_EQ(HBeImgParam::GetAmBCineNum(0), 0);
  // Start values that are wrong for both, so the getter must write them; the same goes for the
  // points filled with 7 below.
  uint16_t first = 1, last = 0;
  HBeImgParam::GetAmScanLines(0, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 255);
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> line{};
  line.fill(HAMSamplePoint{7, 7});
  HBeImgParam::GetAmSampleDotCoord(0, line.data());
  for (const HAMSamplePoint& p : line) {
    ASSERT_EQ(p.line, 0.0f);
    ASSERT_EQ(p.sample, 0.0f);
  }
  EXPECT_EQ(HBeImgParam::GetAmColorMap(0)[0x40], 0x404040u);
  EXPECT_TRUE(HBeImgParam::GetAcmColorOn(0));
  // The anatomical M strip and its colour have one record each, so number 1 is already outside.
  EXPECT_EQ(HBeImgParam::GetAmPara(1), nullptr);
  EXPECT_EQ(HBeImgParam::GetAcmPara(1), nullptr);
  // A table read and written back stays as it was.
  HBeImgParam::SetAmSampleDotCoord(0, moved.data());
  HBeImgParam::GetAmSampleDotCoord(0, line.data());
  HBeImgParam::SetAmSampleDotCoord(0, line.data());
  EXPECT_EQ(HBeImgParam::GetAmPara(0)->SampleDotCoord[599].sample, 5.0f);
}

TEST_F(TimeLineRecords, ColourStretchesAreScaledToTheMStripAndKeptAsTheyAreForAnatomicalM) {
  HBaseImgParam::ResetForTests();
  const int32_t sn = HBaseImgParam::AddMParam();
  ASSERT_EQ(sn, 0);
  // Both strips get the same stretch, given in rows of a 480-row picture; how it comes back is
  // what differs.
  HBeImgParam::SetCmDisplayDots(0, 120, 360);
  HBeImgParam::SetAcmDisplayDots(0, 120, 360);
  for (const auto& [height, start, end] : {std::array<int32_t, 3>{240, 60, 180}, std::array<int32_t, 3>{480, 120, 360},
                                           std::array<int32_t, 3>{100, 25, 75}}) {
    // The height is bottom minus top. Colour M scales on reading, by height / 480: at 100 rows,
    // 120 becomes 25 and 360 becomes 75. The stored stretch is not changed, so the next height
    // starts from 120 and 360 again.
    HBaseImgParam::SetMRect(0, 10, 30, 600, 30 + height);
    int32_t a = -1, b = -1;
    HBeImgParam::GetCmDisplayDots(0, &a, &b);
    EXPECT_EQ(a, start) << height;
    EXPECT_EQ(b, end) << height;
    HBeImgParam::GetAcmDisplayDots(0, &a, &b);
    EXPECT_EQ(a, 120) << height;
    EXPECT_EQ(b, 360) << height;
  }
  // The size of the two-dimensional colour map is the same whichever record is asked for.
  for (int32_t any : {0, 1, 7}) {
    EXPECT_EQ(HBeImgParam::GetCmColorMap2DSize(any), 65536);
    EXPECT_EQ(HBeImgParam::GetAcmColorMap2DSize(any), 65536);
  }
  // The colour M values kept for the colour algorithms.
  HBeImgParam::SetCmColorImgType(1, 4);
  // Negative on purpose: the level is kept with its sign.
  HBeImgParam::SetCmFSLevel(1, -3);
  HBeImgParam::SetCmTdimMixer(1, 10, 20, 30);
  uint8_t priority[16] = {};
  // Marks the last of the 16 entries, so a copy that stops short is noticed.
  priority[15] = 1;
  HBeImgParam::SetCmPriority(1, priority);
  EXPECT_EQ(HBeImgParam::GetCmColorImgType(1), 4);
  EXPECT_EQ(HBeImgParam::GetCmFSLevel(1), -3);
  uint8_t k = 0, th1 = 0, th2 = 0;
  HBeImgParam::GetCmTdimMixer(1, &k, &th1, &th2);
  EXPECT_EQ((std::array<int32_t, 3>{k, th1, th2}), (std::array<int32_t, 3>{10, 20, 30}));
  EXPECT_EQ(HBeImgParam::GetCmPriority(1)[15], 1);
  EXPECT_EQ(HBeImgParam::GetCmColorImgType(0), 0) << "the neighbour is untouched";
  // The fixture resets the time-line records alone; the display records made here have to be reset
  // by the test.
  HBaseImgParam::ResetForTests();
}

// The sample line comes with its depth in rows of the 480-row picture and
// is kept in dots of the sampled picture's lines; only a move of 0.0001 or
// more is written and marks the strip changed.
TEST_F(TimeLineRecords, TheSampleLineIsKeptInTheSampledPicturesDotsAndWrittenOnlyWhenItMoves) {
  HBaseImgParam::ResetForTests();
  ASSERT_EQ(HBaseImgParam::AddAmParam(), 0);
  HBeImgParam* block = HBeImgParam::GetInstance();
  HBeImgRecord* b = block->GetRecord(1);
  ASSERT_NE(b, nullptr);
  // The picture block is shared with other tests, so its line length is saved here and put back at
  // the end.
  const uint16_t savedDots = b->bSamplesPerLine;
  b->bSamplesPerLine = 240;
  // Makes picture record 1, whose lines were just set to 240 dots, the one the strip samples.
  HBeImgParam::SetAmBCineNum(0, 1);
  std::array<HAMSamplePoint, 480> points{};
  for (size_t i = 0; i < points.size(); ++i) points[i] = {10.0f + 0.25f * static_cast<float>(i), static_cast<float>(i)};
  struct Step {
    const char* what;
    float nudge;  // added to the sample of point 300
    bool written;
  };
  // The order matters, as each line is compared with the one last written. The tolerance applies
  // after scaling to 240 dots: a nudge of 0.0004 rows becomes 0.0002 dots and is written, while
  // 0.00008 becomes 0.00004 and is not.
  const Step steps[] = {
      {"a new line", 0.0f, true},
      {"the same line again", 0.0f, false},
      {"moved less than the tolerance", 0.00008f, false},
      {"moved by the tolerance", 0.0004f, true},
  };
  for (const Step& s : steps) {
    // Cleared before each step, because the setter raises the mark but a step without a move
    // leaves it alone.
    HBaseImgParam::SetAmChanged(0, false);
    std::array<HAMSamplePoint, 480> given = points;
    given[300].sample += s.nudge;
    EXPECT_EQ(HBeImgParam::SetAmSampleLine(given.data(), static_cast<int32_t>(given.size())), s.written) << s.what;
    EXPECT_EQ(HBaseImgParam::GetAmChanged(0), s.written) << s.what;
  }
  std::array<HAMSamplePoint, HRealAMImgBePara::kDots> held{};
  // The table is read between LockAm and UnlockAm, so that it cannot change halfway through the
  // copy.
  HBeImgParam::LockAm(0);
  HBeImgParam::GetAmSampleDotCoord(0, held.data());
  HBeImgParam::UnlockAm(0);
  // Half the rows: the picture's lines have 240 dots.
  EXPECT_FLOAT_EQ(held[100].line, 35.0f);
  // Point 100 came with sample 100, and 100 * 240 / 480 is 50. Its line, 10 + 0.25 * 100 = 35, is
  // kept unscaled.
  EXPECT_FLOAT_EQ(held[100].sample, 50.0f);
  EXPECT_FLOAT_EQ(held[479].sample, 239.5f);
  EXPECT_EQ(held[480].line, 0.0f) << "past the points the table is zero";
  EXPECT_EQ(held[599].sample, 0.0f);
  b->bSamplesPerLine = savedDots;
  HBaseImgParam::ResetForTests();
}
