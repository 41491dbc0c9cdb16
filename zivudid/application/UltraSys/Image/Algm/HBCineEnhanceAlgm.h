#pragma once
// Enhancement of B frames already in a cine: the real-time device queues the
// cine index of each newly stored frame, and the processing path drains the
// queue frame by frame (read, enhance, mark enhanced, write back in place).
// Without a processor the frames stay as stored.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "zivudid/application/UltraSys/Image/Algm/HBEnhanceProcessor.h"

class HBCineEnhanceAlgm {
 public:
  // The header byte that says a frame was enhanced.
  static constexpr int32_t kEnhancedFlagAt = 16;

  static HBCineEnhanceAlgm& GetInstance();
  virtual ~HBCineEnhanceAlgm() = default;

  void SetProcessor(std::unique_ptr<HBEnhanceProcessor> processor);
  void AddFrame(int32_t cineIndex);
  void Clear();
  // layout 0: a single B image in the display cine (a 32-byte header before
  // the lines); layout 1: volume slices (a line angle each after the header).
  // drain: every frame queued when the call began, else the oldest one.
  void Process(bool drain, int32_t layout);
  void Reset();
  int32_t Pending();

 private:
  std::unique_ptr<HBEnhanceProcessor> m_processor;
  std::deque<int32_t> m_queue;
  std::mutex m_lock;
};
