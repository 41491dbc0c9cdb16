#pragma once
// The cursors of the one-dimensional modes over the live B image: which one
// is current (PW, CW or M), whether it shows and holds the trackball, and
// how a trackball step moves it. The current mark control forwards to the
// control of its kind; those turn moves into steps of the cursor values and
// make the mark lines the B image areas show. Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/component/imaging/views/HMarkActivation.h"
#include "zivudid/component/imaging/views/HMarkLineShowing.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"

class HMouseResApplicant;

// The display-mode context's announcement of a mode entered, and the mail
// asking it to take the run mode before a claim of the trackball.
constexpr int32_t MARK_CONTROL_PW_ID = 3827;
constexpr int32_t MARK_CONTROL_CW_ID = 3828;
// The angle knob's turn, published by its function item (parameter 2 up,
// 3 down, data the steps), and the spectral angle controller it steps.
constexpr int32_t ANGLE_KNOB_MAIL = 2267;
constexpr int32_t SPECTRAL_ANGLE_CTRL_ID = 3940;

// Mails of the mark controls.
enum HMarkMail : int32_t {
  MARK_MAIL_ANGLE = 25088,
  MARK_MAIL_MOVE = 25279,
  MARK_MAIL_REACTIVATE = 4076,
};

// The cursor values' mails at the colour/Zivudid display range: parameter
// 2 steps up by the data, 3 down.
constexpr uint16_t MARK_OP_STEP_UP = 2, MARK_OP_STEP_DOWN = 3;
enum HMarkStepMail : int32_t {
  MARK_STEP_M_LINE = CURSOR_M_LINE_MAIL,
  MARK_STEP_D_LINE = CURSOR_D_LINE_MAIL,
  MARK_STEP_PW_GATE = CURSOR_PW_GATE_MAIL,
  MARK_STEP_CW_GATE = CURSOR_CW_GATE_MAIL,
};

// A trackball step turned into image directions: the B image's rotation
// (degrees) and mirrors. Components round half away from zero.
struct HTrackballTransform {
  bool leftRight = false;
  bool upDown = false;
  double angleDeg = 0;
  void Map(int32_t dx, int32_t dy, int32_t& x, int32_t& y) const;
};

// The trackball's two keys while a cursor or a finder holds it: a press and
// release clicks the cursor tool bar (left 16453, right 16452). Handle
// answers whether the mail was a key's, and sets its result.
class HTrackballKeys {
 public:
  bool Handle(HObject& holder, int32_t mailId, intptr_t& result);

 private:
  bool m_leftPressed = false;
  bool m_rightPressed = false;
};

class IMarkControl : public HObject {
 public:
  using HObject::HObject;
  virtual int32_t GetEnterModeMail() const = 0;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual void ShowLine() = 0;
  virtual void HideLine() = 0;
  virtual void Move(int32_t dx, int32_t dy) = 0;
  virtual bool IsShownOn(int32_t bImageId) = 0;
  virtual HMarkLine* CreateMarkLine(const HMarkShowingSpec& request) = 0;
  virtual HParaArea* CreateMarkParaArea(const HMarkParaAreaRequest& request) = 0;
  virtual bool HasAngle() const = 0;
  virtual int32_t GetAngle() const = 0;
  virtual bool OwnsTrackball() = 0;
  // The questions and requests of the B image areas, the same for all.
  void OnMail(HMessage& record) override;
};

// The control of one mark kind (children 3826 M, 3827 PW, 3828 CW).
class HKindMarkControl : public IMarkControl {
 public:
  HKindMarkControl(HObject* parent, int32_t kind);
  const char* GetClassName() const override;
  int32_t GetEnterModeMail() const override;
  void Activate() override {}
  void Deactivate() override {}
  // While the PW line shows, the angle knob steps its correction angle.
  void ShowLine() override;
  void HideLine() override;
  void OnMail(HMessage& record) override;
  // Line steps from dx; the gate or focus from dy (down the image is +).
  void Move(int32_t dx, int32_t dy) override;
  bool IsShownOn(int32_t) override { return true; }
  HParaArea* CreateMarkParaArea(const HMarkParaAreaRequest& request) override {
    return ::CreateMarkParaArea(m_kind, request);
  }
  HMarkLine* CreateMarkLine(const HMarkShowingSpec& request) override {
    return ::CreateMarkLine(m_kind, request);
  }
  bool HasAngle() const override { return m_kind != MARK_KIND_M; }
  int32_t GetAngle() const override;
  bool OwnsTrackball() override { return false; }
  int32_t GetKind() const { return m_kind; }

 private:
  int32_t m_kind;
};

class HCurrentMarkControl : public IMarkControl {
 public:
  explicit HCurrentMarkControl(HObject* parent);
  ~HCurrentMarkControl() override;
  const char* GetClassName() const override { return "HCurrentMarkControl"; }
  void OnMail(HMessage& record) override;
  // The pointer manager hands the trackball's mails to its holder here.
  intptr_t RouteMailA(HMessage& record) override {
    OnMail(record);
    return record.result;
  }
  void OnChildNotify(HChildMessage& record) override;

  int32_t GetEnterModeMail() const override { return m_current->GetEnterModeMail(); }
  // Claims the trackball for the current kind.
  void Activate() override;
  void Deactivate() override;
  void ShowLine() override;
  void HideLine() override;
  void Move(int32_t dx, int32_t dy) override { m_current->Move(dx, dy); }
  bool IsShownOn(int32_t bImageId) override;
  HMarkLine* CreateMarkLine(const HMarkShowingSpec& request) override { return m_current->CreateMarkLine(request); }
  HParaArea* CreateMarkParaArea(const HMarkParaAreaRequest& request) override {
    return m_current->CreateMarkParaArea(request);
  }
  bool HasAngle() const override { return m_current->HasAngle(); }
  int32_t GetAngle() const override { return m_current->GetAngle(); }
  bool OwnsTrackball() override;

  // The kind's control becomes current, keeping the claim and the line.
  void SwitchKind(int32_t kind);
  void Set2D(int32_t flag);
  void ShowMark();
  void HideMark();
  int32_t GetKind() const { return m_current->GetKind(); }
  bool IsActive() const { return m_active; }
  bool IsMarkVisible() const { return m_visible; }
  int32_t Get2D() const { return m_2d; }
  // Tells the lines and showings (change 2329) that state or place changed.
  void ReportChange(int32_t mailId, int32_t data) const;

 private:
  class Applicant;
  void HandleMail(HMessage& record);
  void TrackballMove(intptr_t data);
  HTrackballTransform BTransform() const;

  bool m_active = false;
  bool m_lineShown = false;
  bool m_visible = false;
  int32_t m_2d = 1;
  std::unique_ptr<Applicant> m_trackball;
  HKindMarkControl* m_current;
  HKindMarkControl* m_controls[3];
  HTrackballKeys m_keys;
};
