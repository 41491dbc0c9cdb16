#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderKeyPad.h"

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeInchingVoi.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HStateMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {
using VolumeRenderMail::kRenderTransmitterId;
constexpr int32_t kKnobManager = 11, kKnobPriority = 2;
constexpr int32_t kZoomMail = VolumeControls::kZoom.paraMail, kZoomChanged = VolumeControls::kZoom.publishMail;
constexpr int32_t kPlainZoom = 100, kKeyZoom = 120;
// Mail 16420's parameter: one item, its flag set (257) or cleared (1).
constexpr uint16_t kOneItemSet = 257, kOneItemClear = 1;

}  // namespace

// ----------------------------------------------------------- soft keys

HVolumeRenderSoftKeyRotation::HVolumeRenderSoftKeyRotation(HObject* parent, int32_t id)
    : HObject(parent, id), m_encoder(std::make_unique<HEncoderResApplicantForUISC>(this, kKnobManager)) {}

HVolumeRenderSoftKeyRotation::~HVolumeRenderSoftKeyRotation() {
  m_encoder->Release(0xFFFF);
  m_encoder.reset();
}

void HVolumeRenderSoftKeyRotation::OnMail(HMessage& record) {
  if (record.mailId < VolumeRenderMail::kRotateXMail || record.mailId > VolumeRenderMail::kRotateZMail) {
    HObject::OnMail(record);
    return;
  }
  m_axisMail = record.mailId;
  m_encoder->Apply(0, kKnobPriority, nullptr, nullptr);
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
  UpdateZoomItem();
}

HVolumeRenderZoomByMultiEncoder::~HVolumeRenderZoomByMultiEncoder() {
  UnsubscribeMail(kZoomChanged, kRenderTransmitterId);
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

bool HVolumeRenderZoomByMultiEncoder::HoldsKnob() const { return m_encoder->Query(0) == 2; }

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
  if (record.mailId == INPUT_MAIL_KNOB_STEP) record.result = SendMail(kRenderTransmitterId, kZoomMail, record.param, record.data);
}

// ------------------------------------------------------------- key pad

HVolumeRenderKeyPad::~HVolumeRenderKeyPad() { Disassemble(); }

void HVolumeRenderKeyPad::Assemble() {
  if (m_assembled) return;
  m_rotation = new HVolumeRenderSoftKeyRotation(this);
  m_zoom = new HVolumeRenderZoomByMultiEncoder(this);
  m_inching = new HSingle3DVoiViewFind(this);
  m_assembled = true;
}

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

HVolumeRenderViewFind::~HVolumeRenderViewFind() {
  if (m_assembled) Disassemble();
}

void HVolumeRenderViewFind::SwitchInching(bool on) {
  SendMail(HSingle3DVoiViewFind::kObjectId, HInchingVoiViewFind::kSwitchMail, 0, on ? 1 : 0);
}

bool HVolumeRenderViewFind::AdjustingVoi() {
  return SendMail(kRenderTransmitterId, VolumeRenderMail::kAdjustingVoiMail, VolumeParaOp::kQuery, 0) != 0;
}

void HVolumeRenderViewFind::Assemble() {
  SubscribeMail(VolumeRenderMail::kAdjustingVoiChanged, kRenderTransmitterId);
  SubscribeMail(VolumeRenderMail::kRenderSelectChanged, kRenderTransmitterId);
  SubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  if (!m_autoRotation) m_autoRotation = new HVolumeAutoRotationSwitch(this);
  SwitchInching(AdjustingVoi());
  m_assembled = true;
}

void HVolumeRenderViewFind::Disassemble() {
  UnsubscribeMail(VolumeRenderMail::kAdjustingVoiChanged, kRenderTransmitterId);
  UnsubscribeMail(VolumeRenderMail::kRenderSelectChanged, kRenderTransmitterId);
  UnsubscribeMail(FREEZE_MAIL_ANNOUNCE, DISP_MODE_CONTEXT_ID);
  delete m_autoRotation;
  m_autoRotation = nullptr;
  SwitchInching(false);
  m_assembled = false;
}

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
    SendMail(kRenderTransmitterId, VolumeCutMail::kClearAll, 0, 0);
    if (FindObjectById(HVolumeCutToolkit::kSwitchId))
      SendMail(HVolumeCutToolkit::kSwitchId, HVolumeCutToolkit::kSwitchMail, VolumeParaOp::kSet, 0);
  }
  if (m_autoRotation) m_autoRotation->Set(false);
}

void HVolumeRenderViewFind::ResetView() {
  if (!FindObjectById(kRenderTransmitterId)) return;
  // While the VOI is adjusted the scene is fitted again; otherwise the look
  // the rendering started with comes back. Either way the sections go back
  // through the middle.
  if (AdjustingVoi()) {
    for (uint16_t view : {0, 1}) SendMail(kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, view << 8, -1);
  } else {
    SendMail(kRenderTransmitterId, VolumeRenderMail::kRestoreScene, 0, 0);
  }
  SendMail(kRenderTransmitterId, VolumeRenderMail::kCoordinateReset, 2 << 8, 1);
}

void HVolumeRenderViewFind::OnChildNotify(HChildMessage& record) {
  // The auto rotation turns the 3D view: it becomes the selected one.
  if (record.mailId == kVolumeParaPeers.changed && record.data) {
    const auto& notice = *reinterpret_cast<const HVolumeParaNotice*>(record.data);
    if (notice.publishMail == HVolumeAutoRotationSwitch::kChangedMail && notice.value != 0 &&
        FindObjectById(kRenderTransmitterId))
      SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet,
               m_3dSelection < 0 ? 0 : m_3dSelection);
    return;
  }
  HObject::OnChildNotify(record);
}

void HVolumeRenderViewFind::OnMail(HMessage& record) {
  switch (record.mailId) {
    case VolumeRenderMail::kAdjustingVoiChanged: SwitchInching(AdjustingVoi()); return;
    case VolumeRenderMail::kRenderSelectChanged:
      if (record.data != 0)
        m_lastSection = static_cast<int32_t>(record.data) - 1;
      else
        m_3dSelection = 0;
      return;
    case FREEZE_MAIL_ANNOUNCE:
      if (record.data == 0) OnLive();
      return;
    case VolumeRenderMail::kResetView: ResetView(); return;
    case kActiveAreaMail:
      record.result = RenderSelect() != m_3dSelection ? m_lastSection + 1 : m_3dSelection;
      return;
    case kSelectAreaMail:
      if (record.data != RenderSelect() && FindObjectById(kRenderTransmitterId))
        SendMail(kRenderTransmitterId, VolumeRenderMail::kRenderSelectMail, VolumeParaOp::kSet, record.data);
      return;
    // Whoever clears the cuts (the freeze's end among them) asks here while
    // the render display lasts; the rendered image keeps the cuts and asks.
    case VolumeCutMail::kConfirmClear:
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
  if (!assembly.Add(VolumeRenderPanel::KeyPadSlot, pad)) delete pad;
  auto* find = new HVolumeRenderViewFind(&assembly);
  if (!assembly.Add(VolumeRenderPanel::ViewFindSlot, find)) delete find;
}

void HVolumeRenderPanelAssemblier::Install() {
  SetAssemblierMaker(VolumeRenderPanel::kAssemblierId,
                     [](HObject* parent) -> HObject* { return new HVolumeRenderPanelAssemblier(parent); });
}
