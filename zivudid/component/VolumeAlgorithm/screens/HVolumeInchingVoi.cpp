/*
 * Turns trackball steps into size changes of the VOI while the 3D view stands alone on the render
 * screen. The switch mail sets m_enabled and, where CanInch allows, calls Activate, which gives
 * the finder this object as receiver of kStepMail. A step then comes back through OnMail to
 * InchingStep, which asks the render transmitter for the view direction and sends it the change of
 * size. Layout and selection mails rerun the CanInch test, so m_enabled holds the user's wish and
 * IsActive whether the trackball is held now.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

namespace {
constexpr int32_t kRenderSelectChanged = VolumeRenderMail::kRenderSelectChanged,
                  kLayoutSelectChanged = VolumeLayoutControls::kLayoutSelect.publishMail;
}  // namespace

void HInchingVoiViewFind::OnMail(HMessage& record) {
  if (record.mailId != kSwitchMail) {
    HObject::OnMail(record);
    return;
  }
  if (record.data != 0) {
    // Set even when CanInch refuses, so that a later layout or selection change can still activate
    // the finder.
    m_enabled = true;
    if (CanInch() && !IsActive()) Activate();
  } else {
    Deactivate();
    m_enabled = false;
  }
}

void HInchingVoiViewFind::InchingStep(int32_t dx, int32_t dy) {
  (void)dy;
  // Only the step across sizes: in the first section across for view
  // directions 0 and 1 and up and down for 2 and 3, in the second across
  // for 4 and 5. An unknown direction sizes nothing.
  const auto direction = static_cast<int32_t>(SendMail(VolumeRenderMail::kRenderTransmitterId,
                                                       VolumeControls::kViewDirection.paraMail, VolumeParaOp::kQuery, 0));
  // The section goes in the mail's upper parameter byte and the change in delta. For direction 2
  // and dx 3, view is 1, delta is {0, -3, 0} and the parameter is 0x100. delta lives on this
  // stack, so its address holds good for the length of the call.
  int32_t view = 0;
  int32_t delta[3] = {0, 0, 0};
  if (direction >= 0 && direction <= 5) {
    view = direction < 4 ? 1 : 2;
    delta[direction == 2 || direction == 3 ? 1 : 0] = -dx;
  }
  SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeGeometryMail::kSize, static_cast<uint16_t>(view << 8),
           reinterpret_cast<intptr_t>(delta));
}

HSingle3DVoiViewFind::HSingle3DVoiViewFind(HObject* parent, int32_t id)
    : HInchingVoiViewFind(parent, id), m_finder(std::make_unique<HViewFinding<void, void>>(this, -1, -1)) {
  SubscribeMail(kRenderSelectChanged, VolumeRenderMail::kRenderTransmitterId);
  SubscribeMail(kLayoutSelectChanged, VolumeRenderMail::kRenderTransmitterId);
}

HSingle3DVoiViewFind::~HSingle3DVoiViewFind() {
  UnsubscribeMail(kRenderSelectChanged, VolumeRenderMail::kRenderTransmitterId);
  UnsubscribeMail(kLayoutSelectChanged, VolumeRenderMail::kRenderTransmitterId);
  m_finder.reset();
}

void HSingle3DVoiViewFind::Activate() {
  HFindingFactor factor{-1, kStepMail, "3dVolumeParalletShift", 2, this, {}};
  ReadFindingSpeeds(factor, "MA_ViewFindingSize_Param");
  m_finder->SetFindingFactors(&factor, 1);
  m_finder->Activate(0);
}

void HSingle3DVoiViewFind::Deactivate() { m_finder->Deactivate(); }

bool HSingle3DVoiViewFind::IsActive() const { return m_finder->IsActive(); }

// Asks afresh each time through a short-lived sender, as no proxy is kept here. Without a proxy
// the answer is false and the trackball stays free.
bool HSingle3DVoiViewFind::CanInch() {
  HObject asker(nullptr, HObject::AutoId{});
  const auto* proxy = reinterpret_cast<const IVolumeRenderQuery*>(asker.SendMail(
      VolumeRenderMail::kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
  return proxy && proxy->GetLayoutSelect() == 0 && proxy->GetRenderSelect() == 0;
}

void HSingle3DVoiViewFind::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kStepMail: InchingStep(StepX(record.data), StepY(record.data)); return;
    case kRenderSelectChanged:
    case kLayoutSelectChanged:
      // With the tool off, a change of layout must not take the trackball.
      if (!m_enabled) {
        Deactivate();
        return;
      }
      // Compared with IsActive first, so a change that leaves the answer the same does not start
      // or stop the finder again.
      if (CanInch() && !IsActive())
        Activate();
      else if (!CanInch() && IsActive())
        Deactivate();
      return;
    default: HInchingVoiViewFind::OnMail(record);
  }
}
