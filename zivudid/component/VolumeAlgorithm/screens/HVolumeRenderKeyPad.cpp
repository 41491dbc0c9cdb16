/*
 * Runs the render display's input side: two small objects turn knob steps into rotation or zoom
 * mails for the rendered volume, and the view finding decides which view's find is switched on.
 * The rendered image is reached by its transmitter id, and its state is queried when needed, so
 * the view finding keeps little beyond the selections it remembers. Change mails from the image,
 * the function selection and the freeze lead into StartVoi, EndVoi, OnFunction or Rebuild, which
 * end in Refresh; Refresh then sets all finds from the current state. The pad has to be assembled
 * before the view finding, which switches the pad's inching finder by id. The assemblier at the
 * end creates both in that order.
 */
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"

#include <utility>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderFuncSelection.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
using VolumeRenderMail::kRenderTransmitterId;
constexpr int32_t kKnobManager = 11, kKnobPriority = 2;
constexpr int32_t kZoomMail = VolumeControls::kZoom.paraMail, kZoomChanged = VolumeControls::kZoom.publishMail;
// The zoom key toggles between these two, but the knob can leave other values, so the code tests
// for "is it 100" and never for "is it 120".
constexpr int32_t kPlainZoom = 100, kKeyZoom = 120;
// Mail 16420's parameter: one item, its flag set (257) or cleared (1).
constexpr uint16_t kOneItemSet = 257, kOneItemClear = 1;
// While the rotation lasts, the M, Doppler and colour gain controls turn
// the volume about X, Y and Z: the key arbiter hands their mails here.
constexpr std::pair<int32_t, int32_t> kGainAxes[] = {{M_GAIN_MAIL, VolumeRenderMail::kRotateXMail},
                                                     {ZIVUDID_GAIN_MAIL, VolumeRenderMail::kRotateYMail},
                                                     {COLOUR_GAIN_MAIL, VolumeRenderMail::kRotateZMail}};

}  // namespace

// ----------------------------------------------------------- soft keys

HVolumeRenderSoftKeyRotation::HVolumeRenderSoftKeyRotation(HObject* parent, int32_t id)
    : HObject(parent, id), m_encoder(std::make_unique<HEncoderResApplicantForUISC>(this, kKnobManager)) {
  // The spec lives on the stack for one turn of the loop, so the pointer in the mail is good only
  // during the call.
  for (const auto& [gain, axis] : kGainAxes) {
    HKeyReuseSpec spec{gain, this, axis, this};
    SendMail(IMAGING_KEY_ARBITER_ID, KEY_ARBITER_MAIL_REUSE, 0, reinterpret_cast<intptr_t>(&spec));
  }
}

// Each reuse is withdrawn with a spec of the same four values it was registered with; a change to
// one loop has to be made in the other as well. Without this the arbiter would go on naming a
// deleted object as the target.
HVolumeRenderSoftKeyRotation::~HVolumeRenderSoftKeyRotation() {
  for (const auto& [gain, axis] : kGainAxes) {
    HKeyReuseSpec spec{gain, this, axis, this};
    SendMail(IMAGING_KEY_ARBITER_ID, KEY_ARBITER_MAIL_UNREUSE, 0, reinterpret_cast<intptr_t>(&spec));
  }
  m_encoder->Release(0xFFFF);
  m_encoder.reset();
}

// The range test takes the X, Y and Z rotation mails as consecutive ids with X lowest and Z
// highest. An id put between them would be treated as a rotation.
void HVolumeRenderSoftKeyRotation::OnMail(HMessage& record) {
  if (record.mailId < VolumeRenderMail::kRotateXMail || record.mailId > VolumeRenderMail::kRotateZMail) {
    HObject::OnMail(record);
    return;
  }
  // Stored before the knob is applied for, so that a turn arriving from then on already goes to
  // the new axis. After X and then Y, the next knob step is sent as the Y mail.
  m_axisMail = record.mailId;
  // Applied for at every press, not just the first, because the zoom key or another user may have
  // taken the knob in between.
  m_encoder->Apply(0, kKnobPriority, nullptr, nullptr);
  // The press itself is passed on with its own param and data, so a gain control handed over by
  // the arbiter rotates at once, without waiting for a knob step.
  record.result = SendMail(VolumeRenderMail::kRotationOnRenderId, record.mailId, record.param, record.data);
}

