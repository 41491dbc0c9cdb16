#pragma once
// The volume being captured or shown: how it is captured, how far the
// capture has come (the frame status), the clip rectangle and the
// acquisition values the render engine resamples with; two change flags
// tell the engine what changed since the last snapshot.
//
// The acquisition values this engine reads: setting 1 the probe type (0
// linear, else a fan), angle the line spacing (degrees for a fan,
// millimetres for a linear array), factor 1 the fan's apex radius (mm),
// factor 2 the spacing of a line's samples (mm), setting 8 the motor's
// centre angle in hundredths of a degree, setting 9 the motor radius (mm).
#include <cstdint>
#include <mutex>

struct HVolumeFrameStatus {
  uint8_t flag = 0;
  int32_t index = 0;
  int32_t count = 0;
  int32_t limit = 0;
  bool IsRenderable() const { return (index >= 0 && count > 1 && limit <= 0) || index < limit; }
};

struct HVolumeDescription {
  HVolumeFrameStatus frameStatus;
  int32_t captureMode = 0;  // 0 Static 3D, 1 4D, 2 Freehand 3D
  int32_t setting1 = 0;
  int32_t setting2 = 1;
  int32_t setting3 = 0;
  int32_t qualityLevel = 0;
  int32_t setting5 = 0;
  float factor1 = 0;
  float factor2 = 0;
  float angle = 0;
  float setting6 = 0;
  float setting7 = 0;
  float factor3 = 1.0F;
  int32_t clip[4] = {};  // left, right, top, bottom
  int32_t setting8 = 0;
  float setting9 = 0;
  float sweepRange = 0;
  float sweepAngle = 0;
  int32_t blockA[30] = {};
  int32_t blockB[30] = {};
  float clipPlanes[6][4] = {};
};

// What the active volume receives: the description and the change flags.
struct HVolumeBlock {
  HVolumeDescription description;
  uint8_t frameStatusChanged = 0;
  uint8_t dataChanged = 0;
  uint8_t fourth = 0;
};

class IActiveVolume;
class HVolumeRenderArguments;

class HCurrentVolumeData {
 public:
  virtual ~HCurrentVolumeData() = default;
  HVolumeDescription CopyData();
  bool IsRenderable();
  void SetFrameStatus(const HVolumeFrameStatus& status);
  void ResetFrameStatus();
  void ClearFrameStatus();
  // Writes the description under the lock and marks the data changed.
  template <typename F>
  void Change(F&& change) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    change(m_description);
    m_dataChanged = 1;
  }
  // Stores the clip rectangle {left, right, top, bottom}; only a different
  // one marks the data changed (which has the engine gather the volume
  // again), so a refit with the same clip renders what it holds.
  bool SetClip(const int32_t (&clip)[4]);
  // The hand's sweep the engine places a freehand volume's frames by: its
  // type (the description's setting 2, taken only in Freehand 3D), angle
  // and range. As with the clip, only a different value marks the data
  // changed.
  enum class SweepField { Type, Angle, Range };
  bool SetHandSweep(SweepField field, int32_t value);
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // Posts UpdateVolume with a snapshot when the active volume runs; the
  // flags are cleared only then.
  void SendTo(IActiveVolume& volume, HVolumeRenderArguments* arguments);

 private:
  std::recursive_mutex m_lock;
  uint8_t m_dataChanged = 0;
  uint8_t m_frameStatusChanged = 0;
  uint8_t m_third = 0;
  uint8_t m_fourth = 0;
  HVolumeDescription m_description;
};
