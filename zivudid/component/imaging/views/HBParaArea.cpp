
/*
 * Fills the rows of B values beside an image and rewrites single rows as change mails come in. The
 * values are read afresh from the image query each time; of a mail's own data only the depth lock
 * flag is used here. Pointer access follows from two states, live and depth-locked, and is worked
 * out again as a whole when either changes.
 */
#include "zivudid/component/imaging/views/HBParaArea.h"

#include "zivudid/application/UltraSys/Para/HBDspPara.h"
#include "zivudid/application/UltraSys/Para/HDepth.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

HBParaArea::HBParaArea(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, const HBParaAreaSpec& spec,
                       HDockGraphGroup* dock)
    : HParaArea(parent, id, spec, dock), m_bSpec(spec), m_proxy(proxy) {
  BuildItems();
  // The depth lock is announced by the B transmitter, so its mail needs an interest of its own to
  // reach OnMail.
  AddInterest(BPARA_CHANGE_DEPTH_LOCK, B_TRANSMITTER_ID);
}

HBParaArea::~HBParaArea() {
  delete m_frequency;
  delete m_depth;
  delete m_gain;
  delete m_dynamic;
  delete m_frameRate;
}

void HBParaArea::BuildItems() {
  EnsureValueItem(this, m_frequency, m_bSpec.frequencyItem, kFrequencyFunction);
  EnsureValueItem(this, m_depth, m_bSpec.depthItem, kDepthFunction);
  EnsureValueItem(this, m_gain, m_bSpec.gainItem, kGainFunction);
  EnsureValueItem(this, m_dynamic, m_bSpec.drItem, kDynamicFunction);
  // The frame rate gets no function and is left out of the access lists below, since it is only
  // shown.
  EnsureValueItem(this, m_frameRate, m_bSpec.frameRateItem);
  ApplyFreezeState();
}

void HBParaArea::ApplyFreezeState() {
  const bool live = m_proxy && m_proxy->IsLive();
  ApplyLiveAccess({m_frequency, m_depth, m_gain, m_dynamic}, live);
  // The lock is laid over the general access, so this step has to come second.
  if (live && m_depthLocked) SetPointerTransparent(m_depth, true);
}

void HBParaArea::SetItemsTouchable(bool touchable) {
  ApplyLiveAccess({m_depth, m_frequency, m_gain, m_dynamic}, touchable);
}

void HBParaArea::ShowFrequency() {
  if (m_frequency && m_proxy) m_frequency->SetText(m_proxy->GetBProbeFrqText());
}

void HBParaArea::ShowDepth() {
  if (m_depth && m_proxy) m_depth->SetFloatValue(m_proxy->GetDepthValue());
}

void HBParaArea::ShowGain() {
  if (m_gain && m_proxy) m_gain->SetIntValue(m_proxy->GetShownGain());
}

void HBParaArea::RefreshValues() {
  if (!m_proxy) return;
  ShowFrequency();
  ShowDepth();
  ShowGain();
  if (m_dynamic) m_dynamic->SetIntValue(m_proxy->GetBDynamic());
  // A rate of 24.3 becomes 25.29 and shows as 25, while 24.0 becomes 24.99 and stays 24.
  if (m_frameRate) m_frameRate->SetIntValue(ShownFrameRate(m_proxy->GetFrameRate()));
}

void HBParaArea::OnMail(HMessage& record) {
  switch (record.mailId) {
    case HBDynamic::kTargetMailId:
      if (m_dynamic && m_proxy) m_dynamic->SetIntValue(m_proxy->GetBDynamic());
      return;
    // ShowGain asks the query which gain to show, so it makes no difference here which of the
    // three mails came.
    case HBGain::kTargetMailId:
    case HContrastHemoGain::kTargetMailId:
    case kScanModeChange:
      ShowGain();
      return;
    case BPARA_CHANGE_FRAME_RATE:
      if (m_frameRate && m_proxy) m_frameRate->SetIntValue(ShownFrameRate(m_proxy->GetFrameRate()));
      return;
    case HDepth::kTargetMailId:
      ShowDepth();
      return;
    case BPARA_CHANGE_FREQUENCY:
      ShowFrequency();
      return;
    case BPARA_CHANGE_DEPTH_LOCK:
      // Stored before ApplyFreezeState, which reads it.
      m_depthLocked = record.data != 0;
      // Unlocked, a frozen image's depth still stays out of reach.
      ApplyFreezeState();
      return;
    case HImgIds::kLiveChanged:
      ApplyFreezeState();
      return;
    default:
      HParaArea::OnMail(record);
  }
}