void HVolumeRenderSoftKeyRotation::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) {
    HObject::OnBroadcast(record);
    return;
  }
  // Before any soft key the turn goes as mail 0, which nothing takes. The
  // applicant brackets the turn in a change batch.
  record.result = SendMail(VolumeRenderMail::kRotationOnRenderId, m_axisMail, record.param, record.data);
}

// ---------------------------------------------------------------- zoom

HVolumeRenderZoomByMultiEncoder::HVolumeRenderZoomByMultiEncoder(HObject* parent, int32_t id)
    : HObject(parent, id), m_encoder(std::make_unique<HEncoderResApplicantForUISC>(this, kKnobManager)) {
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance()) chief->AddListener(GetObjectId(), kZoomKeyMail);
  SubscribeMail(kZoomChanged, kRenderTransmitterId);
  // The subscription reports only later changes; the zoom as it stands now has to be shown once by
  // hand.
  UpdateZoomItem();
}

HVolumeRenderZoomByMultiEncoder::~HVolumeRenderZoomByMultiEncoder() {
  UnsubscribeMail(kZoomChanged, kRenderTransmitterId);
  // The chief control is looked up again, not remembered, and may be gone by now; then there is no
  // listener entry left to remove through it.
  if (UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance())
    chief->RemoveListener(GetObjectId(), kZoomKeyMail);
  m_encoder->Release(0xFFFF);
  m_encoder.reset();
}

int32_t HVolumeRenderZoomByMultiEncoder::Zoom() {
  return static_cast<int32_t>(SendMail(kRenderTransmitterId, kZoomMail, VolumeParaOp::kQuery, 0));
}

void HVolumeRenderZoomByMultiEncoder::SetZoom(int32_t percent) {
  SendMail(kRenderTransmitterId, kZoomMail, VolumeParaOp::kSet, percent);
}

// Any other answer counts as not holding, a claim that is still waiting included.
bool HVolumeRenderZoomByMultiEncoder::HoldsKnob() const { return m_encoder->Query(0) == 2; }

// The flag is an "off" flag and so runs opposite to the zoom: at 100 it is set, at 120 or 99 it is
// cleared. The mail takes the address of the item, hence the local copy of the constant.
void HVolumeRenderZoomByMultiEncoder::UpdateZoomItem() {
  int32_t item = kZoomItem;
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, Zoom() == kPlainZoom ? kOneItemSet : kOneItemClear,
           reinterpret_cast<intptr_t>(&item));
}

void HVolumeRenderZoomByMultiEncoder::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kZoomChanged: UpdateZoomItem(); return;
    case kZoomKeyMail: {
      // A knob taken away by another user leaves the claim waiting: only
      // the holder turns the zoom off; the others take the knob (back).
      const bool plain = Zoom() == kPlainZoom;
      // Traced through: at 100 the key sets 120 and applies for the knob, even if the knob was
      // still held after being turned back to 100. At 130 with the knob held it goes to 100 and
      // releases the knob. At 130 with the knob lost the zoom stays at 130 and only the knob is
      // applied for.
      if (HoldsKnob() && !plain) {
        SetZoom(kPlainZoom);
        m_encoder->Release(0xFFFF);
        return;
      }
      if (plain) SetZoom(kKeyZoom);
      m_encoder->Apply(0, kKnobPriority, nullptr, nullptr);
      return;
    }
    default: HObject::OnMail(record);
  }
}

void HVolumeRenderZoomByMultiEncoder::OnBroadcast(HMessage& record) {
  // The step's own param and data go on in place of a query or set, so the parameter itself works
  // out the new percentage.
  if (record.mailId == INPUT_MAIL_KNOB_STEP) record.result = SendMail(kRenderTransmitterId, kZoomMail, record.param, record.data);
}

