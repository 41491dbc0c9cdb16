
#include "zivudid/component/imaging/marks/HMarkControls.h"

#include <cmath>
#include <cstdlib>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HDispFormatPara.h"
#include "zivudid/application/UltraSys/SysCtrl/HChangeCollector.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/framework/arch/HInputResManager.h"

namespace {

constexpr uint16_t kTrackballTag = 0;
constexpr int32_t kTrackballPriority = 2;

// What differs between the three kinds: the mail that enters the kind's
// mode, the mail stepping the cursor line and the one stepping its depth
// (none for M), and the control's object id and name.
struct KindRow {
  int32_t objectId;
  const char* name;
  int32_t enterMail;
  int32_t lineMail;
  int32_t depthMail;
};
constexpr KindRow kKinds[] = {
    {MARK_CONTROL_PW_ID, "HPwMarkControl", 25042, MARK_STEP_D_LINE, MARK_STEP_PW_GATE},
    {MARK_CONTROL_CW_ID, "HCwMarkControl", 25045, MARK_STEP_D_LINE, MARK_STEP_CW_GATE},
    {M_MARK_CONTROL_ID, "HMMarkControl", 25040, MARK_STEP_M_LINE, 0},
};

int32_t RoundAway(double v) { return static_cast<int16_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

void RefreshPatches() {
  for (int32_t kind : {MARK_KIND_PW, MARK_KIND_CW, MARK_KIND_M}) MarkActivationPatch(kind)->Refresh();
}

}  // namespace

void HTrackballTransform::Map(int32_t dx, int32_t dy, int32_t& x, int32_t& y) const {
  const double a = -angleDeg * 2 * 3.1415926 / 360;
  double rx = dx * std::cos(a) - dy * std::sin(a);
  double ry = dx * std::sin(a) + dy * std::cos(a);
  if (leftRight) rx = -rx;
  if (upDown) ry = -ry;
  x = RoundAway(rx);
  y = RoundAway(ry);
}

bool HTrackballKeys::Handle(HObject& holder, int32_t mailId, intptr_t& result) {
  constexpr int32_t kClick = 0x1C, kLeftClick = CURSOR_BAR_MAIL_NEXT, kRightClick = CURSOR_BAR_MAIL_SELECT;
  const bool left = mailId == INPUT_MAIL_LEFT_BUTTON || mailId == INPUT_MAIL_LEFT_BUTTON + 1;
  const bool right = mailId == INPUT_MAIL_RIGHT_BUTTON || mailId == INPUT_MAIL_RIGHT_BUTTON + 1;
  if (!left && !right) return false;
  bool& pressed = left ? m_leftPressed : m_rightPressed;
  if (mailId == INPUT_MAIL_LEFT_BUTTON || mailId == INPUT_MAIL_RIGHT_BUTTON) {
    pressed = true;
    result = 1;
    return true;
  }
  result = pressed ? 1 : 0;
  if (pressed) holder.SendMail(CURSOR_COOL_BAR_ID, left ? kLeftClick : kRightClick, 0, kClick);
  pressed = false;
  return true;
}

// ---------------------------------------------------------------- IMarkControl

void IMarkControl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MARK_QUERY_SHOW_LINE:
      record.result = IsShownOn(static_cast<int32_t>(record.data)) ? 1 : 0;
      return;
    case MARK_CREATE_LINE: {
      const auto* request = reinterpret_cast<const HMarkShowingSpec*>(record.data);
      record.result = request ? reinterpret_cast<intptr_t>(CreateMarkLine(*request)) : 0;
      return;
    }
    case MARK_CREATE_PARA_AREA: {
      // The showing that asks owns the area it gets.
      const auto* request = reinterpret_cast<const HMarkParaAreaRequest*>(record.data);
      record.result = request ? reinterpret_cast<intptr_t>(CreateMarkParaArea(*request)) : 0;
      return;
    }
    case MARK_MAIL_ANGLE:
      record.result = HasAngle() ? 0x10000 + static_cast<uint16_t>(GetAngle()) : 0;
      return;
    default:
      HObject::OnMail(record);
  }
}

// ---------------------------------------------------------------- kinds

HKindMarkControl::HKindMarkControl(HObject* parent, int32_t kind)
    : IMarkControl(parent, kKinds[kind].objectId), m_kind(kind) {}

const char* HKindMarkControl::GetClassName() const { return kKinds[m_kind].name; }

int32_t HKindMarkControl::GetEnterModeMail() const { return kKinds[m_kind].enterMail; }

void HKindMarkControl::Move(int32_t dx, int32_t dy) {
  const KindRow& row = kKinds[m_kind];
  SendMail(CD_DISP_RANGE_ID, row.lineMail, dx > 0 ? MARK_OP_STEP_UP : MARK_OP_STEP_DOWN, std::abs(dx));
  if (row.depthMail != 0) SendMail(CD_DISP_RANGE_ID, row.depthMail, dy < 0 ? MARK_OP_STEP_DOWN : MARK_OP_STEP_UP, std::abs(dy));
}

