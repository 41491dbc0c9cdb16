
#include "zivudid/component/imaging/cine/HCinePlayerCtrl.h"

#include <optional>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/UltraSys/Para/HFeHolderManager.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/cine/HCinePlayer.h"
#include "zivudid/component/imaging/cine/HCineSyncTable.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/arch/HChangeBatch.h"
#include "src/kernel/HInputMails.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HInputEventRing.h"

namespace {
constexpr int32_t kLeftClick = CURSOR_BAR_MAIL_NEXT, kRightClick = CURSOR_BAR_MAIL_SELECT;
// The input event that review started: panel key 71 through the input
// ring, as the window's keys come (the input layer gives it its meaning).
// Through the key queue its value would be read as panel key 0, the
// Patient key.
constexpr int16_t kReviewStartedValue = 71;
}  // namespace

HCinePlayerCtrl::HCinePlayerCtrl(HObject* parent, HCineSyncTable* table, int32_t id)
    : HObject(parent, id),
      m_table(table),
      m_trackball(std::make_unique<HMouseResApplicantForUISC>(this, kTrackballManager)),
      m_knob(std::make_unique<HMultiEncoderResApplicant>(this, kKnobManager)) {
  ChangeState(std::make_unique<HCinemaStateOff>(*this));
}

HCinePlayerCtrl::~HCinePlayerCtrl() {
  ++m_depth;
  if (m_state) m_state->Exit();
  m_state.reset();
  m_retired.clear();
  // The applicants give back what they still hold as they go.
  m_trackball.reset();
  m_knob.reset();
}

template <class F>
bool HCinePlayerCtrl::Guarded(F&& call) {
  if (m_depth != 0) return false;
  ++m_depth;
  call();
  --m_depth;
  DeleteRetired();
  return true;
}

void HCinePlayerCtrl::DeleteRetired() {
  if (m_depth == 0) m_retired.clear();
}

void HCinePlayerCtrl::ChangeState(std::unique_ptr<HCinemaState> next) {
  if (!next) return;
  ++m_depth;
  if (m_state) {
    m_state->Exit();
    m_retired.push_back(std::move(m_state));
  }
  m_state = std::move(next);
  m_state->Enter();
  --m_depth;
  DeleteRetired();
}

void HCinePlayerCtrl::SetPlayer(HCinePlayer* player) {
  m_player = player;
  if (!player) return;
  const uint16_t oneFrame = player->GetFrameCount() == 1 ? 1 : 0;
  for (int32_t item : kOneFrameItems) SendMail(UI_CENTER_ID, UI_MAIL_SET_MASKED, oneFrame, item);
}

void HCinePlayerCtrl::EnterAutoOrOff() {
  if (m_player && m_player->HasCine()) {
    if (m_stateNumber != HCinemaState::kAuto) ChangeState(std::make_unique<HCinemaStateAuto>(*this));
  } else if (m_stateNumber != HCinemaState::kOff) {
    ChangeState(std::make_unique<HCinemaStateOff>(*this));
  }
}

void HCinePlayerCtrl::EnterManualOrOff(bool redraw) {
  if (m_player && m_player->HasCine()) {
    if (m_stateNumber != HCinemaState::kManual) ChangeState(std::make_unique<HCinemaStateManual>(*this));
    if (redraw && m_player) m_player->ShowCurrent();
    PostInputEvent(INPUT_FUNCTION, 0, kReviewStartedValue, 0);
  } else if (m_stateNumber != HCinemaState::kOff) {
    ChangeState(std::make_unique<HCinemaStateOff>(*this));
  }
}

void HCinePlayerCtrl::EnterOff(bool redraw) {
  if (m_stateNumber != HCinemaState::kOff) ChangeState(std::make_unique<HCinemaStateOff>(*this));
  if (redraw && m_player) m_player->ShowCurrent();
}

void HCinePlayerCtrl::Detach() {
  if (TrackballState() != 0) ReleaseTrackball();
  if (KnobState() != 0) ReleaseKnob();
  if (m_stateNumber != HCinemaState::kOff) ChangeState(std::make_unique<HCinemaStateOff>(*this));
  m_player = nullptr;
}

void HCinePlayerCtrl::StoreRange() {
  if (!m_player || !m_table || m_player->GetKindCode() < 0) return;
  m_table->StoreRange(m_player->GetKindCode(), m_player->GetRangeStart(), m_player->GetRangeEnd());
}

bool HCinePlayerCtrl::IsFrozen() { return SendMail(IMAGING_SYSTEM_ID, MAIL_IMAGING_STOPPED, 0, 0) != 0; }

int32_t HCinePlayerCtrl::TrackballState() { return m_trackball ? m_trackball->Query(RES_TAG_ANY) : 0; }
int32_t HCinePlayerCtrl::KnobState() { return m_knob ? m_knob->Query(RES_TAG_ANY) : 0; }

intptr_t HCinePlayerCtrl::AcquireTrackball() {
  // The states do their own acceleration: the counts come unchanged.
  MouseResUserInfo request;
  request.applicant = m_trackball.get();
  request.tag = 0;
  request.priority = RES_DEFAULT_PRIORITY;
  request.absolute = false;
  request.screenDispatch = false;
  request.cursorVisible = false;
  request.restorePosition = true;
  request.accelerator = new HUnchangeMouseAcceleratorStrategy;
  return SendMail(kTrackballManager, RES_MAIL_APPLY, 0, reinterpret_cast<intptr_t>(&request));
}