// ------------------------------------------------------------- key pad

HVolumeRenderKeyPad::~HVolumeRenderKeyPad() { Disassemble(); }

// A second call returns at once; otherwise the first three children would be replaced without
// being deleted.
void HVolumeRenderKeyPad::Assemble() {
  if (m_assembled) return;
  m_rotation = new HVolumeRenderSoftKeyRotation(this);
  m_zoom = new HVolumeRenderZoomByMultiEncoder(this);
  m_inching = new HSingle3DVoiViewFind(this);
  m_assembled = true;
}

// May run repeatedly, and the destructor relies on that: pointers are nulled after deletion and
// deleting null does nothing. The rotation and zoom objects give back their knob claims and
// registrations in their own destructors.
void HVolumeRenderKeyPad::Disassemble() {
  delete m_rotation;
  m_rotation = nullptr;
  delete m_zoom;
  m_zoom = nullptr;
  delete m_inching;
  m_inching = nullptr;
  m_assembled = false;
}

// ----------------------------------------------------------- view find

namespace {
using HFunctions = HVolumeRenderFuncSelectionCtrl;
// Told to the display-mode context in 4D: the 4D freeze function is (2162)
// or is not (2163) the one selected.
constexpr int32_t kFourDFreezeOn = 2162, kFourDFreezeOff = 2163;
constexpr int32_t kCurveItem = IMG_FUNC_VOLUME_RESET_VOI_CURVE;
}  // namespace

// Disassembling comes first so that the finds let go of the borrowed findings before either is
// destroyed.
HVolumeRenderViewFind::~HVolumeRenderViewFind() {
  if (m_assembled) Disassemble();
  m_3d.reset();
  for (auto& section : m_sections) section.reset();
}

// A view outside 0 to 3 gives null, so a number taken from a mail needs no check beforehand.
HObject* HVolumeRenderViewFind::ViewFind(int32_t view) const {
  if (view == 0) return m_3d.get();
  return SectionFind(view);
}

void HVolumeRenderViewFind::SwitchInching(bool on) {
  SendMail(HSingle3DVoiViewFind::kObjectId, HInchingVoiViewFind::kSwitchMail, 0, on ? 1 : 0);
}

// The pointer belongs to the rendered image and is null while that is gone. Each method asks for
// it anew and uses it only locally; keeping it in a member could leave it dangling.
const IVolumeRenderQuery* HVolumeRenderViewFind::Query() {
  if (!FindObjectById(kRenderTransmitterId)) return nullptr;
  return reinterpret_cast<const IVolumeRenderQuery*>(
      SendMail(kRenderTransmitterId, IMG_MAIL_QUERY_PROXY, IVolumeRenderQuery::kProxyKind, 0));
}

bool HVolumeRenderViewFind::AdjustingVoi() {
  return FindObjectById(kRenderTransmitterId) &&
         SendMail(kRenderTransmitterId, VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kQuery, 0) != 0;
}

int32_t HVolumeRenderViewFind::Function() {
  if (!FindObjectById(VolumeRenderMail::kFunctionSelectionId)) return HFunctions::kNone;
  return static_cast<int32_t>(
      SendMail(VolumeRenderMail::kFunctionSelectionId, VolumeRenderMail::kFunctionSelectMail, VolumeParaOp::kQuery, 0));
}

// The two settings change together: adjusting attaches the VOI with 1 and asks for render level
// 100, otherwise they are 0 and 50.
void HVolumeRenderViewFind::Attach(bool adjusting) {
  if (!FindObjectById(kRenderTransmitterId)) return;
  SendMail(kRenderTransmitterId, VolumeGeometryMail::kAttachVoi, 0, adjusting ? 1 : 0);
  SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderLevelMail, 0, adjusting ? 100 : 50);
}

void HVolumeRenderViewFind::ClearCuts() {
  if (FindObjectById(kRenderTransmitterId)) SendMail(kRenderTransmitterId, VolumeCutMail::kClearAll, 0, 0);
}

