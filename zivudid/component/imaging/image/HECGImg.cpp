#include "zivudid/component/imaging/image/HECGImg.h"

#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HFeParaValues.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealTImg.h"
#include "zivudid/component/ultrasys/src/algorithm/thread/HImgWindow.h"

namespace {
// The operation a value is published with.
constexpr int32_t kSendOp = HImgIds::kSendValue;
}  // namespace

void HEcgWinPos::Apply() {
  const int32_t sn = m_ecgIndex < HBaseImgParam::GetEcgCount() ? HBaseImgParam::GetEcgSn(m_ecgIndex) : -1;
  HDscParamFacade::GetInstance()->SetEcgWindowPosition(sn, Position());
}

HECGImg::HECGImg(HObject* parent, int32_t index) : HECGImg(parent, index, kFirstObjectId + index) {}

HECGImg::HECGImg(HObject* parent, int32_t index, int32_t objectId)
    : HImg(parent, objectId),
      m_index(index),
      m_proxy(this, m_paraRec, m_dispRec),
      m_winPos(new HEcgWinPos(this, index)),
      m_lamp(new HPhysioLamp(this)) {
  // The ECG scan switch's value: the trace shows while scanning takes ECG.
  SubscribeMail(kScanSwitchValue, ECG_SWITCH_ID);
  m_winPos->ResetToDefault();
  m_lamp->ResetToDefault();
}

HECGImg::~HECGImg() { UnsubscribeMail(kScanSwitchValue, ECG_SWITCH_ID); }

int32_t HECGImg::RecordSn() const {
  return m_index < HBaseImgParam::GetEcgCount() ? HBaseImgParam::GetEcgSn(m_index) : -1;
}

void HECGImg::OnMail(HMessage& record) {
  switch (record.mailId) {
    case kScanSwitchValue: {
      HImgParaValue value{kScanSwitchValue, 0, record.data};
      SetParaValue(&value);
      return;
    }
    case kProxyMail:
      record.result = record.param == 4 || record.param == 10 ? reinterpret_cast<intptr_t>(&m_proxy) : 0;
      return;
    default:
      HImg::OnMail(record);
  }
}

void HECGImg::ResetImage() {
  // A reset keeps the display flag only while the scan switch is on.
  if (!m_paraRec.scanSwitch) m_dispRec.display = 0;
  HImg::ResetImage();
  // An exam starts its trace where its image preset keeps it: the first
  // reset, at construction, comes before any exam's preset answers.
  m_winPos->ResetToDefault();
  m_winPos->SendValue();
}

void HECGImg::ApplyChildParameters() { m_winPos->RestoreSilently(); }

void HECGImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t sn = RecordSn();
  if (sn < 0) return;
  // The time-line thread reads the size as it draws: it is written only
  // when it changes.
  if (HBaseImgParam::GetEcgGain(sn) != kTraceSize) HBaseImgParam::SetEcgGain(sn, kTraceSize);
  HDscParamFacade::GetInstance()->SetEcgRect(sn, x, y, width, height);
  // A record made after the position was set takes it with its window.
  m_winPos->Apply();
}

void HECGImg::ApplyActive(bool active) {
  const int32_t sn = RecordSn();
  if (sn >= 0) {
    // A record made after the window was given takes it when shown.
    if (active) ApplyImageRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
    // A hidden trace leaves its band clear; one shown over a frozen picture
    // is drawn again from the samples stored.
    HDscParamFacade::GetInstance()->ShowEcgImage(sn, active);
    if (active) HBaseImgParam::GetInstance()->SetCurEcgSn(sn);
    if (active) RedrawFrozen();
  }
  const HImgParaValue shown{kDisplayValue, 0, m_dispRec.display};
  PublishParaValue(&shown);
}

void HECGImg::SetCurrent(bool current) {
  const bool taken = current && !IsCurrent();
  HImg::SetCurrent(current);
  const int32_t sn = RecordSn();
  // A frozen display that hands control to the picture beside it (the dual
  // key) leaves both traces shown: without this the other band would take
  // the window of records the review steps, and this one would keep the
  // few columns its live sweep drew.
  if (!taken || sn < 0 || !IsActive()) return;
  HBaseImgParam::GetInstance()->SetCurEcgSn(sn);
  RedrawFrozen();
}

void HECGImg::RedrawFrozen() {
  const int32_t sn = RecordSn();
  if (sn >= 0 && IsActive() && !IsLive())
    HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), HRealEcgImg::kRedrawRequest, TIMELINE_KIND_ECG, sn);
}

void HECGImg::SetDisplay(bool on) {
  m_dispRec.display = on ? 1 : 0;
  // Only the image a display mode shows puts its trace on the screen.
  SetActive(on && IsShown());
}