void HKindMarkControl::ShowLine() {
  if (m_kind == MARK_KIND_PW) SubscribeMail(ANGLE_KNOB_MAIL, ANY_SENDER);
}

void HKindMarkControl::HideLine() {
  if (m_kind == MARK_KIND_PW) UnsubscribeMail(ANGLE_KNOB_MAIL, ANY_SENDER);
}

void HKindMarkControl::OnMail(HMessage& record) {
  if (record.mailId != ANGLE_KNOB_MAIL || m_kind != MARK_KIND_PW) {
    IMarkControl::OnMail(record);
    return;
  }
  const uint16_t op = record.param & 0xFF;
  if (op != MARK_OP_STEP_UP && op != MARK_OP_STEP_DOWN) return;
  // A picture mirrored one way turns the knob's sense with it; mirrored
  // both ways it turns back.
  const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID);
  const bool reversed = b && (b->IsLeftRightFlipped() != b->IsUpDownFlipped());
  const uint16_t step = reversed ? (op == MARK_OP_STEP_UP ? MARK_OP_STEP_DOWN : MARK_OP_STEP_UP) : op;
  const intptr_t steps = record.data < 0 ? -record.data : record.data;
  record.result = SendMail(SPECTRAL_ANGLE_CTRL_ID, SPECTRAL_ANGLE_MAIL, step, steps);
}

int32_t HKindMarkControl::GetAngle() const {
  const HMarkImgQuery* face =
      QueryMarkImage(m_kind == MARK_KIND_PW ? 3813 : 3814);
  if (!face) return 0;
  return m_kind == MARK_KIND_PW ? face->GetPwAngle() : face->GetCwAngle();
}

// ---------------------------------------------------------------- current

// The trackball claim; losing or regaining it changes the lines' colour.
class HCurrentMarkControl::Applicant : public HMouseResApplicant {
 public:
  explicit Applicant(HCurrentMarkControl* owner) : HMouseResApplicant(owner, MOUSE_MANAGER_ID), m_control(owner) {}
  void OnLost(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    HMouseResApplicant::OnLost(other, otherTag, ownTag);
    m_control->ReportChange(MARK_CHANGE_CURRENT, 0);
    RefreshPatches();
  }
  void OnGained(HResourceApplicant* other, uint16_t otherTag, uint16_t ownTag) override {
    HMouseResApplicant::OnGained(other, otherTag, ownTag);
    m_control->ReportChange(MARK_CHANGE_CURRENT, 0);
    RefreshPatches();
  }

 private:
  HCurrentMarkControl* m_control;
};

HCurrentMarkControl::HCurrentMarkControl(HObject* parent)
    : IMarkControl(parent, CURRENT_MARK_CONTROL_ID), m_trackball(std::make_unique<Applicant>(this)) {
  for (int32_t kind : {MARK_KIND_M, MARK_KIND_PW, MARK_KIND_CW}) m_controls[kind] = new HKindMarkControl(this, kind);
  m_current = m_controls[MARK_KIND_PW];
}

HCurrentMarkControl::~HCurrentMarkControl() {
  // The claim goes before the controls it forwards to.
  m_trackball.reset();
}

void HCurrentMarkControl::ReportChange(int32_t mailId, int32_t data) const {
  HChangeCollector::Record(HIdentifiableVariant(CURRENT_MARK_CONTROL_ID, mailId, 0, data));
}

void HCurrentMarkControl::Activate() {
  if (m_active) return;
  SendMail(DISP_MODE_CONTEXT_ID, HParaMDBDispFormat::kRebindMail, 0, 0);
  m_trackball->Apply(false, false, kTrackballTag, kTrackballPriority, false, nullptr, true, nullptr, 0);
  m_current->Activate();
  m_trackball->Apply(false, false, kTrackballTag, kTrackballPriority, false, nullptr, true, nullptr, 0);
  m_active = true;
  ReportChange(MARK_CHANGE_CURRENT, 0);
  RefreshPatches();
}

void HCurrentMarkControl::Deactivate() {
  if (!m_active) return;
  m_trackball->Release(RES_TAG_ANY);
  m_current->Deactivate();
  m_active = false;
  ReportChange(MARK_CHANGE_CURRENT, 0);
  RefreshPatches();
}

void HCurrentMarkControl::ShowLine() {
  if (m_lineShown) return;
  m_current->ShowLine();
  m_lineShown = true;
}

void HCurrentMarkControl::HideLine() {
  if (!m_lineShown) return;
  m_current->HideLine();
  m_lineShown = false;
}

void HCurrentMarkControl::ShowMark() {
  m_visible = true;
  ShowLine();
  ReportChange(MARK_MAIL_VISIBLE, 1);
}