void HVolumeRenderViewFind::Assemble() {
  if (m_assembled) return;
  using namespace VolumeFindMail;
  // The findings have to exist before SwitchForState below, which hands them to the finds it
  // activates.
  m_voiFinding = std::make_unique<HVolumeFinding>(this, kVoiFindingId, -1);
  m_planeFinding = std::make_unique<HVolumeFinding>(this, kPlaneFindingId, -1);
  m_rotateFinding = std::make_unique<HVolumeFinding>(this, -1, -1);
  m_rotationSender = std::make_unique<H3DRotation>(this);
  if (!m_autoRotation) m_autoRotation = new HVolumeAutoRotationSwitch(this);
  if (const IVolumeRenderQuery* query = Query()) {
    const int32_t selected = query->GetRenderSelect();
    // Selection 0 is the 3D view and 1 to 3 are the sections, while m_lastSection counts from 0:
    // selection 2 is kept as section 1.
    if (selected != 0) {
      m_lastSection = selected - 1;
      if (query->IsRenderValid(0) && m_3dSelection < 0) m_3dSelection = 0;
    } else {
      m_3dSelection = 0;
      // With the 3D view selected, the first valid section stands in as the last one: if only
      // views 2 and 3 are valid, n = 1 is taken. A section remembered from an earlier assembly is
      // kept, since the loop then doesn't start.
      for (int32_t n = 0; n < 3 && m_lastSection < 0; ++n)
        if (query->IsRenderValid(n + 1)) m_lastSection = n;
    }
  }
  Attach(AdjustingVoi());
  Rebuild();
  // Called directly because Refresh, at the end of Rebuild, does nothing until m_assembled is set
  // below.
  SwitchForState();
  SubscribeMail(VolumeLayoutControls::kArrangeChanged, kRenderTransmitterId);
  SubscribeMail(VolumeRenderMail::kAdjustingVoiChanged, kRenderTransmitterId);
  SubscribeMail(VolumeRenderMail::kRenderSelectChanged, kRenderTransmitterId);
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  m_assembled = true;
}

void HVolumeRenderViewFind::Disassemble() {
  if (!m_assembled) return;
  // Cleared first, so that a Refresh set off by the steps below returns at once and can't activate
  // a find with a finding about to go.
  m_assembled = false;
  UnsubscribeMail(VolumeLayoutControls::kArrangeChanged, kRenderTransmitterId);
  UnsubscribeMail(VolumeRenderMail::kAdjustingVoiChanged, kRenderTransmitterId);
  UnsubscribeMail(VolumeRenderMail::kRenderSelectChanged, kRenderTransmitterId);
  UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  int32_t item = HVolumeRenderZoomByMultiEncoder::kZoomItem;
  // The zoom item is flagged as off whatever the zoom is, as the key that would update it goes
  // with the display.
  SendMail(UI_CENTER_ID, UI_MAIL_SET_OFF, kOneItemSet, reinterpret_cast<intptr_t>(&item));
  // The finds stay for the next assembly; the findings they borrowed go.
  if (m_3d) m_3d->Deactivate();
  for (auto& section : m_sections)
    if (section) {
      section->DropVoiFind();
      section->PlaneFind().Deactivate();
    }
  // Only now, with every find deactivated or dropped, may the findings go: the finds hold them as
  // plain pointers.
  m_voiFinding.reset();
  m_planeFinding.reset();
  m_rotateFinding.reset();
  m_rotationSender.reset();
  delete m_autoRotation;
  m_autoRotation = nullptr;
  SwitchInching(false);
}

// Only views whose validity changed gain or lose a find; the others keep theirs with its state.
// Without a rendered image no view counts as shown and all finds go.
void HVolumeRenderViewFind::Rebuild() {
  const IVolumeRenderQuery* query = Query();
  const auto shown = [&](int32_t view) { return query && query->IsRenderValid(view); };
  if (!shown(0))
    m_3d.reset();
  else if (!m_3d)
    m_3d = std::make_unique<H3DViewFind>(this);
  for (int32_t view = 1; view <= 3; ++view) {
    auto& find = m_sections[static_cast<size_t>(view - 1)];
    if (!shown(view))
      find.reset();
    else if (!find)
      find = std::make_unique<HRefPlaneViewFind>(this, view);
  }
  // The section areas ask for their finds again.
  PublishMail(VolumeFindMail::kFindsRebuilt, 0, 0);
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), VolumeFindMail::kFindsRebuilt, 0, 0));
  Refresh();
}

