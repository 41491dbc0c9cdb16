/*
 * Routes input mails to whoever currently holds the matching resource: keyboard focus, touch
 * screen, knob, mode or pointer. OnMail answers control mails itself and leaves the rest to the
 * base manager; OnResourceMail prepares the record and hands it to the holder's owner, or to the
 * screen for claims with screenDispatch. The pointer manager adds state of its own: cursor
 * visibility with an idle counter, acceleration curves, and movement sums that a timer flushes.
 * Its NotifyLost, NotifyGained and PublishOwner bring that state in line when the holder changes.
 */
#include "zivudid/framework/arch/HInputResManager.h"

#include <cstdio>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/framework/arch/HAcceleratorStrategy.h"
#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "src/kernel/HResourceSpecs.h"

namespace {

constexpr int32_t kIdleTicksBeforeHide = 300;  // 3 s of 10-ms ticks
constexpr uint16_t kEraseKey = 8;
constexpr int32_t kDefaultCursorShape = 13;

HObject* OwnerOf(const ResUserInfo* claim) {
  return claim && claim->applicant ? claim->applicant->GetOwner() : nullptr;
}

// A pointer or touch claim; a claim made with a plain record reads as the
// defaults of a pointer claim.
const MouseResUserInfo& AsMouse(const ResUserInfo* claim) {
  // A null claim also ends up with the defaults, so callers may pass GetHolder() unchecked. The
  // shared record is read-only.
  static const MouseResUserInfo kDefaults;
  auto* mouse = dynamic_cast<const MouseResUserInfo*>(claim);
  return mouse ? *mouse : kDefaults;
}

// The low 16 bits are read as signed, so 40000 becomes -25536 and counts as no interval.
int16_t MoveInterval(const MouseResUserInfo& claim) { return static_cast<int16_t>(claim.moveInterval & 0xFFFF); }

// The low half carries x and the high half y, both signed: 0x0003FFFE is x = -2, y = 3. PackData
// therefore gets y first.
int16_t LowHalf(intptr_t data) { return static_cast<int16_t>(data & 0xFFFF); }
int16_t HighHalf(intptr_t data) { return static_cast<int16_t>((data >> 16) & 0xFFFF); }

// Input mails reach the owner through its panel applicant.
void ForwardToOwner(const ResUserInfo* claim, HMessage& record) {
  if (auto* panel = dynamic_cast<HPanelResApplicant*>(claim->applicant)) {
    panel->Forward(record);
  } else if (HObject* owner = OwnerOf(claim)) {
    owner->OnBroadcast(record);
  }
}

const ResUserInfo* RequestOf(const HMessage& record) { return reinterpret_cast<const ResUserInfo*>(record.data); }

}  // namespace

// ---------------------------------------------------------------- focus

void HFocusResManager::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_TYPED_TEXT) {
    DeliverTypedText(record);
    return;
  }
  if (record.mailId != INPUT_MAIL_KEY) {
    HResManager::OnMail(record);
    return;
  }
  // The input method sees every key first: 0 not its key, 1 consumed, more
  // when it composed text and the holder must first erase characters.
  intptr_t answer = SendMail(IME_MANAGER_ID, INPUT_MAIL_KEY, record.param, reinterpret_cast<intptr_t>(&record));
  if (answer == 1) return;
  if (answer != 0) {
    intptr_t erase = SendMail(IME_MANAGER_ID, INPUT_MAIL_ERASE_COUNT, 0, 0);
    // The erase keys go straight to the holder, since through OnMail the input method would see
    // them again. The key that caused them follows last.
    for (intptr_t i = 0; i < erase; ++i) {
      HMessage key;
      key.mailId = INPUT_MAIL_KEY;
      key.param = kEraseKey;
      OnResourceMail(key);
    }
  }
  OnResourceMail(record);
}

