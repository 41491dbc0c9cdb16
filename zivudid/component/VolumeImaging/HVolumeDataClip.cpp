/*
 * Keeps the region and the freehand sweep values of a volume as parameters, and turns a burst of
 * changes to them into one render update. Each parameter's Apply passes its value to the render
 * interface, while HVolumeDataClip, their parent, opens an update on the first change notice and
 * extends it on later ones. When an idle call finds a long enough pause, the monitor's event
 * requests a render and closes the update. BeginUpdate and EndUpdate must stay paired, even if the
 * object is destroyed in between. Two helpers convert rectangles between pixels and shares of a
 * reference rectangle.
 */
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"

#include <cmath>

#include "src/kernel/HLoopMails.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

namespace {

// A NaN edge fails its comparison, so a rectangle holding one is unequal even to itself.
bool Near(const HVolumeRectF& a, const HVolumeRectF& b) {
  constexpr double kEps = 1e-9;
  return std::fabs(a.left - b.left) < kEps && std::fabs(a.top - b.top) < kEps &&
         std::fabs(a.right - b.right) < kEps && std::fabs(a.bottom - b.bottom) < kEps;
}

// The sweep values by field: object id, parameter mail, publish mail and
// range.
struct SwingIds {
  int32_t object, paraMail, publishMail;
  HVolumeIntRange range;
};
using namespace VolumePreviewMail;
// The constructor picks a row by the numeric value of Field, so the row order and the enum must
// change together.
constexpr SwingIds kSwings[3] = {{kSwingTypeId, kSwingType, kSwingTypeChanged, VolumeSwingControls::kType},
                                 {kSwingAngleId, kSwingAngle, kSwingAngleChanged, VolumeSwingControls::kAngle},
                                 {kSwingRangeId, kSwingRange, kSwingRangeChanged, VolumeSwingControls::kRange}};

}  // namespace

bool HVolumeRoi::operator==(const HVolumeRoi& o) const { return Near(scan, o.scan) && Near(box, o.box); }

HRoi::HRoi(HObject* parent, IVolumeRenderInterface& volume)
    : HVolumeBeParameter<HVolumeRoi>(parent, kObjectId, 24885, 2189, HVolumeRoi{}), m_volume(volume) {}

void HRoi::Apply() { m_volume.SetRoi(Value()); }

HVolumeFreehandSwing::HVolumeFreehandSwing(HObject* parent, IVolumeRenderInterface& volume, Field field)
    : HVolumeIntParameter(parent, kSwings[static_cast<int32_t>(field)].object,
                          kSwings[static_cast<int32_t>(field)].paraMail, kSwings[static_cast<int32_t>(field)].publishMail,
                          kSwings[static_cast<int32_t>(field)].range, false),
      m_volume(volume), m_field(field) {}

void HVolumeFreehandSwing::Apply() {
  {
    // The inner braces release the block's lock before SetHandSweep is called below.
    HVolumeEngineBlock& block = m_volume.EngineBlock();
    std::lock_guard<std::mutex> guard(block.lock);
    if (m_field == Field::Type) block.sweepType = Value();
    else if (m_field == Field::Angle) block.sweepAngle = static_cast<float>(Value());
    else block.sweepRange = static_cast<float>(Value());
    // Set under the same lock as the value, so a reader holding the lock sees both or neither.
    block.changed = true;
  }
  // The engine places a hand's frames by the sweep: a new value has it
  // gather them again.
  using S = HCurrentVolumeData::SweepField;
  m_volume.CurrentData().SetHandSweep(m_field == Field::Type ? S::Type : m_field == Field::Angle ? S::Angle : S::Range,
                                      Value());
}

HVolumeDataClip::HVolumeDataClip(HObject* parent, int32_t id, IVolumeRenderInterface& volume,
                                 HOperationSystem::HMonotonicClock& clock)
    : HObject(parent, id), m_volume(volume), m_monitor(clock, kQuietMs) {
  using F = HVolumeFreehandSwing::Field;
  m_type = std::make_unique<HVolumeFreehandSwing>(this, volume, F::Type);
  m_angle = std::make_unique<HVolumeFreehandSwing>(this, volume, F::Angle);
  m_range = std::make_unique<HVolumeFreehandSwing>(this, volume, F::Range);
  m_roi = std::make_unique<HRoi>(this, volume);
  m_monitor.StoppedEvent().Subscribe(this, &HVolumeDataClip::OnClipStopped);
  SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
}

HVolumeDataClip::~HVolumeDataClip() {
  // As the capture does: a clip under way gives the render interface back.
  if (m_monitor.IsRunning()) {
    m_monitor.Stop();
    // Stop only clears the running flag and raises no event, so OnClipStopped will not run and the
    // update has to be closed here.
    m_volume.EndUpdate();
  }
  UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  m_monitor.StoppedEvent().Unsubscribe(this, &HVolumeDataClip::OnClipStopped);
  m_type.reset();
  m_angle.reset();
  m_range.reset();
  m_roi.reset();
}

void HVolumeDataClip::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_LONG_IDLE) OnIdle();
}

void HVolumeDataClip::RestoreDefaults() {
  m_type->RestoreDefault();
  m_angle->RestoreDefault();
  m_range->RestoreDefault();
  m_roi->RestoreDefault();
}

void HVolumeDataClip::OnChildNotify(HChildMessage& record) {
  // Only the first change of a burst opens an update; later ones just move the pause on, so one
  // EndUpdate is enough. With no active volume nothing is opened, but the notice still goes on to
  // the base class.
  if (record.mailId == kVolumeParaPeers.changed && m_volume.IsVolumeActive()) {
    if (m_monitor.IsRunning()) {
      m_monitor.Touch();
    } else {
      m_volume.BeginUpdate();
      m_monitor.Start();
    }
  }
  HObject::OnChildNotify(record);
}

void HVolumeDataClip::OnClipStopped() {
  // The render is requested while the update is still open. The monitor has already stopped by
  // now, so the next change opens a new update.
  m_volume.RequestRender();
  m_volume.EndUpdate();
}

HVolumeRectF HVolumeDataClip::ToNormalisedRect(const HVolumePixelRect& r, const HVolumePixelRect& ref) {
  const auto w = static_cast<float>(ref.right - ref.left), h = static_cast<float>(ref.bottom - ref.top);
  // An empty reference would divide by zero, so it yields a default rectangle.
  if (w == 0.0F || h == 0.0F) return {};
  // With a reference from 100 to 300, a left edge at 150 becomes 50 / 200 = 0.25. Nothing is
  // clamped: edges outside the reference give shares below 0 or above 1.
  return {static_cast<float>(r.left - ref.left) / w, static_cast<float>(r.top - ref.top) / h,
          static_cast<float>(r.right - ref.left) / w, static_cast<float>(r.bottom - ref.top) / h};
}

HVolumePixelRect HVolumeDataClip::ToPixelRect(const HVolumeRectF& r, const HVolumePixelRect& ref) {
  const int32_t w = ref.right - ref.left, h = ref.bottom - ref.top;
  // Each edge is rounded on its own from the reference's origin, not from a rounded width, so
  // equal shares land on the same pixel: 0.25 of 100 to 300 gives 100 + 50 = 150.
  return {ref.left + RoundVolumeShare(static_cast<double>(r.left) * w), ref.top + RoundVolumeShare(static_cast<double>(r.top) * h),
          ref.left + RoundVolumeShare(static_cast<double>(r.right) * w),
          ref.top + RoundVolumeShare(static_cast<double>(r.bottom) * h)};
}
