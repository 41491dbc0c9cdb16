#pragma once
// Where the read thread gets its packages when no PCI board delivers them:
// the USB probe manager, the bitstream frame service, or simulation files
// named in the configuration. Every call writes one complete package (a
// 32-byte header, then the payload) into the caller's buffer and says how
// long it is; frames get counters from the clock, two per millisecond.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "pal/HPALBase.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HImgDataSource {
 public:
  static constexpr int32_t kReadBytes = 512 * 1024;
  static constexpr int32_t kHalf = 128 * 1024;

  HImgDataSource();
  ~HImgDataSource();
  void Reset();
  bool ReadFrame(uint8_t* buffer, int32_t capacity, int32_t* length);
  // A time-line package from the bitstream frame service (bitstream links
  // only; the wait is bounded and no lock is held during it).
  bool Poll(uint8_t* buffer, int32_t capacity, int32_t* length);
  // Whether the probe's link is one whose packages Poll waits for.
  static bool PollsOnThisLink();
  // The value the synthetic counter starts from (for this source, and for
  // every source made afterwards).
  void SetCounterOrigin(uint32_t origin);
  static void SetDefaultCounterOrigin(uint32_t origin);
  // The next counter value (halves exchanged, as packages carry it).
  uint32_t NextCounter();
  // Stamps the lines of a time-line block (counter at byte 2 of each line,
  // lines stride bytes apart). The probe made them one after another since
  // the block before, so each takes the clock reading of its place in that
  // stretch and the lines keep the clock's pace beside the B frames.
  void StampLines(uint8_t* payload, int32_t lines, int64_t stride);
  // Moves the stamps of a Zivudid block's records (counter at byte 2 of each
  // 16-byte record) onto this counter. The probe's side stamps them on the
  // front end's clock, which runs from its first reading in the process,
  // while this counter starts again with every start of imaging: the block
  // first after the start fixes the distance between the two (its newest
  // record taken as made now), and every record keeps its place on the front
  // end's clock from there, so that review pairs the spectrum with the B
  // frames of its moment.
  void StampSamples(uint8_t* payload, int32_t records);
  // An ECG package (mode 64, 48 frames, 200 payload words) of the probe's
  // ECG block (48 samples of 16 bytes at source, which may be the payload),
  // numbered in its own sequence; the samples are stamped evenly over the
  // time since the block before, on the frames' clock, which the frames'
  // own counter does not follow. False for a short block or buffer.
  bool MakeEcgPackage(uint8_t* buffer, int32_t capacity, const uint8_t* source, int32_t received, int32_t* length);
  // What ends a USB probe read's wait early (nothing read then); null: the
  // wait runs to a frame or its time-out.
  void SetReadWake(HOperationSystem::HWaitable* wake) { m_readWake = wake; }

 private:
  bool ReadVolumeSimFrame(uint8_t* buffer, int32_t capacity, int32_t* length);
  bool ReadVolumeLinkedFrame(uint8_t* buffer, int32_t capacity, int32_t* length);
  bool ReadBcFrame(uint8_t* buffer, int32_t capacity, int32_t* length);
  // Reads a frame or block from the linked probe: the result code, the bytes
  // delivered in *bytes.
  int32_t ReadLinked(uint8_t* buffer, int32_t capacity, int32_t* bytes, bool* bitstream);
  bool MakeBHeader(uint8_t* buffer, int32_t capacity, int32_t* length);
  bool MakeCHeader(uint8_t* buffer, int32_t capacity, int32_t* length);
  // An M package (mode 4) or a colour M flow package (mode 8) of the lines.
  bool MakeMHeader(uint8_t* buffer, int32_t capacity, int32_t received, int32_t* length, uint8_t mode = 4);
  bool MakeTimeLinePackage(uint8_t* buffer, int32_t capacity, int32_t received, int32_t* length);
  bool ReadColourMSimFrame(uint8_t* buffer, int32_t capacity, int32_t* length);
  void CompoundFrame(uint8_t* payload, int32_t bytes);
  // Counts (two per millisecond) since the start.
  int64_t ElapsedCounts() const;
  // The counter for a reading: past the last one by at least step.
  uint32_t CounterAt(int64_t counts, uint32_t step);
  void DumpWirelessFrame();

  std::mutex m_lock;
  uint32_t m_lastCounter = 0;
  uint32_t m_origin = 0;
  uint32_t m_timeLineNumber = 0;
  // The probe's ECG packages are numbered apart from the time-line ones:
  // each kind's processor sees its own sequence.
  uint32_t m_ecgNumber = 0;
  int64_t m_lastEcgCounts = -1;
  uint32_t m_2dNumber = 0;
  bool m_colourPending = false;
  bool m_cmToggle = false;
  int64_t m_startMs = 0;
  // When the last time-line block was stamped (counts; -1: none since the start).
  int64_t m_lastLineCounts = -1;
  // What the front end's clock lags this counter by; known once a Zivudid
  // block came since the start.
  uint32_t m_sampleShift = 0;
  bool m_sampleShiftKnown = false;
  // Untouched zero pages until written (2 MB): a history is read as zero
  // before its first frames, as a zero-filled one was.
  HZeroedBytes m_read;
  std::atomic<HOperationSystem::HWaitable*> m_readWake{nullptr};
  HZeroedBytes m_histories[3];
  int32_t m_slotCounter[3] = {};
  int32_t m_discard = 0;
  int32_t m_colourReads = 0;
};