void HFocusResManager::DeliverTypedText(HMessage& record) {
  // A negative value carries the refused code point: -0x20AC is shown as U+20AC.
  if (record.data < 0) {
    // Refused where it is typed: kept, it would be another character in
    // every text, file and peer that reads it.
    char text[160];
    std::snprintf(text, sizeof text, Translate("The character U+%04X cannot be typed in the current language."),
                  static_cast<unsigned>(-record.data));
    ShowWarningBoxUi(text);
    return;
  }
  // The edits take it as the input method's text (mail 0x401e), past the
  // input method, which has composed nothing.
  // The value holds the character's bytes big-endian: one, two or four.
  const auto code = static_cast<uint32_t>(record.data);
  // The fifth byte stays zero and ends the text; 0xB0A1 becomes the bytes B0 A1. The buffer lives
  // on this stack frame, so a receiver that keeps the text must copy it before returning.
  char text[5] = {};
  const int32_t bytes = code > 0xFFFF ? 4 : code > 0xFF ? 2 : 1;
  for (int32_t i = 0; i < bytes; ++i) text[i] = static_cast<char>(code >> (8 * (bytes - 1 - i)) & 0xFF);
  HMessage typed = record;
  typed.mailId = 0x401e;
  typed.param = 0;
  typed.data = reinterpret_cast<intptr_t>(text);
  OnResourceMail(typed);
}

void HFocusResManager::OnResourceMail(HMessage& record) {
  ResUserInfo* holder = GetHolder();
  HObject* owner = OwnerOf(holder);
  if (!owner) return;
  record.sender = nullptr;
  record.receiver = reinterpret_cast<intptr_t>(owner);
  record.stop = 0;
  ForwardToOwner(holder, record);
}

// ---------------------------------------------------------- touch screen

void HTouchScreenResManager::OnResourceMail(HMessage& record) {
  ResUserInfo* holder = GetHolder();
  if (!holder) return;
  HObject* owner = OwnerOf(holder);
  // An owner without screenDispatch gets the mail directly, whatever its number. Otherwise the
  // screen gets it, but just for the touch range.
  if (owner && !AsMouse(holder).screenDispatch) {
    owner->RouteMailB(record);
    return;
  }
  if (m_screen && record.mailId >= INPUT_MAIL_TOUCH_FIRST && record.mailId <= INPUT_MAIL_TOUCH_LAST)
    SendMail(m_screen->GetObjectId(), record.mailId, 0, reinterpret_cast<intptr_t>(&record));
}

// ----------------------------------------------------------------- knobs

HMultiEncResManager::HMultiEncResManager(HObject* parent, int32_t id)
    : HPanelResManager(parent, id), m_defaultAccelerator(new HMultiEncoderAcceleratorstrategy) {}

HMultiEncResManager::~HMultiEncResManager() { delete m_defaultAccelerator; }

void HMultiEncResManager::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP)
    OnResourceMail(record);
  else
    HResManager::OnMail(record);
}

void HMultiEncResManager::OnResourceMail(HMessage& record) {
  ResUserInfo* holder = GetHolder();
  if (!holder) {
    // An unclaimed knob still acts through the function-item catalogue.
    PostUiInput2(KNOB_UNCLAIMED_ITEM, UI_INC_DEC, record.param == 2 ? 1 : -1);
    return;
  }
  if (record.param != 2 && record.param != 3) return;
  auto* claim = dynamic_cast<MultiEncoderResUserInfo*>(holder);
  // The claim's own curve wins over the default one, which the destructor deletes. The owner then
  // receives accelerated steps, unless the claim's dispatcher returns true and so ends the
  // delivery.
  HMultiEncoderAcceleratorstrategy* accelerator =
      claim && claim->accelerator ? claim->accelerator : m_defaultAccelerator;
  record.data = accelerator->Accelerate(static_cast<int32_t>(record.data));
  HObject* owner = OwnerOf(holder);
  if (!owner) return;
  record.sender = this;
  record.receiver = reinterpret_cast<intptr_t>(owner);
  record.stop = 0;
  if (claim && claim->dispatch && claim->dispatch->Dispatch(record)) return;
  ForwardToOwner(holder, record);
}

// ------------------------------------------------------------------ mode

void HModeResManager::OnMail(HMessage& record) {
  if (record.mailId != RES_MAIL_HOLDS_MODE) {
    HResManager::OnMail(record);
    return;
  }
  if (auto* mode = dynamic_cast<const ModeResUserInfo*>(GetHolder())) record.result = mode->modeValue;
}

// --------------------------------------------------------------- pointer

