/*
 * Keeps a vertical centimetre scale beside the image area in step with the scale of view 0. A zoom
 * mail triggers Update, which reads the scale from the proxy and either hides the axis or redraws
 * it. The scale last drawn is remembered, so IsCurrent can tell whether another Update is due.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeImageAxis.h"

#include <algorithm>

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderImage.h"
#include "zivudid/component/imaging/views/HImageAxes.h"

namespace {
// No label on the view's top rows, where half of it would stand above.
constexpr int32_t kTopClear = 7;
constexpr int32_t kFreehand = 2;
}  // namespace

HVolumeImageAxis::HVolumeImageAxis(HObject* parent, int32_t id, const HGraphObject& area,
                                   const HVolumeRenderImgQueryProxy* proxy)
    : HChangeInterestedGraphGroup(parent, id, 0, 0), m_area(area), m_proxy(proxy),
      m_axis(new HVerticalAxis(this, -1)) {
  AddInterest(kZoomChanged, VolumeRenderMail::kRenderTransmitterId);
}

HVolumeImageAxis::~HVolumeImageAxis() {
  // Clears the pointer kept elsewhere to this object, so that it does not dangle.
  if (m_slot) *m_slot = nullptr;
  RemoveInterest(kZoomChanged, VolumeRenderMail::kRenderTransmitterId);
  delete m_axis;
}

void HVolumeImageAxis::OnMail(HMessage& record) {
  if (record.mailId == kZoomChanged) {
    Update();
    return;
  }
  HChangeInterestedGraphGroup::OnMail(record);
}

HRect HVolumeImageAxis::BoundsOf(const HRect& area) {
  return HRect(std::max(area.left - kMarginLeft, 0), area.top, area.right, area.bottom + kMarginDown);
}

bool HVolumeImageAxis::IsCurrent() const {
  const float now = m_proxy && m_proxy->GetCaptureMode() != kFreehand ? m_proxy->GetViewScale(0) : 0.0F;
  // Exact comparison works because Update stores the proxy's value unaltered.
  return now == m_pixelMm;
}

void HVolumeImageAxis::Update() {
  // Reset first, so the early return leaves 0 on record for a hidden axis.
  m_pixelMm = 0.0F;
  const HRect r(m_area.GetX(), m_area.GetY(), m_area.GetX() + m_area.GetWidth(), m_area.GetY() + m_area.GetHeight());
  const float mm = m_proxy && m_proxy->GetCaptureMode() != kFreehand ? m_proxy->GetViewScale(0) : 0.0F;
  if (!(mm > 0.0F) || r.IsEmpty()) {
    m_axis->Hide();
    return;
  }
  m_pixelMm = mm;
  m_axis->SetLine(m_leftColumn ? r.left : r.right - 1);
  m_axis->SetSide(1);
  HAxisSpec style = m_axis->GetSpec();
  style.sideFlip = false;
  style.labelExclusions = {{r.top, r.top + kTopClear}};
  m_axis->SetSpec(style);
  // Pixels per centimetre: 0.1 mm a pixel gives 100, so an area 400 pixels high spans 4 cm when
  // the tick spacing is chosen.
  const float perCm = 10.0F / mm;
  const HTickSpacing spacing = SelectScaleStep(static_cast<float>(r.Height()) / perCm, DefaultDemarcationTable());
  HEquidistanceScale scale;
  scale.Set(r.top, r.bottom - 1, 0.0F, 0.0F, perCm, spacing.interval, spacing.period);
  m_axis->SetScale(scale);
  m_axis->SetAxisRect(BoundsOf(r));
  m_axis->DrawScale();
  if (!m_axis->IsShownFlag()) m_axis->Show();
}
