#pragma once
// The receivers of an ISO session as the image builder streams it, whole
// 2048-byte blocks in ascending order. The base turns the bytes written into
// steps of the burn's progress sink; the optical writer gathers the blocks
// into packets and writes each with WRITE(10) from the session's first block.
#include <cstdint>
#include <vector>

class BurnProgressNotice {
 public:
  virtual ~BurnProgressNotice() = default;
  // false asks the job to stop.
  virtual bool Step(int32_t percent) = 0;
};

class HISOWriter {
 public:
  HISOWriter(BurnProgressNotice* progress, int32_t totalSteps) : m_progress(progress), m_totalSteps(totalSteps) {}
  virtual ~HISOWriter() = default;
  virtual bool Write(const uint8_t* data, int32_t count) = 0;
  void SetTotalSectors(uint32_t n);
  uint32_t TotalSectors() const { return m_totalSectors; }

 protected:
  bool ReportProgress(int32_t bytes);

  uint32_t m_totalSectors = 0;
  float m_pendingKilobytes = 0.0f;
  BurnProgressNotice* m_progress;
  int32_t m_totalSteps;
  float m_kilobytesPerStep = 0.0f;
  int32_t m_stepsDone = 0;
};

// The process-wide packet length in blocks (the optical start-up sets 32).
void SetIsoBlocksPerPacket(int32_t blocks);
int32_t GetIsoBlocksPerPacket();

class HOpticalISOWriter : public HISOWriter {
 public:
  HOpticalISOWriter(char drive, uint32_t startBlock, int32_t blockLength, BurnProgressNotice* progress,
                    int32_t totalSteps);
  bool Write(const uint8_t* data, int32_t count) override;
  uint32_t NextBlock() const { return m_nextBlock; }

 private:
  bool Flush();

  char m_drive;
  uint32_t m_startBlock;
  int32_t m_sector_len;
  uint32_t m_nextBlock;
  std::vector<uint8_t> m_packet;
  int32_t m_buffered = 0;
};
