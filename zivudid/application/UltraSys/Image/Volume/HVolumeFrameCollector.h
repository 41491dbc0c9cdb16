#pragma once
// The 4D line acquisition: each slice the volume package processor hands on
// is cut to the front end's ROI window, its lines' motor positions become
// angles, and the slice record is appended to the volume cine (kind 8). A
// volume closes each time the sweep turns (in 4D only the slices of one
// direction are kept, and a volume closes when the sweep turns back); the
// closed volume's record goes to the cine's volume list and to the
// listener. The first slice kept after each Reset is announced once to the
// 2-D thread (its message 1025), unless an outside capture takes the
// slices.
//
// A slice record: a 32-byte header (frame word at 0, the 16-bit value at
// 10, direction at 12, end at 13, the record's line count at 16 and samples
// a line at 20, both 32-bit little-endian, the rest 0), one float angle a
// line, then one row of samples a line.
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "zivudid/application/UltraSys/Image/PreProc/HPreProcessing.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HSyncObject.h"

// A line's motor angle through the front end's non-linear correction: the
// sweep's splay is looked up in the splay table, half of it taken off the
// angle, the result looked up in the position table and half the splay
// added back. Positions outside a table take its end entries.
float CalibrateVolumeAngle(const HVolumeFePara& correction, float angle);

struct HVolumeLineWindow {
  int32_t firstLine = 0;
  int32_t lastLine = 0;
  int32_t firstSample = 0;
  int32_t lastSample = 0;
};

class HVolumeFrameCollector {
 public:
  static constexpr int64_t kStoreBytes = 52428800;
  static constexpr int32_t kHeaderBytes = 32;
  // The 2-D thread's command the first slice after a Reset posts: the
  // display on, which it already is while slices come.
  static constexpr uint32_t kFirstSliceNotice = 1025;
  using Listener = std::function<void(const HImgDef::VolumeInfo& volume)>;

  HVolumeFrameCollector();
  ~HVolumeFrameCollector();
  HVolumeFrameCollector(const HVolumeFrameCollector&) = delete;
  HVolumeFrameCollector& operator=(const HVolumeFrameCollector&) = delete;

  // Makes the volume cine anew for records of the ROI; false when the ROI
  // is empty or a record would not fit the store. The sweep's slices take
  // the front end's angle correction as it stands now, and the next slice
  // kept is announced as the first.
  bool Reset(const HVolumeLineWindow& roi, bool fourD);
  // The same, for other slices of the sweep it serves: the kind stays the
  // one last asked (a still volume keeps both ways of the motor).
  bool Remake(const HVolumeLineWindow& roi);
  // The same store emptied for the sweep it serves (its window and kind);
  // false while it serves none.
  bool Restart();
  void SetListener(Listener listener);
  int32_t RecordBytes() const { return m_recordBytes; }
  static int32_t RecordBytesFor(const HVolumeLineWindow& roi);

  // One slice record from the processor: lines of recordBytes each (a
  // 4-word header, then 16-bit samples). False when it was refused.
  bool Submit(const uint8_t* header, const uint8_t* lines, int32_t bytes, int32_t recordBytes, bool direction,
              bool end);
  // The store made of kept slices (all of one size) and the volumes over
  // them (first slices counted from the first given), as a frozen 4D sweep
  // left it; nothing is captured into it until the next Reset. False, the
  // store empty, when a slice or a volume does not fit.
  bool Load(const std::vector<std::vector<uint8_t>>& slices, const std::vector<HImgDef::VolumeInfo>& volumes);
  int32_t VolumeCount();
  bool GetVolume(int32_t n, HImgDef::VolumeInfo& out);
  int64_t Refused() const { return m_refused; }

  // What the volume cine facade asks. The maximum bounds both the volumes
  // kept and the slices a pending volume reports (61 at creation).
  void SetMaxVolumes(int32_t volumes);
  // 0 while another capture than the ordinary one (value 1) is installed.
  int32_t GetMaxVolumes();
  // Slices of the volume still open; 0 while an outside capture takes them.
  int32_t GetPendingSlices();
  // The slice is still held by the volume cine.
  bool IsSliceAvailable(int32_t index);
  // Slice index into buffer (size bytes); false when it is gone or the
  // buffer is too small for a record.
  bool ReadSlice(int32_t index, void* buffer, int32_t size);
  // Null for the ordinary capture.
  void SetExternalCapture(intptr_t capture);
  // Drops the volumes whose first slice the cine has overwritten.
  void TrimVolumes();
  // Degrees a motor position count is worth.
  void SetAngleStep(float degrees) { m_angleStep = degrees; }

 private:
  bool ResetLocked(HVolumeLineWindow roi, bool fourD);
  // The store and its volumes gone (false while the store is held), and a
  // new one of records of that size made (false when it cannot be).
  bool DropStoreLocked();
  bool MakeStoreLocked(int32_t recordBytes);
  void Append(const std::vector<uint8_t>& record, bool closeBefore, int32_t value, bool closeAfter, bool keep);
  bool CloseVolume(int32_t value);
  // list: the volume cine's (held by the caller), or null.
  void TrimLocked(HVolumeInfo* list, int32_t firstHeld);

  std::mutex m_lock;
  std::vector<uint8_t> m_block;
  HVolumeLineWindow m_roi;
  bool m_fourD = true;
  bool m_ready = false;
  // The store holds a file's sweep (Load) until the next Reset.
  bool m_loaded = false;
  int32_t m_recordBytes = 0;
  float m_angleStep = 0.01F;
  HVolumeFePara m_correction;
  int32_t m_openStart = 0;
  int32_t m_next = 0;
  int32_t m_direction = -1;
  int32_t m_previous = -1;
  int64_t m_refused = 0;
  int32_t m_maxVolumes = 61;
  intptr_t m_external = 0;
  bool m_firstSlice = true;
  std::vector<HImgDef::VolumeInfo> m_closed;
  Listener m_listener;
};

// The program's collector, which the read thread's volume packages feed and
// the volume capture sets up at each start; it lasts as long as the
// process (the cine device it writes into is torn down with it).
HVolumeFrameCollector& ProgramVolumeCollector();

// The volume sink the package processor feeds: every sub-frame is one
// slice for the collector.
class HVolumeCollectorSink : public HVolumeSink {
 public:
  explicit HVolumeCollectorSink(HVolumeFrameCollector& collector) : m_collector(collector) {}
  static constexpr int32_t kSubHeaderBytes = 32;
  void Take(const uint8_t* subFrame, int32_t length, const HFrameTag& tag) override;

 private:
  HVolumeFrameCollector& m_collector;
};
