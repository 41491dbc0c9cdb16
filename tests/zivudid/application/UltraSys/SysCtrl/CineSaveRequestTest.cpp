// What the cine facade hands the engine's save thread: the folder of the
// target path, and the frozen positions a save asks for turned into the
// engine's frame numbers; live cines with the current B image as the
// reference area.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"
#include "zivudid/component/ultrasys/RecordingWindow.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

namespace {

class CineSaveRequest : public ::testing::Test {
 protected:
  ~CineSaveRequest() override {
    HCineInterface::GetInstance().Reset();
    HBaseImgParam::ResetForTests();
  }
  static intptr_t Word(int32_t i) { return HRealImgCmd::GetInstance().Record().r[i].load(); }
  static HFrozenRange Range(int32_t first, int32_t count) {
    HFrozenRange r;
    r.count = count;
    r.first = first;
    r.last = first + count - 1;
    return r;
  }
  RecordingWindow saveThread{IMG_WINDOW_SAVE};
};

TEST_F(CineSaveRequest, PositionsBecomeEngineFramesOfTheirFrozenRange) {
  HCineInterface& cine = HCineInterface::GetInstance();
  cine.SetFrozenRange(HCineFamily::Bc, 1, Range(100, 50));
  cine.SetFrozenRange(HCineFamily::Pw, 0, Range(7000, 900));
  std::array<int32_t, HCineInterface::kSaveRangeWords> table;
  table.fill(-1);
  auto at = [&](HCineFamily family, int32_t channel) {
    return &table[static_cast<size_t>((static_cast<int32_t>(family) * 4 + channel) * 2)];
  };
  struct Case {
    HCineFamily family;
    int32_t channel, first, last, engineFirst, engineLast;
  };
  const Case cases[] = {
      {HCineFamily::Bc, 1, 3, 7, 102, 106},       // B channel 1 holds frames 100.. from position 1
      {HCineFamily::Pw, 0, 1, 900, 7000, 7899},   // the whole PW range
      {HCineFamily::Bc, 0, -1, 10, -1, 10},       // an end below 0 saves nothing: left alone
      {HCineFamily::Am, 0, 4, 6, 4, 6},           // anatomical M goes as it is
      {HCineFamily::Volume, 0, 1, 2, 0, 1},       // volumes count from 0
  };
  for (const Case& c : cases) {
    at(c.family, c.channel)[0] = c.first;
    at(c.family, c.channel)[1] = c.last;
  }
  ASSERT_TRUE(cine.RequestCineSave("D:\\Exam\\Study\\IMG0001.MFR", table.data()));
  ASSERT_EQ(saveThread.messages.size(), 0u) << "posted, not sent";
  EXPECT_STREQ(reinterpret_cast<const char*>(Word(0)), "D:\\Exam\\Study\\");
  const auto* sent = reinterpret_cast<const int32_t*>(Word(3));
  for (const Case& c : cases) {
    const auto* words = sent + (static_cast<int32_t>(c.family) * 4 + c.channel) * 2;
    EXPECT_EQ(words[0], c.engineFirst) << static_cast<int32_t>(c.family) << " " << c.channel;
    EXPECT_EQ(words[1], c.engineLast) << static_cast<int32_t>(c.family) << " " << c.channel;
  }
  EXPECT_EQ(Word(4), -1) << "no reference area for ranges";
  EXPECT_EQ(Word(1), 0) << "each B channel's frames its own";
  // B channel 0's range over channel 3's frames: the engine's frames of
  // channel 3, which the save thread is told to take; so are ECG channel
  // 0's over channel 3's records, the trace beside them.
  cine.SetFrozenRange(HCineFamily::Bc, 3, Range(500, 20));
  cine.SetFrozenRange(HCineFamily::Ecg, 0, Range(40, 10));
  cine.SetFrozenRange(HCineFamily::Ecg, 3, Range(900, 80));
  at(HCineFamily::Bc, 0)[0] = 2;
  at(HCineFamily::Bc, 0)[1] = 5;
  at(HCineFamily::Ecg, 0)[0] = 1;
  at(HCineFamily::Ecg, 0)[1] = 80;
  ASSERT_TRUE(cine.RequestCineSave("D:\\Exam\\Study\\IMG0002.MFR", table.data(), 3));
  EXPECT_EQ(Word(1), 3);
  const auto* alone = reinterpret_cast<const int32_t*>(Word(3)) + static_cast<int32_t>(HCineFamily::Bc) * 8;
  EXPECT_EQ(std::pair(alone[0], alone[1]), std::pair(501, 504));
  const auto* aloneTrace = reinterpret_cast<const int32_t*>(Word(3)) + static_cast<int32_t>(HCineFamily::Ecg) * 8;
  EXPECT_EQ(std::pair(aloneTrace[0], aloneTrace[1]), std::pair(900, 979)) << "the first picture's trace";
  EXPECT_FALSE(cine.RequestCineSave("D:\\Exam\\Study\\IMG0002.MFR", table.data(), 4)) << "no such area";
  EXPECT_FALSE(cine.RequestCineSave("IMG0001.MFR", table.data())) << "a path without a folder";
  EXPECT_FALSE(cine.RequestCineSave(("D:\\" + std::string(300, 'a') + "\\X.MFR").c_str(), table.data()));
}

TEST_F(CineSaveRequest, LiveCinesCarryTheirLengthsEcgChannelAndTheCurrentBImage) {
  HBaseImgParam::GetInstance()->SetCurBcSn(2);
  HCineInterface& cine = HCineInterface::GetInstance();
  const char* folder = "D:\\Exam\\";
  ASSERT_TRUE(cine.StartLastSaving(5000, 0, 1, folder));
  EXPECT_EQ(Word(0), reinterpret_cast<intptr_t>(folder)) << "the folder goes by address";
  EXPECT_EQ(Word(1), 5000);
  EXPECT_EQ(Word(2), 0);
  EXPECT_EQ(Word(3), 1);
  EXPECT_EQ(Word(4), 2);
  ASSERT_TRUE(cine.StartFutureSaving(0, 3, -1, folder));
  EXPECT_EQ(Word(2), 3);
  EXPECT_EQ(Word(3), -1);
  EXPECT_FALSE(cine.StartLastSaving(5000, 0, -1, ""));
  saveThread.messages.clear();
  cine.StopFutureSaving();
  ASSERT_EQ(saveThread.messages.size(), 1u) << "the end is sent: the files are there when it returns";
  EXPECT_EQ(saveThread.messages[0].id, 1046u);
  EXPECT_EQ(saveThread.messages[0].wparam, 1);
}

}  // namespace
