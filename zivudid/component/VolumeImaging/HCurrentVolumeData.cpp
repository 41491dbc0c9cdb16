/*
 * Keeps one volume description and its change flags under a recursive lock. Setters raise a flag;
 * SendTo copies description and flags together, clears the flags and passes the copy on. The scan
 * geometry functions at the end only fill in the description they are given: they take no lock and
 * raise no flag, so the caller sees to both.
 */
#include "zivudid/component/VolumeImaging/HCurrentVolumeData.h"

#include <algorithm>
#include <iterator>

#include "zivudid/component/VolumeImaging/HActiveVolume.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderGeometry.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"

HVolumeDescription HCurrentVolumeData::CopyData() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_description;
}

bool HCurrentVolumeData::IsRenderable() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  return m_description.frameStatus.IsRenderable();
}

void HCurrentVolumeData::SetFrameStatus(const HVolumeFrameStatus& status) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_description.frameStatus = status;
  m_frameStatusChanged = 1;
}

void HCurrentVolumeData::ResetFrameStatus() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  // A default status has count 0 and limit 0 and so is not renderable: a repeated reset ends here
  // without raising the flag again.
  if (!m_description.frameStatus.IsRenderable()) return;
  m_description.frameStatus = HVolumeFrameStatus{};
  m_frameStatusChanged = 1;
}

void HCurrentVolumeData::ClearFrameStatus() {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  m_description.frameStatus = HVolumeFrameStatus{};
  // Pending changes are dropped too: a clip set just before stays in the description, but the next
  // snapshot does not flag it.
  m_dataChanged = m_frameStatusChanged = m_third = m_fourth = 0;
}

bool HCurrentVolumeData::SetClip(const int32_t (&clip)[4]) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  if (std::equal(std::begin(clip), std::end(clip), std::begin(m_description.clip))) return false;
  std::copy(std::begin(clip), std::end(clip), std::begin(m_description.clip));
  m_dataChanged = 1;
  return true;
}

bool HCurrentVolumeData::SetHandSweep(SweepField field, int32_t value) {
  std::lock_guard<std::recursive_mutex> guard(m_lock);
  HVolumeDescription& d = m_description;
  const auto v = static_cast<float>(value);
  switch (field) {
    case SweepField::Type:
      // False covers both a type refused outside mode 2 and one already stored.
      if (d.captureMode != 2 || d.setting2 == value) return false;
      d.setting2 = value;
      break;
    case SweepField::Angle:
      if (d.sweepAngle == v) return false;
      d.sweepAngle = v;
      break;
    case SweepField::Range:
      if (d.sweepRange == v) return false;
      d.sweepRange = v;
      break;
  }
  m_dataChanged = 1;
  return true;
}

void HCurrentVolumeData::SendTo(IActiveVolume& volume, HVolumeRenderArguments* arguments) {
  HVolumeBlock block;
  {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Returning before the flags are cleared keeps them for the first snapshot sent once the
    // volume runs.
    if (!volume.IsRunning()) return;
    block.description = m_description;
    block.frameStatusChanged = m_frameStatusChanged;
    block.dataChanged = m_dataChanged;
    block.fourth = m_fourth;
    m_dataChanged = m_frameStatusChanged = m_third = m_fourth = 0;
  }
  volume.UpdateVolume(block, arguments);
}

void HVolumeScanGeometry::WriteTo(HVolumeDescription& d) const {
  d.setting1 = probeType;
  d.setting5 = probeType == 0 ? 1 : 0;
  d.factor1 = scale * radiusSamples;
  WriteSampleSpacingTo(d);
  WriteLineSpacingTo(d);
  d.setting8 = motorCentreHundredths;
  d.setting9 = motorRadiusMm;
}

void HVolumeScanGeometry::WriteSampleSpacingTo(HVolumeDescription& d) const {
  d.factor2 = IVolumeRenderInterface::ScaleValue(scale, kPictureRows, lineSamples);
}

void HVolumeScanGeometry::WriteLineSpacingTo(HVolumeDescription& d) const {
  // A fan's radians become degrees with the float one step below the one
  // nearest to pi.
  constexpr float kPi = 3.1415925F;
  // Only the linear case uses scale: spacing 0.5 at scale 0.2 gives 0.1, while a fan's 0.01
  // radians give about 0.573 degrees.
  if (probeType == 0)
    d.angle = lineSpacing * scale;
  else if (probeType == 1 || probeType == 2)
    d.angle = lineSpacing * 180.0F / kPi;
  else
    d.angle = 0.0F;
}