// The guard matters because the findings are null while not assembled.
void HVolumeRenderViewFind::Refresh() {
  if (!m_assembled) return;
  // The cut pad and the auto rotation hold the trackball themselves.
  const int32_t function = Function();
  if (function == HFunctions::kCut || function == HFunctions::kAutoRotation)
    SwitchAllOff();
  else
    SwitchForState();
}

void HVolumeRenderViewFind::SwitchForState() {
  const IVolumeRenderQuery* query = Query();
  const bool adjusting = AdjustingVoi();
  SwitchInching(adjusting);
  // m_3dSelection is -1 until the 3D view has been known as selectable, which matches no selection
  // from 0 to 3.
  const bool on3d = RenderSelect() == m_3dSelection;
  // Adjusting the VOI on the single 3D view, the inching finder has the
  // trackball: turning the volume there would take it away.
  const bool inching = adjusting && query && query->GetLayoutSelect() == 0;
  if (m_3d) {
    if (on3d && m_3dSelection == 0 && !inching)
      m_3d->Activate(m_rotateFinding.get());
    else
      m_3d->Deactivate();
  }
  // With no section remembered this is 0, which no view in the loop below equals, so no section is
  // chosen.
  const int32_t chosenView = m_lastSection + 1;
  HVoiViewFind* voi = nullptr;
  HVolumeSectionViewFind* plane = nullptr;
  for (int32_t view = 1; view <= 3; ++view) {
    HRefPlaneViewFind* find = SectionFind(view);
    if (!find) continue;
    const bool chosen = view == chosenView && !on3d;
    if (chosen && !adjusting)
      plane = &find->PlaneFind();
    else
      find->PlaneFind().Deactivate();
    if (!adjusting) {
      find->DropVoiFind();
      continue;
    }
    find->MakeVoiFind();
    if (chosen)
      voi = find->VoiFind();
    else
      find->VoiFind()->Deactivate();
  }
  // Activated after the loop because the sections share one finding of each kind. If the choice
  // moves from view 3 to view 1, activating inside the loop would give view 1 the finding while
  // view 3 still had it, and view 3's deactivation would come afterwards.
  if (voi) voi->Activate(m_voiFinding.get());
  if (plane) plane->Activate(m_planeFinding.get());
  if (query && query->GetCaptureMode() == kFourD)
    SendMail(DISP_MODE_CONTEXT_ID, Function() == HFunctions::kFourDFreeze ? kFourDFreezeOn : kFourDFreezeOff, 0, 0);
}

// The finds are switched off but not removed, so the next SwitchForState can activate them again.
// In 4D the freeze function is reported as off outright, since Refresh comes here only for the cut
// and auto rotation functions.
void HVolumeRenderViewFind::SwitchAllOff() {
  if (m_3d) m_3d->Deactivate();
  for (auto& section : m_sections)
    if (section) {
      section->PlaneFind().Deactivate();
      if (section->VoiFind()) section->VoiFind()->Deactivate();
    }
  const IVolumeRenderQuery* query = Query();
  if (query && query->GetCaptureMode() == kFourD) SendMail(DISP_MODE_CONTEXT_ID, kFourDFreezeOff, 0, 0);
  SwitchInching(false);
}

void HVolumeRenderViewFind::StartVoi() {
  // The user's look stays as it is (the image keeps only the cine's look and
  // the starting one to go back to); the sections go through the middle.
  Attach(AdjustingVoi());
  // The high byte of the param says what is reset: 2 << 8 = 512 stands for the sections, as in
  // ResetView.
  SendMail(kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, 2 << 8, 1);
  ClearCuts();
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 0, kCurveItem);
  Refresh();
}

