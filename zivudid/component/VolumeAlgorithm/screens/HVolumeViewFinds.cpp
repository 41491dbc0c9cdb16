/*
 * Turns the trackball's steps on one view into geometry mails for the rendered image. Activate
 * borrows a finding and gives it the factors of the derived find; each factor names that find as
 * owner along with a mail, so a step arrives in OnMail, which scales or reorders the counts and
 * sends them on. HRefPlaneViewFind pairs a section's lasting plane find with a VOI find that comes
 * and goes, and raises events so that others can follow.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeViewFinds.h"

#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeVoiFinder.h"

#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/marks/HMarkControls.h"


namespace {
constexpr float kViewFindDegreesPerCount = 0.1F;

// Without a speeds key the three speeds stay at -1.0; with one, ReadFindingSpeeds is given the
// factor to fill in.
HFindingFactor ViewFindFactor(HObject* owner, int32_t mail, const char* name, int32_t style, const char* speeds) {
  HFindingFactor factor{0, mail, name, style, owner, {-1.0, -1.0, -1.0}};
  if (speeds) ReadFindingSpeeds(factor, speeds);
  return factor;
}
constexpr const char* kViewFindDragSpeeds = "MA_ViewFindingDrag_Param";
constexpr const char* kViewFindSizeSpeeds = "MA_ViewFindingSize_Param";
}  // namespace

// ---------------------------------------------------------- one view

void HVolumeSingleViewFind::Activate(HVolumeFinding* finding) {
  // The finding already held keeps its target and factors and is only activated again. Another one
  // goes the long way, after the old one has been given back.
  if (finding && finding == m_finding) {
    m_finding->Activate(m_view);
    return;
  }
  Deactivate();
  if (!finding) return;
  m_finding = finding;
  if (RetagsFinding()) m_finding->SetTarget(m_view);
  const std::vector<HFindingFactor> factors = Factors();
  m_finding->SetFindingFactors(factors.data(), static_cast<int32_t>(factors.size()));
  m_finding->Activate(m_view);
}

// The finding is borrowed, so it is deactivated and forgotten but not deleted. A second call does
// nothing, which lets the destructor call this whatever the state.
void HVolumeSingleViewFind::Deactivate() {
  if (!m_finding) return;
  m_finding->Deactivate();
  m_finding = nullptr;
}

intptr_t HVolumeSingleViewFind::SendGeometry(int32_t mail, int32_t a, int32_t b, int32_t c) {
  // The counts live on this stack frame, so the receiver has to read them before SendMail returns.
  // View 2 goes out as 0x200 in the parameter.
  const int32_t counts[3] = {a, b, c};
  return SendMail(VolumeRenderMail::kRenderTransmitterId, mail, static_cast<uint16_t>(m_view << 8),
                  reinterpret_cast<intptr_t>(counts));
}

// ------------------------------------------------------------ the 3D view

std::vector<HFindingFactor> H3DViewFind::Factors() { return {ViewFindFactor(this, VolumeFindMail::kRotateStep, "3drotate", HVoiViewFinder::kRotating, nullptr)}; }

void H3DViewFind::OnMail(HMessage& record) {
  if (record.mailId != VolumeFindMail::kRotateStep) {
    HObject::OnMail(record);
    return;
  }
  // Up and down comes first and across second: 20 counts across and 15 up or down give {1.5, 2.0,
  // 0} degrees.
  const float turn[3] = {static_cast<float>(StepY(record.data)) * kViewFindDegreesPerCount,
                         static_cast<float>(StepX(record.data)) * kViewFindDegreesPerCount, 0.0F};
  HObject* sender = FindObjectById(VolumeFindMail::kRotationSenderId);
  if (!sender) sender = this;
  record.result = sender->SendMail(VolumeRenderMail::kRenderTransmitterId, VolumeGeometryMail::kRotate, 0, reinterpret_cast<intptr_t>(turn));
}

// --------------------------------------------------------------- the VOI

std::vector<HFindingFactor> HVoiViewFind::Factors() {
  return {ViewFindFactor(this, VolumeFindMail::kDragStep, "SampleFramePosi", HVoiViewFinder::kMoving, kViewFindDragSpeeds),
          ViewFindFactor(this, VolumeFindMail::kSizeStep, "SampleFrameSize", HVoiViewFinder::kSizing, kViewFindSizeSpeeds),
          ViewFindFactor(this, VolumeFindMail::kCurveStep, "SampleFrameCurve", HVoiViewFinder::kBending, kViewFindDragSpeeds)};
}

void HVoiViewFind::OnMail(HMessage& record) {
  // Each factor's step maps to one geometry mail with the same two counts; mails of other kinds go
  // to the base class.
  int32_t mail = 0;
  switch (record.mailId) {
    case VolumeFindMail::kDragStep: mail = VolumeGeometryMail::kDrag; break;
    case VolumeFindMail::kSizeStep: mail = VolumeGeometryMail::kSize; break;
    case VolumeFindMail::kCurveStep: mail = VolumeGeometryMail::kCurve; break;
    default: HObject::OnMail(record); return;
  }
  record.result = SendGeometry(mail, StepX(record.data), StepY(record.data), 0);
}

// ------------------------------------------------------- a section's plane

std::vector<HFindingFactor> HVolumeSectionViewFind::Factors() {
  return {ViewFindFactor(this, VolumeFindMail::kDragStep, "3dplane", HVoiViewFinder::kMoving, kViewFindDragSpeeds)};
}

void HVolumeSectionViewFind::OnMail(HMessage& record) {
  if (record.mailId == VolumeFindMail::kDragStep) {
    // Across only: up and down would fight the move across on a trackball.
    record.result = SendGeometry(VolumeFindMail::kMovePlane, 0, 0, StepX(record.data));
    return;
  }
  if (record.mailId != VolumeFindMail::kPlaneStep) {
    HObject::OnMail(record);
    return;
  }
  const auto data = static_cast<int32_t>(record.data);
  int32_t step = 0;
  // The low byte of the parameter is the operation. With data 5, kStepUpBy moves by 5 and
  // kStepDownBy by -5, while kStepUp and kStepDown ignore the data. An unknown operation answers 0
  // and sends nothing.
  switch (record.param & 0xFF) {
    case VolumeParaOp::kStepUp: step = 1; break;
    case VolumeParaOp::kStepDown: step = -1; break;
    case VolumeParaOp::kStepUpBy: step = data; break;
    case VolumeParaOp::kStepDownBy: step = -data; break;
    default: record.result = 0; return;
  }
  record.result = SendGeometry(VolumeFindMail::kMovePlane, 0, 0, step);
}

// --------------------------------------------------------- a section view

HRefPlaneViewFind::HRefPlaneViewFind(HObject* parent, int32_t view)
    : HObject(parent, -1), m_view(view), m_plane(std::make_unique<HVolumeSectionViewFind>(this, view)) {}

HRefPlaneViewFind::~HRefPlaneViewFind() {
  // Both finds go before Destroyed is raised, so a listener that still asks for the VOI find gets
  // null. VoiFindDropped is not raised on this way out.
  m_voi.reset();
  m_plane.reset();
  Destroyed.Raise();
}

void HRefPlaneViewFind::MakeVoiFind() {
  if (m_voi) return;
  m_voi = std::make_unique<HVoiViewFind>(this, m_view);
  // Raised once m_voi is set, because listeners fetch the new find through VoiFind. A repeated
  // call returns earlier and raises nothing.
  VoiFindCreated.Raise();
}

void HRefPlaneViewFind::DropVoiFind() {
  if (!m_voi) return;
  // Gone before the event, so that listeners see no VOI find and take their drawing down.
  m_voi.reset();
  VoiFindDropped.Raise();
}
