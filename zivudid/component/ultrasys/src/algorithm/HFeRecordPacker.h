#pragma once
// The front end's time stamp and the stamped records of raw time-line data:
// every M line and every PW sample gets an 8-byte header with the moment it
// arrived, whichever way it came (a USB probe's memory, a wireless probe's
// pieces), so that the engine can order and space them. One process clock
// stamps them all, so records of different paths compare.
#include <cstdint>
#include <mutex>

// Half milliseconds since the first call, never decreasing: a value below
// the last one (a wrapped or stepped clock) gives the last one + 20.
class HFeStampClock {
 public:
  uint32_t Now();

 private:
  std::mutex m_lock;
  bool m_started = false;
  int64_t m_originMs = 0;
  uint32_t m_last = 0;
};

// The process's front-end timestamp, its two 16-bit halves exchanged.
uint32_t FeTimestamp();

constexpr int32_t kFeLineBytes = 512;
constexpr int32_t kFeLineRecordBytes = 520;
constexpr int32_t kFeSampleCount = 256;
constexpr int32_t kFeSampleBytes = 8;
constexpr int32_t kFeSampleRecordsBytes = 4096;

// The lines one block carries: 16 from a USB or wireless probe, 4 otherwise.
int32_t FeLinesPerBlock(int32_t linkType);
// Lines of 512 bytes -> records of 520 bytes (a fresh header, the line);
// answers the bytes written, 0 (nothing written) when the source holds
// fewer bytes than the block's lines.
int32_t PackLineRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out);
int32_t PackLineRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, HFeStampClock& clock,
                        int32_t linkType);
// 256 samples of 8 bytes -> 256 records of 16 bytes; answers 4096, or 0 when
// the source holds fewer than 2,048 bytes.
int32_t PackSampleRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out);
int32_t PackSampleRecords(const uint8_t* source, uint32_t sourceBytes, uint8_t* out, HFeStampClock& clock);
