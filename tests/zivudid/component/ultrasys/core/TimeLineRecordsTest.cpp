// The back-end records of the time-line images: their start values, the
// requests some setters send to the time-line thread (seen by a window that
// stands in for it), the counted copies into their tables, and serial
// numbers outside the registries.
#include <gtest/gtest.h>

#include <vector>

#include "support/FakeClock.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"

namespace {
class TimeLineRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    clock->SetAutoAdvance(true);  // the PRF request lets the rate settle
    HBeImgParam::ResetTimeLineRecords();
    timeLine.messages.clear();
  }
  void TearDown() override { HBeImgParam::ResetTimeLineRecords(); }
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
  for (HRealDImgBePara* r : {HBeImgParam::GetPwPara(0), HBeImgParam::GetCwPara(0)}) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->BaseLine, 128);
    EXPECT_EQ(r->TraceRng, 3);
    EXPECT_DOUBLE_EQ(r->NoiseUpLimit, 20.0);
    EXPECT_FLOAT_EQ(r->Fn, 0.072f);
    EXPECT_EQ(r->ColorMap[0], 0u);
    EXPECT_EQ(r->ColorMap[255], 0xFFFFFFu);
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
      {"the PW gain", [] { HBeImgParam::SetPwIQSpecGain(0, 0.5); }, {}},
      {"a PW record that does not exist", [] { HBeImgParam::SetPwProcSound(1, false); }, {}},
  };
  for (const auto& c : cases) {
    timeLine.messages.clear();
    c.set();
    EXPECT_EQ(Sent(), c.sent) << c.what;
  }
  EXPECT_TRUE(HBeImgParam::GetCwIsPlayBackSound(0));
  EXPECT_FLOAT_EQ(HBeImgParam::GetCwPrf(0), 8000.0f);
  EXPECT_EQ(HBeImgParam::GetMDisplayDotPerLine(1), 480);
  // The PRF goes by address: the thread reads the record's own value.
  int64_t sentAtMs = -1;
  timeLine.onMessage = [&](const RecordingWindow::Message& m) {
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(m.lparam), 5000.0f);
    sentAtMs = clock->NowMs();
  };
  HBeImgParam::SetPwPrf(0, 5000.0f);
  // The setter returns only once the new rate had 10 ms to settle.
  EXPECT_GE(clock->NowMs() - sentAtMs, 10);
  ASSERT_FALSE(timeLine.messages.empty());
  EXPECT_EQ(timeLine.messages.back().lparam, reinterpret_cast<intptr_t>(&HBeImgParam::GetPwPara(0)->Prf));
  timeLine.onMessage = nullptr;
  EXPECT_EQ(timeLine.messages.back().id, 1064u);
}

TEST_F(TimeLineRecords, CountedCopiesFillOnlyTheStartOfTheirTables) {
  const float six[6] = {1, 2, 3, 4, 5, 6}, other[6] = {9, 9, 9, 9, 9, 9};
  HBeImgParam::SetPwLogCoef(0, six, 6);
  HBeImgParam::SetPwLogCoef(0, other, 2);
  const float* log = HBeImgParam::GetPwLogCoef(0);
  EXPECT_EQ(std::vector<float>(log, log + 6), (std::vector<float>{9, 9, 3, 4, 5, 6}));
  HBeImgParam::SetCwDownNoiseSNR(0, other, 40);  // no more than the array holds
  EXPECT_EQ(HBeImgParam::GetCwDownNoiseSNR(0)[2], 9.0f);
  EXPECT_EQ(HBeImgParam::GetCwDownNoiseCoef(0)[0], 0.0f) << "the neighbour is untouched";

  std::vector<uint16_t> table(256);
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint16_t>(i * 3);
  HBeImgParam::SetMDynaRangeCoef(0, table.data(), 256);
  EXPECT_EQ(HBeImgParam::GetMDynaRangeCoef(0)[255], 765);
  std::vector<uint16_t> enhance(768, 0xABCD);
  HBeImgParam::SetMImageEnhanceCoefTable(1, enhance.data(), 1536);
  EXPECT_EQ(HBeImgParam::GetMImageEnhanceCoefTable(1)[767], 0xABCD);
  HBeImgParam::SetMImageEnhanceCoefTable(0, enhance.data(), 100000);
  EXPECT_EQ(HBeImgParam::GetMImageEnhanceCoefTable(0)[767], 0xABCD) << "cut to the table";
  HBeImgParam::SetMDisplayDots(1, 20, 400);
  int32_t start = 0, end = 0;
  HBeImgParam::GetMDisplayDots(1, &start, &end);
  EXPECT_EQ(start, 20);
  EXPECT_EQ(end, 400);
}

TEST_F(TimeLineRecords, SerialNumbersOutsideTheRegistriesAreRefused) {
  for (int32_t sn : {-1, kZivudidBeRecords}) {
    EXPECT_EQ(HBeImgParam::GetPwPara(sn), nullptr);
    EXPECT_EQ(HBeImgParam::GetCwColorMap(sn), nullptr);
    HBeImgParam::SetPwBaseLine(sn, 7);
    EXPECT_EQ(HBeImgParam::GetPwBaseLine(sn), 0);
  }
  EXPECT_EQ(HBeImgParam::GetMPara(kMBeRecords), nullptr);
  HBeImgParam::SetMGain(kMBeRecords, 3.0f);
  EXPECT_EQ(HBeImgParam::GetMGain(kMBeRecords), 0.0f);
  EXPECT_EQ(HBeImgParam::GetPwBaseLine(0), 128);
}