void HVolumeRenderViewFind::EndVoi() {
  // The state is asked again instead of being assumed off, so the attachment follows the image
  // even if the adjustment has been switched on again meanwhile.
  Attach(AdjustingVoi());
  SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, 1, kCurveItem);
  Refresh();
}

void HVolumeRenderViewFind::OnFunction(int32_t function) {
  if (function == HFunctions::kCut) {
    // Cutting and adjusting exclude each other. The image announces the end of the adjustment,
    // which brings EndVoi.
    if (AdjustingVoi()) SendMail(kRenderTransmitterId, VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kSet, 0);
    // Cuts are drawn on the 3D view.
    if (RenderSelect() != 0)
      SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet, 0);
    else
      Refresh();
  } else {
    Refresh();
  }
}

// Answers 0, the 3D view's number, when there is no rendered image; callers that go on to send it
// something check for it themselves or query it first.
int32_t HVolumeRenderViewFind::RenderSelect() {
  if (!FindObjectById(kRenderTransmitterId)) return 0;
  return static_cast<int32_t>(
      SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kQuery, 0));
}

void HVolumeRenderViewFind::OnLive() {
  if (!FindObjectById(kRenderTransmitterId)) return;
  // A 4D sweep goes on with new volumes: the cuts made on the frozen one
  // go, and the cut switch with them.
  if (SendMail(kRenderTransmitterId, VolumeRenderMail::kCaptureModeMail, VolumeParaOp::kQuery, 0) == kFourD) {
    ClearCuts();
    if (FindObjectById(HVolumeCutToolkit::kSwitchId))
      SendMail(HVolumeCutToolkit::kSwitchId, HVolumeCutToolkit::kSwitchMail, VolumeParaOp::kSet, 0);
  }
  // Outside the 4D case on purpose of the flow: the auto rotation ends on going live in every
  // capture mode.
  if (m_autoRotation) m_autoRotation->Set(false);
}

void HVolumeRenderViewFind::ResetView() {
  if (!FindObjectById(kRenderTransmitterId)) return;
  // While the VOI is adjusted the scene is fitted again; otherwise the look
  // the rendering started with comes back. Either way the sections go back
  // through the middle.
  if (AdjustingVoi()) {
    // Sends params 0 and 256, one for each view number in the high byte; the sections follow below
    // with 512.
    for (uint16_t view : {0, 1}) SendMail(kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, view << 8, -1);
  } else {
    SendMail(kRenderTransmitterId, VolumeRenderMail::kRestoreScene, 0, 0);
  }
  SendMail(kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, 2 << 8, 1);
}

void HVolumeRenderViewFind::OnChildNotify(HChildMessage& record) {
  // The auto rotation turns the 3D view: it becomes the selected one.
  if (record.mailId == kVolumeParaPeers.changed && record.data) {
    // The data may be read as a notice only under this mail id and when it isn't null, which the
    // condition above ensures.
    const auto& notice = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
    if (notice.publishMail == HVolumeAutoRotationSwitch::kChangedMail && notice.value != 0 &&
        FindObjectById(kRenderTransmitterId))
      SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet,
               m_3dSelection < 0 ? 0 : m_3dSelection);
    // Needed for both directions: switching off gives the finds back, and switching on with the 3D
    // view already selected may bring no selection change that would refresh them.
    if (notice.publishMail == HVolumeAutoRotationSwitch::kChangedMail) Refresh();
    return;
  }
  HObject::OnChildNotify(record);
}

