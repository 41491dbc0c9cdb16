#pragma once
// Small stand-ins for what review talks to: an image that owns a player,
// answers its questions and keeps its notifications; a play recorder in
// place of the play table; frozen ranges given to the facade directly.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealCineDevice.h"
#include "zivudid/peripheral/file/HByteOrder.h"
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

// B channels of the engine's own cine device, filled with frames whose
// headers carry the given stamps (the mark byte: the stamp's low byte).
class EngineCine : public ::testing::Test {
 protected:
  static constexpr int32_t kFrameBytes = 64;
  void TearDown() override { HRealCineDevice::GetInstance().RemovePartition(-1, -1); }
  void Channel(uint8_t index, int32_t capacity, const std::vector<uint32_t>& stamps) {
    blocks.emplace_back(static_cast<size_t>(capacity * kFrameBytes));
    HRealCinePartitionDesc d;
    d.kind = CINE_KIND_2D;
    d.index = index;
    d.storage = CINE_STORAGE_MEMORY;
    d.totalBytes = capacity * kFrameBytes;
    d.frameSize = kFrameBytes;
    d.block = blocks.back().data();
    ASSERT_TRUE(HRealCineDevice::GetInstance().CreatePartition(d));
    HCineMemoryAccess cine(CINE_KIND_2D, index);
    for (uint32_t s : stamps) {
      std::vector<uint8_t> frame(kFrameBytes, static_cast<uint8_t>(s));
      PutLE32(frame.data(), s);
      ASSERT_TRUE(cine->WriteFrame(frame.data(), kFrameBytes, -1));
    }
  }
  std::vector<std::vector<uint8_t>> blocks;
  PlayLog log;
};
