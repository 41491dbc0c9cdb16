#pragma once
// Which part of the acquired data goes into the rendering: the ROI on the
// acquisition image and the freehand sweep's type, angle and range, each a
// volume parameter written into the facade. A run of changes (a knob
// turned, a box dragged) is one bracketed engine operation: the first
// change opens it, the next ones keep it open, and 300 ms without a change
// renders once and closes it.
#include <cstdint>
#include <memory>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRoi.h"

class IVolumeRenderInterface;

// The freehand sweep's type (0 linear, 1 fan), angle (degrees) and range
// (mm), wherever they are offered.
namespace VolumeSwingControls {
inline constexpr HVolumeIntRange kType{1, 0, 1, 1, true};
inline constexpr HVolumeIntRange kAngle{60, 10, 80, 2, false};
inline constexpr HVolumeIntRange kRange{80, 10, 200, 10, false};
}  // namespace VolumeSwingControls

class HRoi : public HVolumeBeParameter<HVolumeRoi> {
 public:
  static constexpr int32_t kObjectId = 3477;
  HRoi(HObject* parent, IVolumeRenderInterface& volume);
  void Apply() override;

 private:
  IVolumeRenderInterface& m_volume;
};

// The freehand sweep values written into the facade's engine block.
class HVolumeFreehandSwing : public HVolumeIntParameter {
 public:
  enum class Field { Type, Angle, Range };
  HVolumeFreehandSwing(HObject* parent, IVolumeRenderInterface& volume, Field field);
  void Apply() override;

 private:
  IVolumeRenderInterface& m_volume;
  Field m_field;
};

class HVolumeDataClip : public HObject {
 public:
  static constexpr int32_t kQuietMs = 300;
  HVolumeDataClip(HObject* parent, int32_t id, IVolumeRenderInterface& volume,
                  HOperationSystem::HMonotonicClock& clock);
  ~HVolumeDataClip() override;
  const char* GetClassName() const override { return "HVolumeDataClip"; }
  void OnChildNotify(HChildMessage& record) override;
  void OnMail(HMessage& record) override;
  void RestoreDefaults();
  bool IsClipping() const { return m_monitor.IsRunning(); }
  void OnIdle() { m_monitor.OnIdle(); }

  HVolumeFreehandSwing& SwingType() { return *m_type; }
  HVolumeFreehandSwing& SwingAngle() { return *m_angle; }
  HVolumeFreehandSwing& SwingRange() { return *m_range; }
  HRoi& Roi() { return *m_roi; }

  // The ROI box between pixels and fractions of a reference rectangle.
  static HVolumeRectF ToNormalisedRect(const HVolumePixelRect& r, const HVolumePixelRect& ref);
  static HVolumePixelRect ToPixelRect(const HVolumeRectF& r, const HVolumePixelRect& ref);

 private:
  void OnClipStopped();

  IVolumeRenderInterface& m_volume;
  std::unique_ptr<HVolumeFreehandSwing> m_type, m_angle, m_range;
  std::unique_ptr<HRoi> m_roi;
  HOperationStopMonitor m_monitor;
};