intptr_t HCinePlayerCtrl::AcquireKnob() { return m_knob->Apply(0, 2, nullptr, nullptr); }
void HCinePlayerCtrl::ReleaseTrackball() { m_trackball->Release(RES_TAG_ANY); }
void HCinePlayerCtrl::ReleaseKnob() { m_knob->Release(RES_TAG_ANY); }

void HCinePlayerCtrl::OnBroadcast(HMessage& record) {
  if (record.mailId != INPUT_MAIL_KNOB_STEP) {
    HObject::OnBroadcast(record);
    return;
  }
  HChiefChangeScope batch;
  Guarded([&] { m_state->OnMail(record); });
}

namespace {

// A key's request that moves the frame on show or the range's marks, or
// changes the play speed: what it changes reaches the views (the cine bar
// under the picture) together at its end, as a knob turn's does. Questions
// open no batch.
bool MovesTheCine(const HMessage& record) {
  constexpr int32_t kSpeedUp = 2, kSpeedDown = 3, kSpeedSet = 4;
  switch (record.mailId) {
    case HCineMail::kFirst:
    case HCineMail::kLast:
    case HCineMail::kMarkStart:
    case HCineMail::kMarkEnd:
    case HCineMail::kStepOne:
    case HCineMail::kStepBackOne:
      return true;
    case HCineMail::kSpeed: {
      const int32_t op = record.param & 0xFF;
      return op == kSpeedUp || op == kSpeedDown || op == kSpeedSet;
    }
    default:
      return false;
  }
}

// A question of the play speed, its range or its step: it changes nothing.
bool AsksTheSpeed(const HMessage& record) {
  constexpr int32_t kOpQuery = 9, kOpMax = 76, kOpMin = 77, kOpStep = 78;
  const int32_t op = record.param & 0xFF;
  return record.mailId == HCineMail::kSpeed && (op == kOpQuery || op == kOpMax || op == kOpMin || op == kOpStep);
}

}  // namespace

void HCinePlayerCtrl::OnMail(HMessage& record) {
  // The speed's key asks its range again when the control announces a new
  // speed, that is from within the control's own change, where the guard
  // refuses every mail: refused, the key read no range and lost its bar.
  // A question changes no state, so it is answered at any depth.
  if (AsksTheSpeed(record)) {
    if (m_state) m_state->OnMail(record);
    return;
  }
  std::optional<HChiefChangeScope> batch;
  if (MovesTheCine(record)) batch.emplace();
  switch (record.mailId) {
    case HCineMail::kStepOne:
      if (m_player) m_player->Step(1);
      return;
    case HCineMail::kStepBackOne:
      if (m_player) m_player->StepBack(1);
      return;
    case RES_MAIL_LOST:
    case RES_MAIL_GAINED: {
      HChiefChangeScope batch;
      Guarded([&] { m_state->OnMail(record); });
      return;
    }
    case LOOP_MAIL_IDLE_TICKS:
    case INPUT_MAIL_CLOSE:
    case HCineMail::kMenu:
    case HCineMail::kFreeze:
    case HCineMail::kFrameCount:
    case HCineMail::kGoToFrame:
    case HCineMail::kTotalTime:
    case HCineMail::kSpeed:
    case HCineMail::kPlay:
    case HCineMail::kFirst:
    case HCineMail::kLast:
    case HCineMail::kStep:
    case HCineMail::kHasFrames:
    case HCineMail::kCurrent:
    case HCineMail::kMarkStart:
    case HCineMail::kMarkEnd:
      Guarded([&] { m_state->OnMail(record); });
      return;
    default:
      return;
  }
}

bool HCinePlayerCtrl::Click(uint8_t& armed, int32_t mail) {
  if (!armed) return false;
  armed = 0;
  SendMail(kCursorButtons, mail, 0, kToolButtonId);
  return true;
}

void HCinePlayerCtrl::DelegateCallA(intptr_t, intptr_t, intptr_t) {
  HChiefChangeScope batch;
  Guarded([&] { m_state->OnTrackballLost(); });
}

void HCinePlayerCtrl::DelegateCallB(intptr_t, intptr_t, intptr_t) {
  HChiefChangeScope batch;
  Guarded([&] { m_state->OnTrackballRegained(); });
}

intptr_t HCinePlayerCtrl::HandleMailA(HMessage& record, uint8_t) {
  HChiefChangeScope batch;
  switch (record.mailId) {
    case INPUT_MAIL_MOVE:
      Guarded([&] { m_state->OnMail(record); });
      return 2;
    case INPUT_MAIL_LEFT_BUTTON:
      m_leftArmed = 1;
      return 1;
    case GM_LBUTTON_UP:
      Click(m_leftArmed, kLeftClick);
      return 1;
    case INPUT_MAIL_RIGHT_BUTTON:
      m_rightArmed = 1;
      return 1;
    case GM_RBUTTON_UP:
      // A release without its press asks for the knob.
      if (!Click(m_rightArmed, kRightClick) && !KnobHeld()) AcquireKnob();
      return 1;
    default:
      return HObject::HandleMailA(record, 1);
  }
}
