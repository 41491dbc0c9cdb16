#pragma once
// Helpers of the saver: copying frames a cine partition still holds, or the
// frames a screen image shows, into a retrospective part; and counting the
// heart cycles of a prospective cine asked for a number of them.
#include <atomic>
#include <cstdint>

class HBackFile;
class HRealCinePartition;
class HScreenImg;

struct HFrameRange {
  int32_t first = 0;
  int32_t last = 0;
};

class HReadLastCine {
 public:
  virtual ~HReadLastCine() = default;
  // Copies the frames of range the partition still holds, newest first and
  // each put in front, so the part holds them oldest first; a missing older
  // frame ends the copy. Then the volume records of volumes, when given.
  // The frames the part holds, or 0 when a copy could not be kept.
  int32_t Read(HRealCinePartition* partition, HBackFile* back, const HFrameRange& range, const HFrameRange* volumes);
  void ReadVolumes(HRealCinePartition* partition, HBackFile* back, const HFrameRange* volumes);
};

class HReadScreenImg {
 public:
  virtual ~HReadScreenImg() = default;
  // Copies what the screen image shows into the part: by the frame numbers
  // it keeps (time-line kinds), else its own frame copies (2-D). A listed
  // frame that cannot be read is left out. False for a null partition.
  bool Read(HRealCinePartition* partition, HBackFile* back, HScreenImg* screen, bool byNumber);
};

// Runs on the read thread: AddCycles for every heart cycle marked in the
// incoming ECG. Progress goes to the application; the first cycle past the
// target ends the cine.
class HEcgLoopCounter {
 public:
  explicit HEcgLoopCounter(int32_t target) : m_target(target) {}
  virtual ~HEcgLoopCounter() = default;
  void AddCycles(int32_t n);
  int32_t Cycles() const { return m_counted.load(); }

 private:
  std::atomic<int32_t> m_counted{0};
  std::atomic<int32_t> m_target;
};
