#pragma once
// When the colour or the spectrum's steering turns, what the user placed
// over a vessel would otherwise swing away from it: a steered line leaves
// the probe face at the same point but reaches a depth further along. The
// linkages move the colour box (colour steering) or the Zivudid line and
// its gate (PW steering) so that they stand over the same tissue at the
// same depth after the turn. The parameter controller tells them of a
// finished steering change (24432, the steering's id as data); during its
// full restore they are off, and the restore's end starts them again from
// the steering it set.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HCDspPara.h"
#include "zivudid/application/UltraSys/Para/HParaCtrl.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace SteerLinkage {
// The sideways shift, in lines, that keeps a point at depthMm over the same
// tissue when the steering turns from one angle to another (whole degrees);
// lineMm is the distance between two lines. 0 without a line distance.
double ShiftLines(int32_t fromDegrees, int32_t toDegrees, double depthMm, double lineMm);
// The depth (mm) a point alongCm down a line steered so lies at.
double DepthMm(float alongCm, int32_t degrees);
// Along the newly steered line, the distance (cm) that reaches the depth
// that distance cm reached along the old one.
float AlongNewLine(float centreCm, int32_t fromDegrees, int32_t toDegrees);
}  // namespace SteerLinkage

class HStrEmitRangeLinkage : public HObject {
 public:
  static constexpr int32_t kUpdateMail = ParaCtrlMail::kSteerLinkageUpdate;
  // Before any Init: an angle no steering has.
  static constexpr int32_t kNoAngle = -100;
  HStrEmitRangeLinkage(HObject* parent, int32_t id, int32_t steerId, int32_t steerMail);
  // Clears the busy flag, takes the steering's angle as the one to turn
  // from, and listens again.
  void Init();
  // Stops listening (a full restore is under way).
  void Disable() { m_enabled = 0; }
  bool IsEnabled() const { return m_enabled != 0; }
  int32_t GetPreviousAngle() const { return m_previousAngle; }
  void OnMail(HMessage& record) override;

 protected:
  virtual int32_t AngleOf(int32_t code) const = 0;
  // Moves what the steering carried (the new angle is remembered whether
  // or not it could).
  virtual void Follow(int32_t fromDegrees, int32_t toDegrees) = 0;
  // Whether this change is one to follow.
  virtual bool Wanted() { return true; }
  int32_t ReadSteerCode();

 private:
  int32_t m_steerId;
  int32_t m_steerMail;
  int32_t m_previousAngle = kNoAngle;
  uint8_t m_busy = 0;
  uint8_t m_enabled = 1;
};

// The colour box follows the colour steering, unless the box is tied to
// the B width.
class HCStrEmitRangeLinkage : public HStrEmitRangeLinkage {
 public:
  static constexpr int32_t kObjectId = 3658;
  static constexpr int32_t kSameWidthId = HBCSameWidth::kObjectId, kSameWidthMail = HBCSameWidth::kMailId;
  explicit HCStrEmitRangeLinkage(HObject* parent);
  const char* GetClassName() const override { return "HCStrEmitRangeLinkage"; }

 protected:
  int32_t AngleOf(int32_t code) const override;
  bool Wanted() override;
  void Follow(int32_t fromDegrees, int32_t toDegrees) override;
};

// The Zivudid line and the PW gate follow the PW steering, unless the box's
// owner has tied the line alone to the box.
class HPwStrEmitRangeLinkage : public HStrEmitRangeLinkage {
 public:
  static constexpr int32_t kObjectId = 3702;
  static constexpr int32_t kBoxOwnerId = CD_DISP_RANGE_ID, kLinkKindMail = CD_LINK_KIND_MAIL, kLineOnlyKind = 2;
  static constexpr int32_t kDLineMail = CURSOR_D_LINE_MAIL, kGateMail = CURSOR_PW_GATE_MAIL;
  explicit HPwStrEmitRangeLinkage(HObject* parent);
  const char* GetClassName() const override { return "HPwStrEmitRangeLinkage"; }

 protected:
  int32_t AngleOf(int32_t code) const override;
  bool Wanted() override;
  void Follow(int32_t fromDegrees, int32_t toDegrees) override;
};
