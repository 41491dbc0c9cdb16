#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/imaging/image/HMarkValues.h"

#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {
// The time-line thread's kinds of the M and PW strips.
constexpr uintptr_t kMKind = 3, kPwKind = 4;
// A strip starts over at a new size (request 1035 of the time-line thread,
// posted: the application thread never waits on it).
template <void (*SetRect)(int32_t, int32_t, int32_t, int32_t, int32_t), uintptr_t Kind>
void SetRectAndRestart(int32_t sn, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  SetRect(sn, left, top, right, bottom);
  HRealImgTool::PostToThread(GetImgWindow(IMG_WINDOW_TIMELINE), 1035, Kind, sn);
}

const HTimeLineRecord kMRecord{
    [] { return HBaseImgParam::GetMCount() > 0 ? HBaseImgParam::GetInstance()->GetCurMSn() : -1; },
    &SetRectAndRestart<&HBaseImgParam::SetMRect, kMKind>, &HBaseImgParam::SetMShow};
const HTimeLineRecord kPwRecord{[] { return HBaseImgParam::GetPwCount() > 0 ? HBaseImgParam::GetPwSn(0) : -1; },
                                &SetRectAndRestart<&HBaseImgParam::SetPwRect, kPwKind>, &HBaseImgParam::SetPwShow};
}  // namespace

void HTimeLineImg::ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int32_t sn = m_record.current();
  if (sn >= 0) m_record.setRect(sn, x, y, x + width, y + height);
}

void HTimeLineImg::ApplyActive(bool active) {
  const int32_t sn = m_record.current();
  if (sn < 0) return;
  // A record made after the window was given takes it when shown.
  if (active) ApplyImageRect(GetRectX(), GetRectY(), GetRectWidth(), GetRectHeight());
  m_record.setShow(sn, active);
}

template <class Record>
void HTimeLineImg::StoreParaValue(Record& record, const HImgParaValue* value) {
  if (!value) return;
  if (value->paraId == HImgIds::kBatch) {
    const auto* batch = reinterpret_cast<const std::vector<HImgParaValue>*>(value->value);
    if (!batch) return;
    for (const HImgParaValue& v : *batch) record.SetByParaId(v.paraId, v.value);
    for (const HImgParaValue& v : *batch) PublishParaValue(&v);
    return;
  }
  if (record.SetByParaId(value->paraId, value->value)) PublishParaValue(value);
}

HMImg::HMImg(HObject* parent, int32_t id) : HTimeLineImg(parent, id, kMRecord) { MakeName(); }

void HMImg::ResetImage() {
  m_paraRec.Reset();
  HImg::ResetImage();
}

void HMImg::SetParaValue(HImgParaValue* value) { StoreParaValue(m_paraRec, value); }

HPwImg::HPwImg(HObject* parent, int32_t id) : HTimeLineImg(parent, id, kPwRecord) { MakeName(); }

void HPwImg::ResetImage() {
  m_paraRec.Reset();
  HImg::ResetImage();
}

void HPwImg::SetParaValue(HImgParaValue* value) { StoreParaValue(m_paraRec, value); }

float MMarkLine(const HImg* image) {
  const auto* m = dynamic_cast<const HMImg*>(image);
  return m ? m->GetParaRec().scanLineDepth : 0;
}

HPwMarkValues PwMarkValues(const HImg* image) {
  const auto* pw = dynamic_cast<const HPwImg*>(image);
  if (!pw) return {};
  const HPwImgParaRec& r = pw->GetParaRec();
  return {r.scanLine, r.gatePosition, r.gateSize};
}
