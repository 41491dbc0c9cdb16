#include "zivudid/component/imaging/image/HBeGeomTransPara.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeParamCalc.h"
#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HParamValueList.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscParamFacade.h"
#include "zivudid/application/UltraSys/SysCtrl/HScanZoomWindow.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HBCImg.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HPwBeParams.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgCmd.h"

namespace {
constexpr float kZoomTable[HBeGeomTransPara::kZoomSteps] = {1.0f, 1.2f, 1.4f, 1.6f, 1.8f, 2.2f, 2.6f,
                                                            3.0f, 3.4f, 3.8f, 4.2f, 4.6f, 5.0f, 5.4f,
                                                            6.0f, 6.6f, 7.2f, 8.8f, 9.4f, 10.0f};

// The scanned box and the window the live picture shows around it, when
// the image is the live picture of a scan zoom.
HScanZoomPlace ScanZoomPlaceOf(HObject* parent) {
  const auto* image = dynamic_cast<const HBCImg*>(parent);
  const HFeZoomView& view = HFeParamFacade::GetZoomView();
  // The front end's box fills the live picture's area alone.
  constexpr int32_t kLiveArea = 0;
  if (!image || !image->GetParaRec().scanZoom || !view.on || image->GetConversionArea() != kLiveArea) return {};
  const HFeParamCalc* calc = HFeParamCalc::GetInstance();
  return PlaceScanZoomBoxOn(HDscCoefParam::GetInstance()->Area(kLiveArea), calc ? calc->DisplayDepthMm() : 0.0f,
                            view.lines, view.boxPoints);
}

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
         mailId == kRotationMail || mailId == kGestureMail || mailId == kShiftMail || mailId == kGeometryParaId;
}

HBeGeomTransPara::HBeGeomTransPara(HObject* image) : HObject(image, kLocalId) {}

void HBeGeomTransPara::OnMail(HMessage& record) {
  if (record.mailId == kFlipHMail) OnFlip(record, m_record.flags[0]);
  else if (record.mailId == kFlipVMail) OnFlip(record, m_record.flags[1]);
  else if (record.mailId == kRotationMail) OnRotation(record);
  else if (record.mailId == kToggleZoomMail) OnToggleZoom(record);
  else if (record.mailId == kZoomIndexMail) OnZoomIndex(record);
  else if (record.mailId == kGestureMail) OnGesture(record);
  else if (record.mailId == kShiftMail) OnShift(record);
  else if (record.mailId == kGeometryParaId) OnWholeRecord(record);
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
  m_remainder[0] = m_remainder[1] = 0;
  Update();
}

void HBeGeomTransPara::OnRotation(HMessage& record) {
  int32_t& rotation = m_record.values[kRotation];
  switch (ParaOpOf(record)) {
    case ParaOp::kQuery: case ParaOp::kQueryAlt: record.result = rotation; return;
    case ParaOp::kMaximum: record.result = 270; return;
    case ParaOp::kMinimum: record.result = 0; return;
    case ParaOp::kStep: record.result = 90; return;
    case ParaOp::kValueList: AnswerIntValueList(record, 270, 0, 90); return;
    case ParaOp::kNext: record.result = WrapDegrees(static_cast<int32_t>(record.data) + 90); return;
    case ParaOp::kPrevious: record.result = WrapDegrees(static_cast<int32_t>(record.data) - 90); return;
    case ParaOp::kStepUp: rotation = WrapDegrees(rotation + 90); break;
    case ParaOp::kStepDown: rotation = WrapDegrees(rotation - 90); break;
    // A knob turned n detents at once turns the picture n quarters.
    case ParaOp::kStepUpBy: rotation = WrapDegrees(rotation + 90 * static_cast<int32_t>(record.data % 4)); break;
    case ParaOp::kStepDownBy: rotation = WrapDegrees(rotation - 90 * static_cast<int32_t>(record.data % 4)); break;
    case ParaOp::kSet: rotation = WrapDegrees(static_cast<int32_t>(record.data) / 90 * 90); break;
    default: return;
  }
  record.result = rotation;
  m_remainder[0] = m_remainder[1] = 0;
  Update();
}

void HBeGeomTransPara::OnToggleZoom(HMessage& record) {
  HGeomTransValue& r = m_record;
  // The zoom is the user's from here.
  m_fitted = false;
  if (r.values[kZoomActive]) {
    r.ResetScaleAndOffsets();
  } else {
    r.values[kZoomActive] = 1;
    r.values[kZoomIndex] = 1;
    r.scale = ZoomOfIndex(1);
  }
  record.result = r.values[kZoomActive];
  m_remainder[0] = m_remainder[1] = 0;
  Update();
}

void HBeGeomTransPara::OnZoomIndex(HMessage& record) {
  switch (ParaOpOf(record)) {
    case ParaOp::kQuery: case ParaOp::kQueryAlt: record.result = m_record.values[kZoomIndex]; return;
    case ParaOp::kMaximum: record.result = kZoomSteps - 1; return;
    case ParaOp::kMinimum: record.result = 0; return;
    case ParaOp::kStep: record.result = 1; return;
    case ParaOp::kValueList: AnswerIntValueList(record, kZoomSteps - 1, 0, 1); return;
    default: break;
  }
  // A step is not this picture's to take: whatever the knob zooms now (the
  // zoomed B picture, the wide view's panorama) takes it.
  if (HObject* image = GetParent()) image->PublishMail(kZoomIndexMail, record.param, record.data);
}

