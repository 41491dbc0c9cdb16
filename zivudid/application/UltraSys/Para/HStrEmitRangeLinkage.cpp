/*
 * Turns a finished steering change into a move of the colour box or of the PW line and gate. The
 * base class takes the update mail, compares the steering's present angle with the remembered one
 * and calls Follow only when they differ. The two derived classes supply the code-to-angle table,
 * the condition for following and the move itself. Both rest on the SteerLinkage geometry, which
 * works in millimetres of depth and counts the sideways shift in lines.
 */
#include "zivudid/application/UltraSys/Para/HStrEmitRangeLinkage.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HCScanPara.h"
#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/Para/HSteerPara.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
double Radians(int32_t degrees) { return static_cast<double>(degrees) * kPi / 180.0; }
}  // namespace

double SteerLinkage::ShiftLines(int32_t fromDegrees, int32_t toDegrees, double depthMm, double lineMm) {
  if (!(lineMm > 0)) return 0;
  return -(std::tan(Radians(toDegrees)) - std::tan(Radians(fromDegrees))) * depthMm / lineMm;
}

// The distance along the line is the hypotenuse, hence the cosine; the factor 10 turns cm into mm.
double SteerLinkage::DepthMm(float alongCm, int32_t degrees) {
  return static_cast<double>(alongCm) * 10.0 * std::cos(Radians(degrees));
}

// Going from 0 to 10 degrees, 2 cm becomes 20 / 0.9848 / 10, about 2.03 cm: the more slanted line
// needs a longer way to the same depth.
float SteerLinkage::AlongNewLine(float centreCm, int32_t fromDegrees, int32_t toDegrees) {
  return static_cast<float>(DepthMm(centreCm, fromDegrees) / std::cos(Radians(toDegrees)) / 10.0);
}

HStrEmitRangeLinkage::HStrEmitRangeLinkage(HObject* parent, int32_t id, int32_t steerId, int32_t steerMail)
    : HObject(parent, id), m_steerId(steerId), m_steerMail(steerMail) {}

int32_t HStrEmitRangeLinkage::ReadSteerCode() {
  return static_cast<int32_t>(SendMail(m_steerId, m_steerMail, ParaOp::kQuery, 0));
}

void HStrEmitRangeLinkage::Init() {
  m_busy = 0;
  m_previousAngle = AngleOf(ReadSteerCode());
  // Set last: a linkage that was off goes on dropping updates until the new starting angle is in
  // place.
  m_enabled = 1;
}

void HStrEmitRangeLinkage::OnMail(HMessage& record) {
  // While off, every mail is dropped, including those the base class would handle.
  if (!m_enabled) return;
  if (record.mailId != kUpdateMail) {
    HObject::OnMail(record);
    return;
  }
  // A steering change that what this linkage writes sets off is its own.
  if (record.data != m_steerId || m_busy || !Wanted()) return;
  m_busy = 1;
  const int32_t angle = AngleOf(ReadSteerCode());
  // Before the first Init nothing was placed under a known steering.
  if (m_previousAngle != kNoAngle && angle != m_previousAngle) Follow(m_previousAngle, angle);
  // Stored even when Follow gave up early, so the next turn is measured from the present steering.
  m_previousAngle = angle;
  m_busy = 0;
}

// ------------------------------------------------------------- colour

HCStrEmitRangeLinkage::HCStrEmitRangeLinkage(HObject* parent)
    : HStrEmitRangeLinkage(parent, kObjectId, HCSteer::kObjectId, HCSteer::kMailId) {}

int32_t HCStrEmitRangeLinkage::AngleOf(int32_t code) const { return HFeParamFacade::GetCSteerAngle(code); }

bool HCStrEmitRangeLinkage::Wanted() { return SendMail(kSameWidthId, kSameWidthMail, ParaOp::kQuery, 0) == 0; }

void HCStrEmitRangeLinkage::Follow(int32_t fromDegrees, int32_t toDegrees) {
  auto* lines = dynamic_cast<HCDispLineRange*>(FindObjectById(HCDispLineRange::kObjectId));
  auto* points = dynamic_cast<HCDispPointRange*>(FindObjectById(HCDispPointRange::kObjectId));
  // A missing range object, one of another type, or points without bounds leave the box where it
  // is.
  if (!lines || !points || !points->HasBounds()) return;
  const HCDispPointRange::Image& image = points->GetImage();
  // The shift is exact only at one depth, so the middle of the box is taken. Points 100 to 300 at
  // 0.1 mm with origin 0 give 200 × 0.1 = 20 mm.
  const double centre = (points->First() + points->Last()) / 2.0;
  const double depthMm = centre * image.spacingMm + image.originMm;
  // The box moves in whole sixteenths, both ends alike.
  const double shift = std::trunc(SteerLinkage::ShiftLines(fromDegrees, toDegrees, depthMm,
                                                           HFeParamFacade::GetBLineSpacing()) * 16.0) / 16.0;
  // Truncation goes towards zero, so -11.76 becomes -11.75 and a drift under a sixteenth of a line
  // writes nothing.
  if (shift == 0) return;
  float first = lines->First() + static_cast<float>(shift), last = lines->Last() + static_cast<float>(shift);
  // Past the first line the box keeps its width from there.
  if (first < 0) {
    // Must come before first is cleared: -2 to 30 becomes 0 to 32.
    last -= first;
    first = 0;
  }
  lines->SetValue(HCDispLineRange::Pack(first, last));
}

// ------------------------------------------------------------- PW

HPwStrEmitRangeLinkage::HPwStrEmitRangeLinkage(HObject* parent)
    : HStrEmitRangeLinkage(parent, kObjectId, HPwSteer::kObjectId, HPwSteer::kMailId) {}

int32_t HPwStrEmitRangeLinkage::AngleOf(int32_t code) const { return HFeParamFacade::GetPwSteerAngle(code); }

bool HPwStrEmitRangeLinkage::Wanted() {
  return SendMail(kBoxOwnerId, kLinkKindMail, ParaOp::kQuery, 0) != kLineOnlyKind;
}

void HPwStrEmitRangeLinkage::Follow(int32_t fromDegrees, int32_t toDegrees) {
  const auto* gate = reinterpret_cast<const float*>(SendMail(kBoxOwnerId, kGateMail, ParaOp::kQuery, 0));
  if (!gate) return;
  // Copied before the sends below, as the answer is an address and not the value.
  const float centre = *gate;
  const double shift = SteerLinkage::ShiftLines(fromDegrees, toDegrees, SteerLinkage::DepthMm(centre, fromDegrees),
                                                HFeParamFacade::GetBLineSpacing());
  const double line = static_cast<double>(SendMail(kBoxOwnerId, kDLineMail, ParaOp::kQuery, 0)) / 16.0;
  float along = SteerLinkage::AlongNewLine(centre, fromDegrees, toDegrees);
  SendMail(kBoxOwnerId, kGateMail, ParaOp::kSet, reinterpret_cast<intptr_t>(&along));
  SendMail(kBoxOwnerId, kDLineMail, ParaOp::kSet, static_cast<intptr_t>(std::max(line + shift, 0.0) * 16.0));
}
