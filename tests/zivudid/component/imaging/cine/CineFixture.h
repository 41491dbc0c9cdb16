#pragma once
// Small stand-ins for what review talks to: an image that owns a player,
// answers its questions and keeps its notifications; a play recorder in
// place of the play table; frozen ranges given to the facade directly.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "src/kernel/HObject.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "support/EngineCineChannels.h"
#include "zivudid/application/UltraSys/SysCtrl/HCineInterface.h"

class FakeImage : public HObject {
 public:
  explicit FakeImage(int32_t target = 7) : HObject(nullptr, AutoId{}), m_target(target) {}
  void OnChildNotify(HChildMessage& record) override {
    switch (record.mailId) {
      case 4004: record.result = m_target; break;
      case 4044: record.result = imageFlag; break;
      case 4061: record.result = outOfAcquisition; break;
      case 4025: notices.push_back(record.param); break;
      default: break;
    }
  }
  std::vector<int32_t> notices;
  int32_t imageFlag = 0;
  int32_t outOfAcquisition = 1;

 private:
  int32_t m_target;
};

class PlayLog : public HCinePlayRecorder {
 public:
  PlayLog() { HCineInterface::GetInstance().SetPlayRecorder(this); }
  ~PlayLog() override { HCineInterface::GetInstance().Reset(); }
  void RecordPlay(HCineFamily family, const HCinePlayEntry& entry) override { plays.push_back({family, entry}); }
  std::vector<std::pair<HCineFamily, HCinePlayEntry>> plays;
};

// A frozen range of n frames whose stamps are first stamp + step * k.
inline HFrozenRange MakeRange(int32_t n, int32_t firstFrame = 100, int32_t firstStamp = 1000, int32_t step = 10) {
  HFrozenRange r;
  r.count = n;
  r.first = firstFrame;
  r.last = firstFrame + n - 1;
  for (int32_t k = 0; k < n; ++k) r.frames.push_back({firstStamp + step * k, 0});
  return r;
}

// B channels of the engine's own cine device (see EngineCineChannels).
class EngineCine : public ::testing::Test {
 protected:
  static constexpr int32_t kFrameBytes = EngineCineChannels::kFrameBytes;
  void Channel(uint8_t index, int32_t capacity, const std::vector<uint32_t>& stamps) {
    channels.Add(index, capacity, stamps);
  }
  EngineCineChannels channels;
  PlayLog log;
};

// What the independent reader (own_file_reader.py) prints of a file.
inline std::string IndependentReading(const TempRoot& root, const std::string& systemPath) {
  ProgramResult r = RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) +
                                               "/tests/zivudid/component/imaging/cine/own_file_reader.py",
                                root.Host(systemPath)});
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}