void HECGImg::SetParaValue(HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kWholeRecord) {
    if (const auto* record = reinterpret_cast<const HECGImgParaRec*>(value->value)) ApplyParaRec(*record, false);
    return;
  }
  if (value->paraId == HImgIds::kBatch) {
    const auto* batch = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value);
    if (!batch) return;
    const uint8_t wasScanning = m_paraRec.scanSwitch;
    for (const HImgParaValue& v : *batch) m_paraRec.SetByParaId(v.paraId, v.value);
    for (const HImgParaValue& v : *batch) {
      // The channel hands its whole record on at every mode entry: only a
      // switch that really moved shows or hides the trace, so one hidden
      // from the physio page stays hidden.
      if (v.paraId != kScanSwitchValue || m_paraRec.scanSwitch != wasScanning) ApplyParaValue(v);
      if (!IsCineEmpty()) Tell(v);
    }
    return;
  }
  m_paraRec.SetByParaId(value->paraId, value->value);
  ApplyParaValue(*value);
  PublishParaValue(value);
}

void HECGImg::ReceiveFeParameter(const HFeParaRecord& record) { SetFeParaValues(*this, record); }

void HECGImg::ApplyParaValue(const HImgParaValue& value) {
  if (value.paraId == kScanSwitchValue) SetDisplay(value.value != 0);
  else if (value.paraId == kRefreshValue) Refresh();
}

void HECGImg::ApplyParaRec(const HECGImgParaRec& record, bool keepActive) {
  if (!keepActive) {
    if (record.scanSwitch) SetActive(m_dispRec.display != 0 && IsShown());
    else SetDisplay(false);
  }
  m_paraRec = record;
}

void HECGImg::ApplyDispParaRec(const HECGDispParaRec& record, bool keepActive) {
  m_dispRec = record;
  m_winPos->SetValue(record.windowPosition);
  m_winPos->Apply();
  if (!keepActive) SetActive(m_dispRec.display != 0 && IsShown());
}

void HECGImg::SetDispParaValue(HImgParaValue* value) {
  if (!value) return;
  m_dispRec.SetByParaId(value->paraId, value->value);
  // A frozen trace moved in its window (which clears its band) is drawn
  // there again from the samples stored.
  if (value->paraId == HEcgWinPos::kTargetMailId) RedrawFrozen();
  // Frozen without frames to review, a value is kept and told nobody.
  if (IsCineEmpty()) return;
  Tell(*value);
  // The sync mark follows the trace: it asks the image for the player.
  if (value->paraId == HEcgWinPos::kTargetMailId) RecordChange(kMarkPlaceChange, 0, 0);
}

void HECGImg::Tell(const HImgParaValue& value) {
  SendMail(kParameterLink, IMG_MAIL_LINK_VALUE, 0, reinterpret_cast<intptr_t>(&value));
  PublishParaValue(&value);
}

void HECGImg::StoreDispParaValue(HImgParaValue* value) {
  if (value) m_dispRec.SetByParaId(value->paraId, value->value);
}

void HECGImg::GetParaValue(HImgParaValue* value) {
  if (!value) return;
  intptr_t out = 0;
  if ((m_winPos->IsOwnMail(value->paraId) || m_lamp->IsOwnMail(value->paraId)) && m_dispRec.Query(value->paraId, out))
    value->value = out;
}

void HECGImg::QueryPara(HImgParaQuery* query) {
  if (!query) return;
  query->result = 0;
  if (HBeParameter* own = m_winPos->IsOwnMail(query->mailId)  ? static_cast<HBeParameter*>(m_winPos)
                          : m_lamp->IsOwnMail(query->mailId) ? static_cast<HBeParameter*>(m_lamp)
                                                             : nullptr) {
    HMessage mail(this, 0, query->mailId, query->param, query->data);
    // A key's change reaches the views as one change set of its own.
    HChiefChangeScope batch;
    own->OnMail(mail);
    query->result = mail.result;
    return;
  }
  if (query->mailId != kToggleQuery) return;
  // Whatever the query's operation, it shows or hides the trace; the views
  // (the sync mark) learn of it at once, whoever asked.
  HChiefChangeScope batch;
  SetDisplay(m_dispRec.display == 0);
  PublishMail(kDisplayValue, kSendOp, IsActive() ? 1 : 0);
}

void HECGImg::SetZoom(float zoomX, float zoomY) {
  m_zoomX = zoomX;
  m_zoomY = zoomY;
  // Only the height zooms the trace; the sweep keeps its time base.
  HDscParamFacade::GetInstance()->SetEcgZoom(RecordSn(), zoomY);
}

void HECGImg::SetCinePartition(HImgCinePartition* partition) {
  HImg::SetCinePartition(partition);
  HDscParamFacade::GetInstance()->SetEcgCineMemory(RecordSn(), partition ? partition->GetMemoryNumber() : -1);
}
