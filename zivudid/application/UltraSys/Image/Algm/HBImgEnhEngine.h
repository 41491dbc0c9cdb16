#pragma once
// The in-process enhancement engine: three enhancers with a worker thread
// each, the two lookup tables they share and one result buffer. A frame
// handed to EnhanceAsync goes to an idle worker, and the caller receives at
// once the latest frame any worker finished (so the picture lags by the
// work in flight, and is all 0 until the first one ends).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "pal/HEvent.h"
#include "pal/HLock.h"
#include "pal/HTask.h"
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"

class HBImgEnhEngine {
 public:
  static constexpr int32_t kWorkers = 3;
  static constexpr int32_t kDefaultRows = 256;
  static constexpr int32_t kDefaultRowLength = 512;

  HBImgEnhEngine();
  ~HBImgEnhEngine();
  HBImgEnhEngine(const HBImgEnhEngine&) = delete;
  HBImgEnhEngine& operator=(const HBImgEnhEngine&) = delete;

  // The process's engine, made on first use for 256 rows of 512 bytes.
  static HBImgEnhEngine& GetInstance();

  // Sizes the engine and its enhancers; the record must outlive the engine's
  // use of it. Waits for the workers in flight first.
  bool PreProcess(const HBImgEnhPara* para, int32_t rows, int32_t rowLength);
  bool EnhanceAsync(const uint8_t* frame, uint8_t* destination);
  bool EnhanceSync(const uint8_t* frame, uint8_t* destination);
  bool CalGrayMap(double gain);
  bool CalAddGradMap(double gain);

  // Blocks until no worker is busy (tests; PreProcess).
  void WaitIdle();
  int32_t BusyWorkers() const;
  // The lock over the shared result (recursive). While a test holds it, a
  // worker that finished waits to hand its result over and stays busy.
  HOperationSystem::HLock& ResultLock() { return m_mutex; }
  int32_t Rows() const { return m_rows; }
  int32_t RowLength() const { return m_rowLength; }
  HBImgEnhPara& Para() { return m_para; }

 private:
  class HBImgEnhWorker;
  HBImgEnhPara m_para;
  int32_t m_rows = 0;
  int32_t m_rowLength = 0;
  std::vector<uint8_t> m_grayMap, m_addGradMap, m_result;
  std::array<std::unique_ptr<HBImgEnhAlgm>, kWorkers> m_enhancers;
  std::array<std::unique_ptr<HBImgEnhWorker>, kWorkers> m_workers;
  HOperationSystem::HLock m_mutex;
};
