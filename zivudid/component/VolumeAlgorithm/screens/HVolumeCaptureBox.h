#pragma once
// The capture box on the live B image: the sample frame that marks which
// lines and samples the volume probe will sweep. The adjuster (object 3503)
// keeps the frame as fractions of the scan's line and sample bounds and
// turns trackball steps into moves and resizes; the depth follower hands
// the frame's depth range to the B focus once the frame has rested for
// 500 ms, and only while the B image is frozen. Application thread only.
#include <array>
#include <cstdint>
#include <functional>

#include "pal/HMonotonicClock.h"
#include "src/kernel/HObject.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRoi.h"
#include "zivudid/component/imaging/dispmode/HComponentAssembly.h"
#include "zivudid/component/imaging/dispmode/HCoordiConvert.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/marks/HViewFinding.h"

namespace VolumeCaptureBoxMail {
// Trackball steps: low 16 bits lateral, high 16 bits axial (signed).
constexpr int32_t kMoveFrame = 24833, kSizeFrame = 24834, kBendCurve = 24872;
// The VOI's curve: with parameter 79 its three floats; its change; back to
// the first curve.
constexpr int32_t kCurveMail = VolumeRenderMail::kCaptureBoxCurveMail;
constexpr int32_t kCurveChanged = VolumeRenderMail::kCaptureBoxCurveChanged;
constexpr int32_t kResetCurve = VolumeRenderMail::kCaptureBoxResetCurve;
// With parameter 79 the frame as a capture window record.
constexpr int32_t kRoiMail = VolumeRenderMail::kCaptureBoxRoiMail;
constexpr uint16_t kWindowParam = 79;
constexpr int32_t kRoiChanged = 2189;
// The B focus takes the depth range {top, bottom} to focus on.
constexpr int32_t kFocusRangeMail = B_FOCUS_MAIL_REGION;
constexpr int32_t kFocusObjectId = B_FOCUS_PARAMETER_ID;
}  // namespace VolumeCaptureBoxMail

struct HVolumeScanGeometry;

// The scan of the B image the box lies on; false when there is none.
bool BScanGeometry(HScanGeometry& g);
// A B scan as the volume engine places a hand's frames by: its sample
// scale, the spacing of its lines (samples along a linear array, radians
// across a fan) and, for a fan, the apex's distance from the first sample
// in samples. False (out untouched) when the scan has fewer than two lines
// or no sample spacing.
bool ToVolumeScanGeometry(const HScanGeometry& g, HVolumeScanGeometry& out);

// The frame in scan lines and samples, all four inclusive.
struct HCaptureWindow {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const HCaptureWindow&) const = default;
};

// Lines and samples of the B image: begin inclusive, end exclusive.
struct HCaptureBounds {
  int32_t lineBegin = 0, sampleBegin = 0, lineEnd = 0, sampleEnd = 0;
};

// What a line and a sample measure on the image: the lateral scale of a
// line, the spacing of samples and the depth of the first one.
struct HCaptureScale {
  float lateral = 1.0F, spacing = 1.0F, startDepth = 0.0F;
};

class HRoiAdjuster : public HObject {
 public:
  static constexpr int32_t kObjectId = VolumeRenderMail::kCaptureBoxId;
  static constexpr int32_t kMinLines = 20, kMinSamples = 60;
  explicit HRoiAdjuster(HObject* parent, int32_t id = kObjectId);
  const char* GetClassName() const override { return "HRoiAdjuster"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // The steps, as the trackball gives them; false when nothing moved.
  bool MoveFrame(int32_t dx, int32_t dy);
  bool SizeFrame(int32_t dx, int32_t dy);
  // The VOI's curved edge: a step moves its control point by the step over
  // the VOI's size on the image (laterally the other way on a mirrored
  // image), kept within the view direction's range. The B image's scan
  // and the preview's view direction, or those given.
  bool BendCurve(int32_t dx, int32_t dy);
  bool BendCurveOn(const HScanGeometry& geometry, int32_t direction, int32_t dx, int32_t dy);
  // The control point's range for a view direction: x from, x to, y from, y to.
  static std::array<float, 4> ControlRange(int32_t direction);
  const H3DCoordinate<float>& Curve() const { return m_curve->Value(); }
  void ResetCurve();
  HCaptureWindow Window() const;

  // A new line or sample range refits the frame to it (when both ranges
  // and the frame are not empty).
  void SetScale(const HCaptureScale& scale) { m_scale = scale; }
  const HCaptureScale& Scale() const { return m_scale; }
  void SetLineRange(int32_t first, int32_t last);
  void SetSampleRange(int32_t first, int32_t last);
  void SetRanges(int32_t firstLine, int32_t lastLine, int32_t firstSample, int32_t lastSample);
  const HCaptureBounds& Bounds() const { return m_bounds; }

  const HVolumeRoi& GetRoiValue() const { return m_roi; }
  // Publishes the change when it differs.
  void SetRoiValue(const HVolumeRoi& value);
  // Called after every change of the frame.
  void SetChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }

 private:
  void RefitIfUsable();
  void RefitToBounds();
  // The frame as fractions again.
  void StoreWindow(const HCaptureWindow& w);

  HCaptureBounds m_bounds;
  HCaptureScale m_scale;
  HVolumeRoi m_roi;
  IVoiCurver* m_curve;
  std::function<void()> m_listener;
};