HMouseResManager::HMouseResManager(HObject* parent, HAbstractScreen* screen, int32_t id)
    : HPanelResManager(parent, id),
      m_flushTimer(new HInterruptDispatcher(GetObjectId(), INPUT_MAIL_FLUSH_MOVES, 0, 0)),
      m_screen(screen) {
  m_subscribed = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

HMouseResManager::~HMouseResManager() {
  if (m_subscribed) UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  delete m_flushTimer;
  // Both curves belong to the manager, whoever supplied them by mail.
  delete m_screenAccelerator;
  delete m_holderAccelerator;
}

HCursor* HMouseResManager::Cursor() const { return m_screen ? m_screen->GetCursor() : nullptr; }

MouseResUserInfo* HMouseResManager::FindClaim(const ResUserInfo& request) const {
  // The first match decides; if it is a plain record without pointer fields, the result is null
  // even when a later claim would match.
  for (ResUserInfo* claim : m_claims)
    if (Match(*claim, request)) return dynamic_cast<MouseResUserInfo*>(claim);
  return nullptr;
}

void HMouseResManager::SubscribeIdle() {
  if (!m_subscribed) m_subscribed = SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
}

void HMouseResManager::HideForIdle() {
  if (HCursor* cursor = Cursor()) cursor->Hide();
  // Unsubscribing stops the tick count while the cursor is hidden; SubscribeIdle resumes it when
  // the pointer moves. The flag lets that movement show the cursor again.
  m_hiddenByIdle = true;
  if (m_subscribed) {
    UnsubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
    m_subscribed = false;
  }
}

void HMouseResManager::EndPointerInteractionOfTarget() {
  if (m_screen && m_screen->GetPointerTarget()) m_screen->EndPointerInteraction(m_screen->GetPointerTarget());
}

void HMouseResManager::OnMail(HMessage& record) {
  ResUserInfo* holder = GetHolder();
  HCursor* cursor = Cursor();
  switch (record.mailId) {
    case LOOP_MAIL_IDLE_TICKS:
      m_idleTicks += static_cast<int32_t>(record.data);
      // Hides from tick 301 on, and just while the screen has a pointer target. Without one the
      // count goes on growing, so a target that appears later can lose the cursor on the next tick
      // mail.
      if (m_idleTicks > kIdleTicksBeforeHide && m_screen && m_screen->GetPointerTarget()) HideForIdle();
      return;

    case INPUT_MAIL_SCREEN_DISPATCH:
      if (holder) record.result = AsMouse(holder).screenDispatch ? 1 : 0;
      return;

    case RES_MAIL_CURSOR_POS: {
      auto* request = dynamic_cast<const MouseResUserInfo*>(RequestOf(record));
      if (!holder || !request) return;
      const MouseResUserInfo& held = AsMouse(holder);
      MouseResUserInfo* claim = FindClaim(*request);
      // The holder moves its visible cursor at once, and a waiting claim without screenDispatch
      // has the position stored. A request that fits neither moves the cursor if the holder leaves
      // dispatch to the screen or belongs to the screen itself.
      if (claim == holder) {
        if (held.cursorVisible && cursor) cursor->MoveTo(request->cursorX, request->cursorY);
      } else if (claim && !claim->screenDispatch) {
        // Applied when the claim regains the pointer.
        claim->cursorX = request->cursorX;
        claim->cursorY = request->cursorY;
      } else if (cursor && (held.screenDispatch || OwnerOf(holder) == m_screen)) {
        cursor->MoveTo(request->cursorX, request->cursorY);
      }
      return;
    }

    case RES_MAIL_CURSOR_SHOW: {
      auto* request = dynamic_cast<const MouseResUserInfo*>(RequestOf(record));
      if (!holder || !request) return;
      MouseResUserInfo* claim = FindClaim(*request);
      if (claim && claim == holder) {
        if (claim->screenDispatch) {
          if (request->cursorVisible && cursor) cursor->Show();
        } else if (cursor) {
          if (request->cursorVisible) {
            cursor->Show();
            claim->cursorVisible = true;
          } else if (cursor->IsShown()) {
            // HideForIdle sets the idle flag, but with cursorVisible false in the claim, movement
            // does not bring the cursor back.
            HideForIdle();
            claim->cursorVisible = false;
          }
        }
      } else if (claim && !claim->screenDispatch) {
        claim->cursorVisible = request->cursorVisible;
      }
      return;
    }

    case RES_MAIL_CURSOR_SHAPE: {
      auto* request = dynamic_cast<const MouseResUserInfo*>(RequestOf(record));
      if (!request) return;
      MouseResUserInfo* claim = FindClaim(*request);
      if (!claim || claim->screenDispatch) return;
      // A claim that does not hold the pointer just has its shape stored; NotifyGained sets it
      // later if the claim also restores its position.
      claim->cursorShape = request->cursorShape;
      if (claim == holder && cursor) cursor->SetStrategy(claim->cursorShape);
      return;
    }

    case INPUT_MAIL_FIRST_ACTIVE_CLAIM:
      for (ResUserInfo* claim : m_claims) {
        if (!claim->suspended && OwnerOf(claim) != m_screen) {
          record.result = reinterpret_cast<intptr_t>(claim);
          break;
        }
      }
      return;

    case INPUT_MAIL_GET_SCREEN_ACCEL:
      // The manager still owns what it returns here; a receiver must not delete it, and a later
      // set mail makes the pointer stale.
      record.result = reinterpret_cast<intptr_t>(m_screenAccelerator);
      return;
    case INPUT_MAIL_GET_HOLDER_ACCEL:
      record.result = reinterpret_cast<intptr_t>(m_holderAccelerator);
      return;
    case INPUT_MAIL_SET_SCREEN_ACCEL:
    case INPUT_MAIL_SET_HOLDER_ACCEL: {
      HMouseAcceleratorStrategy*& slot =
          record.mailId == INPUT_MAIL_SET_SCREEN_ACCEL ? m_screenAccelerator : m_holderAccelerator;
      auto* replacement = reinterpret_cast<HMouseAcceleratorStrategy*>(record.data);
      // Setting the same curve again must not delete it. A data value of 0 removes the curve, and
      // counts then pass unscaled unless the claim brings its own.
      if (replacement != slot) {
        delete slot;
        slot = replacement;
      }
      return;
    }
    case INPUT_MAIL_SCREEN_ACCEL_LEVEL:
      if (m_screenAccelerator) m_screenAccelerator->SetLevel(static_cast<int32_t>(record.data));
      return;
    case INPUT_MAIL_HOLDER_ACCEL_LEVEL:
      if (m_holderAccelerator) m_holderAccelerator->SetLevel(static_cast<int32_t>(record.data));
      return;

    case INPUT_MAIL_FLUSH_MOVES: {
      // Delivered even when nothing moved: the holder asked for a steady pace.
      if (!holder) return;
      HMessage move;
      move.mailId = INPUT_MAIL_MOVE;
      move.data = PackData(m_moveSumY, m_moveSumX);
      // The sums are already accelerated, so they bypass OnResourceMail, which would accelerate
      // them again and put them back into the sums.
      RouteToHolder(move);
      m_moveSumX = 0;
      m_moveSumY = 0;
      return;
    }

    case INPUT_MAIL_CURSOR_VISIBILITY:
      if (cursor && record.param == 1) {
        // The data value says hidden, not visible: 1 hides, 0 shows.
        if (record.data == 1)
          cursor->Hide();
        else if (record.data == 0)
          cursor->Show();
      }
      return;

    default:
      HResManager::OnMail(record);
  }
}

void HMouseResManager::OnResourceMail(HMessage& record) {
  const bool isMove = record.mailId == INPUT_MAIL_MOVE;
  if (isMove && m_screen) SendMail(m_screen->GetObjectId(), INPUT_MAIL_POINTER_ACTIVITY, 0, 1);
  ResUserInfo* holder = GetHolder();
  if (!holder) return;
  const MouseResUserInfo& claim = AsMouse(holder);

  if (record.data != 0) {
    SubscribeIdle();
    HCursor* cursor = Cursor();
    if (m_hiddenByIdle && claim.cursorVisible && cursor) {
      cursor->Show();
      m_hiddenByIdle = false;
    }
    m_idleTicks = 0;
    if (OwnerOf(holder)) {
      HMouseAcceleratorStrategy* accelerator = claim.accelerator;
      // The claim's own curve comes first, then the manager's curve for the screen or for the
      // holder. With the touch-screen option set, the counts stay as they are.
      if (!accelerator) accelerator = claim.screenDispatch ? m_screenAccelerator : m_holderAccelerator;
      if (accelerator && HProjectOption::GetInstance().GetValue(PROJECT_OPTION_TOUCH_SCREEN) == 0) {
        // A curve may leave an axis without movement unwritten.
        int16_t x = 0, y = 0;
        accelerator->Accelerate(LowHalf(record.data), HighHalf(record.data), x, y);
        record.data = PackData(y, x);
      }
    }
  }

  // A negative interval counts as none: it would never flush what it collects.
  if (isMove && MoveInterval(claim) > 0) {
    // With an interval set, reports of (3, 1) and (2, -1) reach the holder as one move of (5, 0)
    // when the flush mail comes. Other mails are not held back.
    m_moveSumX = static_cast<int16_t>(m_moveSumX + LowHalf(record.data));
    m_moveSumY = static_cast<int16_t>(m_moveSumY + HighHalf(record.data));
    return;
  }
  RouteToHolder(record);
}

void HMouseResManager::RouteToHolder(HMessage& record) {
  ResUserInfo* holder = GetHolder();
  if (!holder) return;
  const MouseResUserInfo& claim = AsMouse(holder);
  HCursor* cursor = Cursor();
  // Movement stays relative unless the claim asks for absolute positions; other pointer mails,
  // such as buttons, are converted either way.
  if (cursor && (claim.absolute || record.mailId != INPUT_MAIL_MOVE)) cursor->ToAbsolute(record);
  record.sender = nullptr;
  HObject* owner = OwnerOf(holder);
  if (!owner) return;
  record.receiver = reinterpret_cast<intptr_t>(owner);
  // Read before the announcement: a subscriber may release the claim, and the branch below no
  // longer touches its record.
  const bool screenDispatch = claim.screenDispatch;
  // Every pointer mail delivered to a holder is announced.
  PublishMail(INPUT_MAIL_POINTER_DELIVERED, 0, reinterpret_cast<intptr_t>(&record));
  if (screenDispatch) {
    if (m_screen) SendMail(m_screen->GetObjectId(), INPUT_MAIL_ROUTE_POINTER, 0, reinterpret_cast<intptr_t>(&record));
  } else {
    owner->RouteMailA(record);
  }
}

intptr_t HMouseResManager::Apply(const ResUserInfo& request) {
  const size_t before = m_claims.size();
  auto* mouse = dynamic_cast<const MouseResUserInfo*>(&request);
  if (mouse && mouse->toolButtonSpec) {
    mouse->toolButtonSpec->applicant = request.applicant;
    mouse->toolButtonSpec->tag = static_cast<int16_t>(request.tag);
    SendMail(CURSOR_COOL_BAR_ID, INPUT_MAIL_ADD_CURSOR_BUTTONS, 0, reinterpret_cast<intptr_t>(mouse->toolButtonSpec));
  }
  intptr_t result = HResManager::Apply(request);
  // Runs on the step from no claim to one, so a later claim does not show a hidden cursor at this
  // point.
  if (before == 0 && m_claims.size() == 1) {
    if (HCursor* cursor = Cursor()) {
      cursor->Show();
      m_hiddenByIdle = false;
    }
  }
  return result;
}

void HMouseResManager::Release(const ResUserInfo& request) {
  m_moveSumX = 0;
  m_moveSumY = 0;
  if (m_claims.empty() || !AnyMatch(request)) return;
  ResUserInfo* holder = GetHolder();
  // Worked out before the base class drops the claim, after which the old holder's record can no
  // longer be compared.
  const bool wasHolder = holder && Match(request, *holder);
  HCursor* cursor = Cursor();
  if (wasHolder && cursor) {
    const MouseResUserInfo& claim = AsMouse(holder);
    // The shape is reset just when the cursor still has the claim's own; one set by others since
    // then stays.
    if (!claim.screenDispatch && cursor->GetStrategy() == claim.cursorShape)
      cursor->SetShape(kDefaultCursorShape, 0);
  }
  SendMail(CURSOR_COOL_BAR_ID, INPUT_MAIL_DROP_CURSOR_BUTTONS, 0, reinterpret_cast<intptr_t>(request.applicant));
  HObject* releasingOwner = request.applicant ? request.applicant->GetOwner() : nullptr;
  HResManager::Release(request);
  if (m_screen) {
    ResUserInfo* now = GetHolder();
    // An interaction on the screen is ended when a graph object gives up the pointer and no claim
    // with screenDispatch follows it.
    if (wasHolder && (!now || !AsMouse(now).screenDispatch) && releasingOwner && releasingOwner->IsGraphObject() &&
        m_screen->GetPointerTarget())
      EndPointerInteractionOfTarget();
    if (!now && cursor) cursor->Hide();
  }
  SendTickMail();
}

int32_t HMouseResManager::Query(const ResUserInfo& request) {
  int32_t answer = HResManager::Query(request);
  // Answer 3 refines 2 for a holder with screenDispatch; without a holder the defaults of AsMouse
  // decide.
  if (answer == 2 && AsMouse(GetHolder()).screenDispatch) return 3;
  return answer;
}

void HMouseResManager::StoreCursorPosition(const ResUserInfo& claim) {
  HCursor* cursor = Cursor();
  // The record handed in may be a copy of the claim: store into the list.
  MouseResUserInfo* stored = FindClaim(claim);
  if (!cursor || !stored) return;
  stored->cursorX = cursor->GetX();
  stored->cursorY = cursor->GetY();
}

void HMouseResManager::NotifyLost(const ResUserInfo& previous, const ResUserInfo& current) {
  const MouseResUserInfo& prev = AsMouse(&previous);
  const MouseResUserInfo& cur = AsMouse(&current);
  // Owners behind screenDispatch are not told of the loss here. The screen's interaction is ended
  // instead, unless the new holder's owner is the pointer target itself or the new claim also uses
  // screenDispatch.
  if (prev.screenDispatch) {
    if (!cur.screenDispatch && m_screen && m_screen->GetPointerTarget() &&
        m_screen->GetPointerTarget() != OwnerOf(&current))
      EndPointerInteractionOfTarget();
    return;
  }
  // Has to run while the cursor still stands where the previous holder left it; NotifyGained uses
  // the stored position when that claim returns.
  if (prev.restorePosition && prev.cursorVisible && Cursor()) StoreCursorPosition(previous);
  if (HObject* owner = OwnerOf(&previous))
    owner->DelegateCallA(reinterpret_cast<intptr_t>(OwnerOf(&current)), current.tag, previous.tag);
}

void HMouseResManager::NotifyGained(const ResUserInfo& previous, const ResUserInfo& current) {
  const MouseResUserInfo& prev = AsMouse(&previous);
  const MouseResUserInfo& cur = AsMouse(&current);
  if (m_screen && m_screen->GetPointerTarget() && prev.screenDispatch && !cur.screenDispatch)
    EndPointerInteractionOfTarget();
  if (!cur.screenDispatch) {
    HCursor* cursor = Cursor();
    // A shape of 0 leaves the cursor's look alone. Shape and position are set before the owner is
    // told, so it finds the cursor in place.
    if (cur.restorePosition && cur.cursorVisible && cursor) {
      if (cur.cursorShape) cursor->SetStrategy(cur.cursorShape);
      cursor->MoveTo(cur.cursorX, cur.cursorY);
    }
    if (HObject* owner = OwnerOf(&current))
      owner->DelegateCallB(reinterpret_cast<intptr_t>(OwnerOf(&previous)), previous.tag, current.tag);
  }
  SendTickMail();
}

void HMouseResManager::PublishOwner() {
  // Movement collected for the old holder must not reach the new one, and the timer must not run
  // on with the old interval.
  m_moveSumX = 0;
  m_moveSumY = 0;
  m_flushTimer->Stop();
  if (ResUserInfo* holder = GetHolder()) {
    const MouseResUserInfo& claim = AsMouse(holder);
    HCursor* cursor = Cursor();
    if (claim.cursorVisible && cursor) {
      cursor->Show();
      m_hiddenByIdle = false;
      SubscribeIdle();
      m_idleTicks = 0;
    } else if (cursor && cursor->IsShown()) {
      HideForIdle();
    }
    int16_t interval = MoveInterval(claim);
    // An interval of 20 starts the timer with 20000. Without a holder or an interval it stays
    // stopped.
    if (interval > 0) m_flushTimer->Start(static_cast<uint32_t>(interval) * 1000u, false);
  }
  HResManager::PublishOwner();
}