void HVolumeRenderViewFind::OnMail(HMessage& record) {
  switch (record.mailId) {
    case VolumeLayoutControls::kArrangeChanged: Rebuild(); return;
    // The view number sits in the param's high byte: 0x0200 asks for view 2. The answer is a
    // borrowed pointer, good until the next kFindsRebuilt.
    case VolumeFindMail::kFindOfView: record.result = reinterpret_cast<intptr_t>(ViewFind((record.param >> 8) & 0xFF)); return;
    case VolumeRenderMail::kAdjustingVoiChanged:
      if (record.data != 0)
        StartVoi();
      else
        EndVoi();
      return;
    case VolumeRenderMail::kRenderSelectChanged:
      // Only the side that was selected is updated, so the other keeps its memory: selection 3
      // stores section 2 and leaves m_3dSelection as it was.
      if (record.data != 0)
        m_lastSection = static_cast<int32_t>(record.data) - 1;
      else
        m_3dSelection = 0;
      Refresh();
      return;
    case HVolumeRenderFuncSelectionCtrl::kChangedMail: OnFunction(static_cast<int32_t>(record.data)); return;
    case kCamberTakenMail: {
      if (!AdjustingVoi()) return;
      // Bending works on a section, so the 3D view gives way to the last section, or to view 1
      // when none is remembered (-1 + 1 = 0, raised to 1).
      if (RenderSelect() == m_3dSelection)
        SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet, m_lastSection + 1 < 1 ? 1 : m_lastSection + 1);
      // The selection is asked again because the mail above may have changed it. The checks that
      // follow matter as VOI finds exist only while adjusting and have a finding to steer only
      // when active.
      HRefPlaneViewFind* find = SectionFind(RenderSelect());
      if (find && find->VoiFind() && find->VoiFind()->IsActive()) find->VoiFind()->Finding()->SelectFactor(HVoiViewFind::kBendFactor);
      return;
    }
    case FREEZE_MAIL_ANNOUNCE:
      if (record.data == 0) OnLive();
      return;
    case VolumeRenderMail::kResetView: ResetView(); return;
    case kActiveAreaMail:
      record.result = RenderSelect() != m_3dSelection ? m_lastSection + 1 : m_3dSelection;
      return;
    case kSelectAreaMail:
      // Touching the area already selected changes no selection, so no change mail would come; the
      // refresh switches its find on again directly.
      if (record.data == RenderSelect())
        Refresh();
      else if (FindObjectById(kRenderTransmitterId))
        SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet, record.data);
      return;
    case HVolumeCutToolkit::kSwitchMail: {
      // The cast gives null both for a missing object and for one of another type, so either case
      // answers 0, as does any operation but the query.
      const auto* selection = dynamic_cast<const HVolumeRenderFuncSelectionCtrl*>(
          FindObjectById(VolumeRenderMail::kFunctionSelectionId));
      record.result = (record.param & 0xFF) == VolumeParaOp::kQuery && selection
                          ? reinterpret_cast<intptr_t>(selection->CutController())
                          : 0;
      return;
    }
    // Whoever clears the cuts (the freeze's end among them) asks here while
    // the render display lasts; the rendered image keeps the cuts and asks.
    case VolumeCutMail::kConfirmClear:
      // Without a rendered image there is nobody to ask, and the answer is 1.
      record.result = FindObjectById(kRenderTransmitterId)
                          ? SendMail(kRenderTransmitterId, VolumeCutMail::kConfirmClear, record.param, record.data)
                          : 1;
      return;
    default: HObject::OnMail(record);
  }
}

// ---------------------------------------------------------- assemblier

void HVolumeRenderPanelAssemblier::Assemble(HVolumeRenderAssembly::HAssembly& assembly) {
  // The pad first: the view find switches the pad's inching finder.
  auto* pad = new HVolumeRenderKeyPad(&assembly);
  // The assembly keeps what it accepts; a refused pad is still owned here and has to be deleted.
  // The same holds for the view find below.
  if (!assembly.Add(VolumeRenderPanel::KeyPadSlot, pad)) delete pad;
  auto* find = new HVolumeRenderViewFind(&assembly);
  if (!assembly.Add(VolumeRenderPanel::ViewFindSlot, find)) delete find;
}

// Has to run before the render display looks for its assemblier, which is made through the
// function registered here.
void HVolumeRenderPanelAssemblier::Install() {
  SetAssemblierMaker(VolumeRenderPanel::kAssemblierId,
                     [](HObject* parent) -> HObject* { return new HVolumeRenderPanelAssemblier(parent); });
}