void HBeGeomTransPara::OnWholeRecord(HMessage& record) {
  const auto* whole = reinterpret_cast<const HGeomTransValue*>(record.data);
  if (!whole) return;
  if (!(*whole == m_record)) m_record = *whole;
  m_remainder[0] = m_remainder[1] = 0;
  // As the sender shows it: its pans were kept within its own picture.
  Apply();
  SendValue();
}

void HBeGeomTransPara::OnGesture(HMessage& record) {
  // Gestures move only a zoomed picture.
  if (!m_record.values[kZoomActive]) return;
  const uint8_t op = ParaOpOf(record);
  if (op == kGesturePan) {
    const auto packed = static_cast<uint32_t>(record.data);
    Pan(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
  } else if (op == kGestureWheel && record.data) {
    Wheel(*reinterpret_cast<const HZoomWheelStep*>(record.data));
  }
}

float HBeGeomTransPara::PixelsPerUnit() const {
  float scale = 1.0f;
  if (const auto* image = dynamic_cast<const HBCImg*>(GetParent())) scale = image->GetDisplayScale();
  const float zoom = m_record.scale > 0 ? m_record.scale : 1.0f;
  return scale > 0 ? scale * zoom : zoom;
}

void HBeGeomTransPara::Pan(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  // The hand moves the picture as it is shown: undo the quarter turns and
  // the flips to get the move in the scan image's axes.
  const double theta = -m_record.values[kRotation] * 3.14159265358979323846 / 180.0;
  int32_t x = static_cast<int32_t>(dx * std::cos(theta) - dy * std::sin(theta));
  int32_t y = static_cast<int32_t>(dx * std::sin(theta) + dy * std::cos(theta));
  if (m_record.flags[0]) x = -x;
  if (m_record.flags[1]) y = -y;
  const float t = PixelsPerUnit();
  const int32_t moves[2] = {x, y};
  for (int32_t axis = 0; axis < 2; ++axis) {
    // The window moves against the hand, so the picture follows it.
    const float e = static_cast<float>(-moves[axis] + m_remainder[axis]) / t;
    const auto whole = static_cast<int32_t>(e);
    m_record.values[kPanX + axis] += whole;
    m_remainder[axis] = static_cast<int32_t>((e - static_cast<float>(whole)) * t);
  }
  Update();
}

void HBeGeomTransPara::OnShift(HMessage& record) {
  const uint8_t op = ParaOpOf(record);
  if (op == ParaOp::kQuery || op == ParaOp::kQueryAlt) {
    record.result = m_shift;
    return;
  }
  if (op != ParaOp::kSet || static_cast<int32_t>(record.data) == m_shift) return;
  m_shift = static_cast<int32_t>(record.data);
  Apply();
  auto* image = dynamic_cast<HImg*>(GetParent());
  if (!image) return;
  // What is drawn over the picture moves with it: its views hear a
  // geometry change (the value itself is not sent on, nothing else moved).
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  HChangeCollector::Record(
      HIdentifiableVariant(image->GetObjectId(), kGeometryParaId, 0, reinterpret_cast<intptr_t>(&m_record)));
  if (chief) chief->EndChange();
  // A standing picture gets no new frame to show it moved: it is drawn
  // again (a scanning one moves with its next frame).
  if (!image->IsLive()) HRealImgCmd::GetInstance().RedrawPictures();
}

void HBeGeomTransPara::Wheel(const HZoomWheelStep& step) {
  const int32_t steps = step.kind == 2 ? step.amount : -step.amount;
  const int32_t index = std::clamp(m_record.values[kZoomIndex] + steps, 0, kZoomSteps - 1);
  if (index == m_record.values[kZoomIndex]) return;
  m_record.values[kZoomIndex] = index;
  m_record.scale = ZoomOfIndex(index);
  m_remainder[0] = m_remainder[1] = 0;
  Update();
}

void HBeGeomTransPara::LimitPan() {
  // Unzoomed the pans have nothing to move.
  if (!m_record.values[kZoomActive]) {
    m_record.ResetScaleAndOffsets();
    return;
  }
  // Over a scanned box the pans centre it; the engine keeps the window in
  // the box's window.
  if (m_fitted) return;
  const float zoom = m_record.scale > 1.0f ? m_record.scale : 1.0f;
  constexpr float kHalf[2] = {400.0f, 240.0f};
  for (int32_t axis = 0; axis < 2; ++axis) {
    const auto reach = static_cast<int32_t>(kHalf[axis] - kHalf[axis] / zoom);
    m_record.values[kPanX + axis] = std::clamp(m_record.values[kPanX + axis], -reach, reach);
  }
}

void HBeGeomTransPara::Fit(uint8_t op) {
  HGeomTransValue& r = m_record;
  const HScanZoomPlace place = ScanZoomPlaceOf(GetParent());
  m_remainder[0] = m_remainder[1] = 0;
  if (!place.IsPlaced()) {
    if (!m_fitted) return;
    m_fitted = false;
    r.ResetScaleAndOffsets();
    Update();
    return;
  }
  const int32_t* box = place.box;
  const int32_t* window = place.window;
  // The pans move the zoomed window's middle from the box window's onto
  // the box's, in scan image units.
  r.values[kPanX] = static_cast<int32_t>(std::lround((box[0] + box[2] - window[0] - window[2]) / 2.0));
  r.values[kPanY] = static_cast<int32_t>(std::lround((box[1] + box[3] - window[1] - window[3]) / 2.0));
  if (op == ParaOp::kReset) {
    r.values[kZoomIndex] = r.values[kFitIndex];
  } else {
    r.values[kZoomActive] = 1;
    if (r.values[kZoomIndex] == r.values[kFitIndex]) {
      // The box window shows the box at most four times enlarged: a box
      // smaller than the window both ways is brought out to fill it.
      const double bw = box[2] - box[0], bh = box[3] - box[1];
      const double ww = window[2] - window[0], wh = window[3] - window[1];
      const double ratio = bw > 0 && bh > 0 && bw < ww && bh < wh ? std::min(ww / bw, wh / bh) : 1.0;
      const double c = std::min(ratio, 10.0);
      int32_t index = 0;
      while (index + 1 < kZoomSteps && kZoomTable[index + 1] <= c + 0.0001) ++index;
      r.values[kZoomIndex] = r.values[kFitIndex] = index;
    }
  }
  r.scale = ZoomOfIndex(r.values[kZoomIndex]);
  m_fitted = true;
  Apply();
  SendValue();
}

void HBeGeomTransPara::ResetToDefault() {
  m_fitted = false;
  m_record = HGeomTransValue{};
  m_remainder[0] = m_remainder[1] = 0;
  auto* image = dynamic_cast<HImg*>(GetParent());
  if (!image) return;
  const int32_t kind = image->GetImgType();
  int32_t found = 0;
  const intptr_t turn = QueryImagePreset(*this, kRotationMail, kind, found);
  if (found) m_record.values[kRotation] = WrapDegrees(static_cast<int32_t>(turn) / 90 * 90);
  const int32_t flipMails[2] = {kFlipHMail, kFlipVMail};
  for (int32_t i = 0; i < 2; ++i) {
    found = 0;
    const intptr_t flip = QueryImagePreset(*this, flipMails[i], kind, found);
    m_record.flags[i] = found && flip == 1 ? 1 : 0;
  }
  ReportToImage(*this, HImgIds::kNoteStoreDispValue, kGeometryParaId, reinterpret_cast<intptr_t>(&m_record));
  Apply();
}

void HBeGeomTransPara::SetTransform(const HGeomTransValue& record) {
  if (!(record == m_record)) m_record = record;
  m_remainder[0] = m_remainder[1] = 0;
}

void HBeGeomTransPara::Update() {
  LimitPan();
  Apply();
  SendValue();
}

void HBeGeomTransPara::SendValue() {
  HImgParaValue value{kGeometryParaId, 0, reinterpret_cast<intptr_t>(&m_record)};
  auto* image = dynamic_cast<HImg*>(GetParent());
  if (!image) return;
  // One batch, so that the views see the record and the zoom row together
  // (the keys reach here outside any batch).
  UltraImgSysChiefCtrl* chief = UltraImgSysChiefCtrl::GetInstance();
  if (chief) chief->BeginChange();
  image->SetDispParaValue(&value);
  // The image's value column shows the zoom's row while zoomed, with the
  // factor it stands at.
  const bool zoomed = m_record.values[kZoomActive] != 0;
  HChangeCollector::Record(HIdentifiableVariant(image->GetObjectId(), kZoomRowChange, 0, zoomed ? 1 : 0));
  if (zoomed) HChangeCollector::Record(HIdentifiableVariant(image->GetObjectId(), kZoomValueChange, 0, 0));
  if (chief) chief->EndChange();
}

void HBeGeomTransPara::Apply() {
  if (m_area < 0) return;
  const HGeomTransValue& r = m_record;
  // The shift moves the picture across the screen: like a pan by the hand,
  // the window moves against it, in the scan image's axes.
  const double theta = -r.values[kRotation] * 3.14159265358979323846 / 180.0;
  double x = m_shift * std::cos(theta), y = m_shift * std::sin(theta);
  if (r.flags[0]) x = -x;
  if (r.flags[1]) y = -y;
  const double t = PixelsPerUnit();
  const auto across = static_cast<int32_t>(std::lround(-x / t)), down = static_cast<int32_t>(std::lround(-y / t));
  HDscParamFacade::GetInstance()->SetViewTransform(m_area, r.values[kZoomActive] ? r.scale : 1.0f,
                                                   r.values[kPanY] + down, r.values[kPanX] + across,
                                                   r.values[kRotation] / 90, r.flags[0] != 0, r.flags[1] != 0);
}