void HCurrentMarkControl::HideMark() {
  m_visible = false;
  HideLine();
  ReportChange(MARK_MAIL_VISIBLE, 0);
}

void HCurrentMarkControl::SwitchKind(int32_t kind) {
  if (kind < MARK_KIND_PW || kind > MARK_KIND_M || m_controls[kind] == m_current) return;
  const bool wasActive = m_active, wasShown = m_lineShown;
  if (wasActive) Deactivate();
  if (wasShown) HideLine();
  m_current = m_controls[kind];
  if (wasActive) Activate();
  if (wasShown) ShowLine();
  ReportChange(MARK_MAIL_KIND_CHANGED, kind);
  PublishMail(MARK_CHANGE_CURRENT, 0, 0);
  RefreshPatches();
}

void HCurrentMarkControl::Set2D(int32_t flag) {
  if (flag == m_2d) return;
  m_2d = flag;
  ReportChange(MARK_MAIL_2D, flag);
}

bool HCurrentMarkControl::IsShownOn(int32_t bImageId) {
  if (!m_visible) return false;
  if (m_2d == 1) {
    const HViewImgQuery* face = QueryViewImage(bImageId, IMG_PROXY_OWN);
    if (!face || !face->IsLive()) return false;
  }
  return m_current->IsShownOn(bImageId);
}

bool HCurrentMarkControl::OwnsTrackball() {
  return m_trackball->Query(RES_TAG_ANY) == 2 || m_current->OwnsTrackball();
}

HTrackballTransform HCurrentMarkControl::BTransform() const {
  HTrackballTransform t;
  // The hand moves the mark on the screen: on a flipped picture the scan's
  // lines or depths run the other way along the flipped axis, on a turned
  // one along the turned axes.
  if (const HMarkImgQuery* b = QueryMarkImage(B_TRANSMITTER_ID)) {
    t.leftRight = b->IsLeftRightFlipped();
    t.upDown = b->IsUpDownFlipped();
    t.angleDeg = b->GetRotation();
  }
  return t;
}

void HCurrentMarkControl::TrackballMove(intptr_t data) {
  const int32_t dx = StepX(data), dy = StepY(data);
  if (dx == 0 && dy == 0) return;
  int32_t x = 0, y = 0;
  BTransform().Map(dx, dy, x, y);
  Move(x, y);
}

void HCurrentMarkControl::OnMail(HMessage& record) {
  // Input reaches the imaging objects inside one change batch, so that the
  // lines learn of the values it moved once, at its end.
  switch (record.mailId) {
    case INPUT_MAIL_MOVE:
    case MARK_MAIL_MOVE_ROTATED:
    case MARK_MAIL_MOVE:
    case INPUT_MAIL_LEFT_BUTTON:
    case INPUT_MAIL_LEFT_BUTTON + 1:
    case INPUT_MAIL_RIGHT_BUTTON:
    case INPUT_MAIL_RIGHT_BUTTON + 1: {
      HChiefChangeScope batch;
      HandleMail(record);
      return;
    }
    default:
      HandleMail(record);
  }
}

void HCurrentMarkControl::HandleMail(HMessage& record) {
  switch (record.mailId) {
    case MARK_QUERY_KIND_MAIL:
      record.result = GetKind();
      return;
    case MARK_QUERY_ACTIVATED_MAIL:
      record.result = m_active ? 1 : 0;
      return;
    case MARK_QUERY_IS_ACTIVE_MAIL: {
      const HViewImgQuery* b = QueryViewImage(B_TRANSMITTER_ID, IMG_PROXY_OWN);
      record.result = record.param <= MARK_KIND_M && record.param == GetKind() && b && b->GetImgId() == record.data &&
                              OwnsTrackball()
                          ? 1
                          : 0;
      return;
    }
    case AM_MAIL_REACTIVATE:
      if (m_trackball->Query(RES_TAG_ANY) == 1) {
        m_trackball->ResumeClaim(RES_TAG_ANY);
        ReportChange(MARK_CHANGE_CURRENT, 0);
      }
      return;
    case MARK_MAIL_MOVE_ROTATED:
      TrackballMove(record.data);
      return;
    case MARK_MAIL_MOVE:
      if (StepX(record.data) != 0 || StepY(record.data) != 0) Move(StepX(record.data), StepY(record.data));
      return;
    case INPUT_MAIL_MOVE:
      if (!OwnsTrackball()) return HObject::OnMail(record);
      TrackballMove(record.data);
      record.result = 1;
      return;
    default:
      if (!m_keys.Handle(*this, record.mailId, record.result)) IMarkControl::OnMail(record);
  }
}

void HCurrentMarkControl::OnChildNotify(HChildMessage& record) {
  if (record.mailId != MARK_MAIL_REACTIVATE) return IMarkControl::OnChildNotify(record);
  if (!m_active) return;
  Deactivate();
  Activate();
}