// Hands the frame's depth range to the B focus once the frame has rested:
// every change within 500 ms of the last one moves the moment on, so a
// burst sends once.
class HCaptureDepthFollower {
 public:
  static constexpr int32_t kSettleMs = 500;
  // frozen: whether the B image is frozen now.
  HCaptureDepthFollower(const HRoiAdjuster& adjuster, HOperationSystem::HMonotonicClock& clock,
                        std::function<bool()> frozen);
  ~HCaptureDepthFollower();
  void OnFrameChanged();
  // The application's idle notice.
  void OnIdle() { m_monitor.OnIdle(); }
  // Leaving the box sends what is pending at once.
  void Deactivate();
  // The box gone first: what is pending is dropped.
  void Abandon();
  bool IsSettling() const { return m_monitor.IsRunning(); }
  // The range last sent {top, bottom}.
  const int32_t* LastRange() const { return m_range; }

 private:
  void PushSampleRange();
  const HRoiAdjuster& m_adjuster;
  HOperationStopMonitor m_monitor;
  std::function<bool()> m_frozen;
  HObject m_sender;
  int32_t m_range[2] = {0, 0};
};

// The trackball on the capture box while the preview lasts: the finding
// (object 3538) turns steps into moves, resizes and curve bends of the
// adjuster's frame, the trackball's key swaps moving and sizing, and the
// depth follower hands a rested frame's depths to the focus. Taking the
// trackball gives the adjuster the B scan's lines and samples first, so the
// box lies on the scan the user sees. It is the view find of the preview's
// and the ROI reset's panels: assembled, it takes the trackball.
class HVolumeScanViewFind : public HObject, public IAssemblableComponent {
 public:
  static constexpr int32_t kObjectId = VolumeRenderMail::kCaptureBoxFindId;
  // What the B area hears as the box takes the trackball and gives it up.
  static constexpr int32_t kAssembledMail = CH_VOLUME_BOX_ON, kDisassembledMail = CH_VOLUME_BOX_OFF;
  static constexpr int32_t kFindingId = VOLUME_BOX_FINDING_ID;
  // Data 0 takes the trackball, anything else gives it up.
  static constexpr int32_t kSwitchMail = VolumeRenderMail::kCaptureBoxFindMail;
  static constexpr int32_t kCurveRowMail = 2181;
  HVolumeScanViewFind(HObject* parent, HRoiAdjuster& adjuster, HOperationSystem::HMonotonicClock& clock,
                      int32_t id = kObjectId);
  ~HVolumeScanViewFind() override;
  const char* GetClassName() const override { return "HVolumeScanViewFind"; }
  void OnMail(HMessage& record) override;

  void Activate();
  void Deactivate();
  bool IsActive() const { return m_finding->IsActive(); }
  void Assemble() override;
  void Disassemble() override;
  bool IsAssembled() const override { return m_assembled; }
  int32_t GetAssembledMail() const override { return kAssembledMail; }
  int32_t GetDisassembledMail() const override { return kDisassembledMail; }
  HViewFindingBase& Finding() const { return *m_finding; }
  const HCaptureDepthFollower& Follower() const { return m_follower; }

 private:
  void FeedBounds();
  void TakeTrackball();
  void GiveUpTrackball();
  // The program may delete the preview, and its box, before the mode whose
  // panel holds this find.
  bool AdjusterGone() const { return FindObjectById(m_adjusterId) != m_adjusterObject; }
  HRoiAdjuster& m_adjuster;
  const HObject* m_adjusterObject;
  int32_t m_adjusterId;
  HViewFindingBase* m_finding;  // a child
  HCaptureDepthFollower m_follower;
  bool m_assembled = false;
};

// The preview's and the ROI reset's assembliers: each puts the box's view
// find into its panel's view-find slot, over the box the preview keeps.
template <class Derived, class Assembly, int32_t AssemblierId>
class HScanPanelAssemblier : public Assembly::IAssemblier {
 public:
  HScanPanelAssemblier(HObject* parent, HRoiAdjuster& adjuster, HOperationSystem::HMonotonicClock& clock)
      : Assembly::IAssemblier(parent, AssemblierId), m_adjuster(adjuster), m_clock(clock) {}
  void Assemble(typename Assembly::HAssembly& assembly) override {
    auto* find = new HVolumeScanViewFind(&assembly, m_adjuster, m_clock);
    if (!assembly.Add(Assembly::Slot::ViewFindSlot, find)) delete find;
  }
  // Registers the maker the owning mode makes its assemblier with.
  static void Install(HRoiAdjuster& adjuster, HOperationSystem::HMonotonicClock& clock) {
    SetAssemblierMaker(AssemblierId, [&adjuster, &clock](HObject* parent) -> HObject* {
      return new Derived(parent, adjuster, clock);
    });
  }

 private:
  HRoiAdjuster& m_adjuster;
  HOperationSystem::HMonotonicClock& m_clock;
};

class HVolumePreviewPanelAssemblier
    : public HScanPanelAssemblier<HVolumePreviewPanelAssemblier, HVolumePreviewAssembly,
                                  VolumePreviewPanel::kAssemblierId> {
 public:
  using HScanPanelAssemblier::HScanPanelAssemblier;
  const char* GetClassName() const override { return "HVolumePreviewPanelAssemblier"; }
};

class HVolumeResetRoiPanelAssemblier
    : public HScanPanelAssemblier<HVolumeResetRoiPanelAssemblier, HVolumeResetRoiAssembly,
                                  VolumeResetRoiPanel::kAssemblierId> {
 public:
  using HScanPanelAssemblier::HScanPanelAssemblier;
  const char* GetClassName() const override { return "HVolumeResetRoiPanelAssemblier"; }
};
