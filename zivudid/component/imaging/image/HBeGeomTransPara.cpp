#include "zivudid/component/imaging/image/HBeGeomTransPara.h"

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/component/imaging/image/HImg.h"

namespace {
constexpr float kZoomTable[HBeGeomTransPara::kZoomSteps] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.2f, 2.6f,
                                                            3.0f, 3.4f, 3.8f, 4.2f, 4.6f, 5.0f, 5.4f,
                                                            6.0f, 6.6f, 7.2f, 8.8f, 9.4f, 10.0f};

int32_t WrapDegrees(int32_t degrees) { return ((degrees % 360) + 360) % 360; }

// An on/off op on a flag: the new value, or -1 for an op that changes
// nothing.
int32_t FlagAfter(uint8_t op, intptr_t data, uint8_t now) {
  switch (op) {
    case ParaOp::kStepUp: case ParaOp::kStepDown: case ParaOp::kStepUpBy: case ParaOp::kStepDownBy:
    case ParaOp::kToggle:
      return now ? 0 : 1;
    case ParaOp::kSet: return data != 0 ? 1 : 0;
    case ParaOp::kOff: return 0;
    case ParaOp::kOn: return 1;
    default: return -1;
  }
}
}  // namespace

float HBeGeomTransPara::ZoomOfIndex(int32_t index) {
  return index >= 0 && index < kZoomSteps ? kZoomTable[index] : 0.0f;
}

bool HBeGeomTransPara::Takes(int32_t mailId) {
  return mailId == kToggleZoomMail || mailId == kZoomIndexMail || mailId == kFlipHMail || mailId == kFlipVMail ||
         mailId == kRotationMail;
}

HBeGeomTransPara::HBeGeomTransPara(HObject* image) : HObject(image, kLocalId) {}

void HBeGeomTransPara::OnMail(HMessage& record) {
  if (record.mailId == kFlipHMail) OnFlip(record, m_record.flags[0]);
  else if (record.mailId == kFlipVMail) OnFlip(record, m_record.flags[1]);
  else if (record.mailId == kRotationMail) OnRotation(record);
  else if (record.mailId == kToggleZoomMail) OnToggleZoom(record);
  else if (record.mailId == kZoomIndexMail) OnZoomIndex(record);
  else HObject::OnMail(record);
}

void HBeGeomTransPara::OnFlip(HMessage& record, uint8_t& flag) {
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt) {
    record.result = flag;
    return;
  }
  const int32_t after = FlagAfter(op, record.data, flag);
  if (after < 0) return;
  record.result = after;
  if (after == flag) return;
  flag = static_cast<uint8_t>(after);
  Update();
}

void HBeGeomTransPara::OnRotation(HMessage& record) {
  int32_t& rotation = m_record.values[kRotation];
  switch (ParaOpOf(record)) {
    case ParaOp::kQuery: case ParaOp::kQueryAlt: record.result = rotation; return;
    case ParaOp::kMaximum: record.result = 270; return;
    case ParaOp::kMinimum: record.result = 0; return;
    case ParaOp::kStep: record.result = 90; return;
    case ParaOp::kNext: record.result = WrapDegrees(static_cast<int32_t>(record.data) + 90); return;
    case ParaOp::kPrevious: record.result = WrapDegrees(static_cast<int32_t>(record.data) - 90); return;
    case ParaOp::kStepUp: case ParaOp::kStepUpBy: rotation = WrapDegrees(rotation + 90); break;
    case ParaOp::kStepDown: case ParaOp::kStepDownBy: rotation = WrapDegrees(rotation - 90); break;
    case ParaOp::kSet: rotation = WrapDegrees(static_cast<int32_t>(record.data) / 90 * 90); break;
    default: return;
  }
  record.result = rotation;
  Update();
}

void HBeGeomTransPara::OnToggleZoom(HMessage& record) {
  HGeomTransValue& r = m_record;
  if (r.values[kZoomActive]) {
    r.ResetScaleAndOffsets();
  } else {
    r.values[kZoomActive] = 1;
    r.values[kZoomIndex] = 1;
    r.scale = ZoomOfIndex(1);
  }
  record.result = r.values[kZoomActive];
  Update();
}

void HBeGeomTransPara::OnZoomIndex(HMessage& record) {
  HGeomTransValue& r = m_record;
  const uint8_t op = ParaOpOf(record);
  switch (op) {
    case ParaOp::kQuery: case ParaOp::kQueryAlt: record.result = r.values[kZoomIndex]; return;
    case ParaOp::kMaximum: record.result = kZoomSteps - 1; return;
    case ParaOp::kMinimum: record.result = 0; return;
    case ParaOp::kStep: record.result = 1; return;
    default: break;
  }
  // Steps of a zoomed image's index (the zoom knob's); nothing while the
  // zoom is off.
  if (!r.values[kZoomActive] || op > ParaOp::kStepDownBy) return;
  const int32_t steps = op >= ParaOp::kStepUpBy ? static_cast<int32_t>(record.data) : 1;
  const bool up = op == ParaOp::kStepUp || op == ParaOp::kStepUpBy;
  int32_t index = r.values[kZoomIndex] + (up ? steps : -steps);
  index = index < 0 ? 0 : (index >= kZoomSteps ? kZoomSteps - 1 : index);
  record.result = index;
  if (index == r.values[kZoomIndex]) return;
  r.values[kZoomIndex] = index;
  r.scale = ZoomOfIndex(index);
  Update();
}

void HBeGeomTransPara::SetTransform(const HGeomTransValue& record) {
  if (!(record == m_record)) m_record = record;
}

void HBeGeomTransPara::Update() {
  // Unzoomed the pans have nothing to move.
  if (!m_record.values[kZoomActive]) m_record.ResetScaleAndOffsets();
  Apply();
  HImgParaValue value{kGeometryParaId, 0, reinterpret_cast<intptr_t>(&m_record)};
  if (auto* image = dynamic_cast<HImg*>(GetParent())) image->SetDispParaValue(&value);
}

void HBeGeomTransPara::Apply() {
  if (m_area < 0) return;
  const HGeomTransValue& r = m_record;
  HDscParamFacade::GetInstance()->SetGeomTransform(m_area, r.values[kZoomActive] ? r.scale : 1.0f, r.values[kPanX],
                                                   r.values[kPanY], r.values[kRotation] / 90, r.flags[0] != 0,
                                                   r.flags[1] != 0);
}
