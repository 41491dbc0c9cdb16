/*
 * Handles the layout choice of the split screens and the arithmetic of the velocity scale. A set
 * mail first has the context rebind, then changes the value, and a sent value is also recorded
 * with the collector.
 */
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"

#include <cmath>

#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

HParaMDBDispFormat::HParaMDBDispFormat(HObject* parent, int32_t id, int32_t mailId, int32_t targetMailId)
    : HDataParameter(parent, id) {
  Configure(mailId, targetMailId, 3, 0, 1, true, 0);
}

void HParaMDBDispFormat::OnMail(HMessage& record) {
  if (!IsOwnMail(record.mailId)) {
    HDataParameter::OnMail(record);
    return;
  }
  switch (ParaOpOf(record)) {
    case ParaOp::kSet:
      // The context binds its images' cine data anew before the layout moves.
      if (record.data != m_value) SendMail(DISP_MODE_CONTEXT_ID, kRebindMail, 0, 0);
      SetValue(static_cast<int32_t>(record.data));
      record.result = m_value;
      return;
    case 37:
      record.result = reinterpret_cast<intptr_t>(&kFormats);
      return;
    case 80:
      record.result = 0;
      return;
    default:
      HDataParameter::OnMail(record);
  }
}

void HParaMDBDispFormat::BuildValueList(HMessage& record) {
  const int32_t maximum = m_maximum;
  // The maximum is lowered just while the list is built, then restored, so format 3 can still be
  // set though it is not listed.
  m_maximum = 2;
  HDataParameter::BuildValueList(record);
  m_maximum = maximum;
}

void HParaMDBDispFormat::SendValue() {
  HDataParameter::SendValue();
  HChangeCollector::Record(HIdentifiableVariant(GetObjectId(), GetTargetMailId(), ParaOp::kPublish, m_value));
}

float CalcZivudidVelocitySpan(float k, float prf, float f0, float angleDegrees) {
  // The cosine divides: prf 4000, k 154000 and f0 2000000 give 154 at 0 degrees and 308 at 60
  // degrees.
  return prf * k / (static_cast<float>(std::cos(angleDegrees * 3.1415926 / 180.0)) * 2.0f * f0);
}

void SplitVelocitySpan(float span, int32_t baseLine, int32_t levels, int32_t lowest, float* top, float* bottom) {
  const int32_t n = levels - lowest;
  // No steps: the whole span above the base line.
  if (n <= 0) {
    if (top) *top = span;
    if (bottom) *bottom = 0.0f;
    return;
  }
  if (top) *top = static_cast<float>(n - baseLine) * span / static_cast<float>(n);
  if (bottom) *bottom = -static_cast<float>(baseLine) * span / static_cast<float>(n);
}
