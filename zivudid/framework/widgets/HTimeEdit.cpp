
/*
 * Reads, writes and steps a time of day held as text in the fields of a format edit, and keeps it
 * level with the system clock until m_editing is set. The getters parse the field text afresh, so
 * there is no second copy of the time to keep in step. Arrow notifications, the up and down keys
 * and knob broadcasts all end in StepField, which picks the unit by comparing field pointers.
 * Clock mails go to FollowClock, which writes nothing while m_editing is 1. A format change
 * rebuilds the fields and writes the same time back.
 */
#include "zivudid/framework/widgets/HTimeEdit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HResManager.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditTextField.h"

namespace {

constexpr int32_t kArrowWidth = 28;
// One millisecond under 30 minutes (1800000): the largest gap at which FollowClock still
// overwrites the shown time.
constexpr int32_t kHalfHourMs = 1799999;
// A larger gap counts as a midnight crossing: 23:59:59 shown is 86399000 ms, so a clock at 0 ms is
// 86399000 away, just above this limit.
constexpr int32_t kMidnightMs = 86398999;

HEditTextField* Separator(const char* text) {
  auto* f = new HEditTextField(static_cast<int32_t>(std::strlen(text)), text, true);
  f->SetSelectable(false);
  return f;
}

HEditTextField* Number(const char* placeholder, int32_t min, int32_t max) {
  auto* f = new HEditTextField(2, placeholder, false);
  f->SetValidator(new HIntValidator(min, max));
  return f;
}

// Two ASCII digits, else -1.
int32_t ReadTwoDigits(const HEditTextField* field) {
  if (!field) return -1;
  const std::string t = field->GetText();
  if (t.size() < 2 || t[0] < '0' || t[0] > '9' || t[1] < '0' || t[1] > '9') return -1;
  // 528 is 10 * '0' + '0' in ASCII (480 + 48), taken off once for both digits: "37" gives 510 + 55
  // - 528 = 37.
  return 10 * t[0] + t[1] - 528;
}

void WriteTwoDigits(HEditTextField* field, int32_t value) {
  if (!field) return;
  char text[16];
  // The text must fill two characters, since ReadTwoDigits rejects a shorter one: 7 is written as
  // "07" and 12 as "12".
  std::snprintf(text, sizeof text, value < 10 ? "0%d" : "%2d", value);
  field->SetText(text);
}

int32_t InRange(int32_t v, int32_t max) { return v >= 0 && v <= max ? v : -1; }

// The added count keeps the result from going negative, because % keeps the sign of the dividend:
// Wrap(-1, 60) is (-1 + 60) % 60 = 59, and Wrap(60, 60) is 0.
int32_t Wrap(int32_t v, int32_t count) { return ((v % count) + count) % count; }

}  // namespace

// ------------------------------------------------------------------ format

HTimeEditFormat::HTimeEditFormat(HFormatEditText* owner, int32_t format) : m_owner(owner) { Build(format); }

// Adds to the fields the owner already has, so SetFormat clears them first. m_format has to be set
// before IsTwelveHour is asked, which reads it.
void HTimeEditFormat::Build(int32_t format) {
  m_format = format;
  const bool twelve = IsTwelveHour();
  m_hour = Number("hh", twelve ? 1 : 0, twelve ? 12 : 23);
  m_minute = Number("mm", 0, 59);
  m_second = Number("ss", 0, 59);
  // Null in the 24-hour formats. It holds two spaces until SetHour writes it, and GetHour takes
  // any text but "PM" as morning.
  m_amPm = twelve ? new HEditTextField(2, "  ", true) : nullptr;
  const bool amPmFirst = format == 1 || format == 3;
  if (m_amPm && amPmFirst) {
    m_owner->InsertField(m_amPm, -1);
    m_owner->InsertField(Separator(" "), -1);
  }
  m_owner->InsertField(m_hour, -1);
  m_owner->InsertField(Separator(":"), -1);
  m_owner->InsertField(m_minute, -1);
  m_owner->InsertField(Separator(":"), -1);
  m_owner->InsertField(m_second, -1);
  if (m_amPm && !amPmFirst) {
    m_owner->InsertField(Separator(" "), -1);
    m_owner->InsertField(m_amPm, -1);
  }
}

// Converts to 0 to 23. A shown 12 counts as 0 before PM adds its 12, so "12 AM" gives 0, "12 PM"
// gives 12 and "01 PM" gives 13.
int32_t HTimeEditFormat::GetHour() const {
  int32_t h = ReadTwoDigits(m_hour);
  if (h < 0) return -1;
  if (IsTwelveHour()) {
    if (h == 12) h = 0;
    if (m_amPm && m_amPm->GetText() == "PM") h += 12;
  }
  return InRange(h, 23);
}

int32_t HTimeEditFormat::GetMinute() const { return InRange(ReadTwoDigits(m_minute), 59); }

int32_t HTimeEditFormat::GetSecond() const { return InRange(ReadTwoDigits(m_second), 59); }

// Takes 0 to 23 in every format. AM or PM is chosen before the hour is reduced, since afterwards
// morning and afternoon look alike: 13 becomes PM and "01", 0 becomes AM and "12".
void HTimeEditFormat::SetHour(int32_t hour) {
  if (IsTwelveHour()) {
    if (m_amPm) m_amPm->SetText(hour < 12 ? "AM" : "PM");
    hour = hour < 12 ? hour : hour - 12;
    if (hour == 0) hour = 12;
  }
  WriteTwoDigits(m_hour, hour);
}

void HTimeEditFormat::SetMinute(int32_t minute) { WriteTwoDigits(m_minute, minute); }

void HTimeEditFormat::SetSecond(int32_t second) { WriteTwoDigits(m_second, second); }

// -------------------------------------------------------------------- text

HTimeEditText::HTimeEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t format)
    : HFormatEditText(parent, id, x, y, width, height) {
  // The format adds its fields to this edit, so the list is emptied first, and the current field
  // is updated only when the new fields are in.
  RemoveAllFields();
  m_format = new HTimeEditFormat(this, format);
  UpdateCurrentField();
}

HTimeEditText::~HTimeEditText() { delete m_format; }

// A state outside 0 to 11, or one without a name, falls back to the base class's picture.
void HTimeEditText::GetSkinBitmapName(std::string& out) {
  const int32_t state = GetDrawState();
  if (state >= 0 && state < 12 && !m_pictures[state].empty())
    out = m_pictures[state];
  else
    HFormatEditText::GetSkinBitmapName(out);
}

void HTimeEditText::SetPatternName(int32_t state, const char* name) {
  // A null name clears the state's entry and so brings the fallback back.
  const std::string n = name ? name : "";
  if (state == 12)
    for (std::string& p : m_pictures) p = n;
  else if (state >= 0 && state < 12)
    m_pictures[state] = n;
}

// ----------------------------------------------------------------- control

HTimeEditCtrl::HTimeEditCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             int32_t format)
    : HPanelCtrl(parent, id, x, y, width, height) {
  SetFocusable();
  CreateText(x, y, width, height, format);
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  // The arrows meet at y + height / 2: with a height of 24 the up arrow runs from y - 1 for 13
  // rows, and the down arrow starts at y + 12.
  m_up = f->CreateClickNode(this, 0x8001, x + width - kArrowWidth, y - 1, kArrowWidth, height / 2 + 1);
  m_down = f->CreateClickNode(this, 0x8002, x + width - kArrowWidth, y + height / 2, kArrowWidth, height / 2 + 4);
  SubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  SubscribeMail(TIME_EDIT_MAIL_FORMAT, ANY_SENDER);
}

HTimeEditCtrl::~HTimeEditCtrl() {
  UnsubscribeMail(CLOCK_MAIL_TIME, ANY_SENDER);
  UnsubscribeMail(TIME_EDIT_MAIL_FORMAT, ANY_SENDER);
  delete m_knob;
}

void HTimeEditCtrl::CreateText(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) {
  m_text = new HTimeEditText(this, 0x8000, x, y, width - kArrowWidth, height, format);
  m_text->SetBorder(3, 1);
  m_text->SetPatternName(0, "ComboBox_EditText_Normal");
  m_text->SetPatternName(1, "ComboBox_EditText_Disable");
  for (int32_t state : {2, 4, 7}) m_text->SetPatternName(state, "ComboBox_EditText_Float");
  // Replaces the placeholders with a first time and starts the control off following the clock.
  SyncToClock();
}

void HTimeEditCtrl::Changed(HEditTextField* field) {
  const int32_t index = FieldIndex(field);
  if (index >= 0) m_text->SetFieldSelection(index, 0, 2);
  m_text->RepaintWidget();
}

// The single way in for user steps; n is signed, and its size is the number of steps.
void HTimeEditCtrl::StepField(int32_t index, int32_t n) {
  if (index < 0) return;
  const uint8_t before = m_editing;
  if (n != 0) m_editing = 1;
  HTimeEditFormat& f = m_text->Format();
  HEditTextField* field = m_text->GetField(index);
  if (field && field == f.HourField())
    StepHour(n);
  else if (field && field == f.MinuteField())
    StepMinute(n);
  else if (field && field == f.SecondField())
    StepSecond(n);
  else if (field && field == f.AmPmField())
    StepAmPm(n);
  else
    m_editing = before;  // a separator or no field: nothing changes
}

// Directions other than 2 and 3 do nothing, and without a current field StepField returns at its
// index test.
void HTimeEditCtrl::StepFocused(int32_t direction, int32_t n) {
  if (direction == 2) StepField(GetFocusedField(), n);
  if (direction == 3) StepField(GetFocusedField(), -n);
}

// Nothing carries into the next unit: minute 1 stepped by -2 shows 0, then 59, and the hour stays.
// An n of 0 leaves the field alone.
void HTimeEditCtrl::StepUnit(int32_t (HTimeEditFormat::*get)() const, void (HTimeEditFormat::*set)(int32_t),
                             HEditTextField* (HTimeEditFormat::*field)() const, int32_t count, int32_t n) {
  HTimeEditFormat& f = m_text->Format();
  for (int32_t i = 0; i < std::abs(n); ++i) {
    (f.*set)(Wrap((f.*get)() + (n > 0 ? 1 : -1), count));
    Changed((f.*field)());
  }
}

// Steps the 24-hour value whatever the format, so 11 AM goes on to 12 PM, with SetHour rewriting
// the AM/PM field.
void HTimeEditCtrl::StepHour(int32_t n) {
  StepUnit(&HTimeEditFormat::GetHour, &HTimeEditFormat::SetHour, &HTimeEditFormat::HourField, 24, n);
}

void HTimeEditCtrl::StepMinute(int32_t n) {
  StepUnit(&HTimeEditFormat::GetMinute, &HTimeEditFormat::SetMinute, &HTimeEditFormat::MinuteField, 60, n);
}

void HTimeEditCtrl::StepSecond(int32_t n) {
  StepUnit(&HTimeEditFormat::GetSecond, &HTimeEditFormat::SetSecond, &HTimeEditFormat::SecondField, 60, n);
}

// The sign of n does not matter and an even n changes nothing. One step turns 15 into (15 + 12) %
// 24 = 3, so "03 PM" becomes "03 AM".
void HTimeEditCtrl::StepAmPm(int32_t n) {
  HTimeEditFormat& f = m_text->Format();
  f.SetHour(Wrap(f.GetHour() + (std::abs(n) % 2) * 12, 24));
  Changed(f.AmPmField());
}

// Writes all three outputs even when it returns false; a field that cannot be read gives -1 while
// the others keep their values.
bool HTimeEditCtrl::GetTime(int32_t& hour, int32_t& minute, int32_t& second) const {
  const HTimeEditFormat& f = m_text->Format();
  hour = f.GetHour();
  minute = f.GetMinute();
  second = f.GetSecond();
  return hour >= 0 && minute >= 0 && second >= 0;
}

// On failure milliseconds is left untouched.
bool HTimeEditCtrl::GetTimeMs(int32_t& milliseconds) const {
  int32_t h, m, s;
  if (!GetTime(h, m, s)) return false;
  milliseconds = HTime::HTimeHMS(h, m, s, 0).Milliseconds();
  return true;
}

void HTimeEditCtrl::GetTimeChecked(int32_t& hour, int32_t& minute, int32_t& second) const {
  if (!GetTime(hour, minute, second)) hour = minute = second = -1;
}

// Leaves m_editing alone, so while it is 0 the next clock mail decides: with the clock at
// 10:00:00, a time of 10:10:00 (600000 ms away) is overwritten, but 08:00:00 (7200000 ms away) is
// kept.
void HTimeEditCtrl::SetTime(int32_t hour, int32_t minute, int32_t second) {
  HTimeEditFormat& f = m_text->Format();
  f.SetHour(hour);
  f.SetMinute(minute);
  f.SetSecond(second);
  m_text->RepaintWidget();
}

void HTimeEditCtrl::SetTime(const HTime& time) { SetTime(time.GetHour(), time.GetMinute(), time.GetSecond()); }

void HTimeEditCtrl::SetHour(int32_t hour) {
  m_text->Format().SetHour(hour);
  m_text->RepaintWidget();
}

void HTimeEditCtrl::SetMinute(int32_t minute) {
  m_text->Format().SetMinute(minute);
  m_text->RepaintWidget();
}

void HTimeEditCtrl::SetSecond(int32_t second) {
  m_text->Format().SetSecond(second);
  m_text->RepaintWidget();
}

void HTimeEditCtrl::SetFormat(int32_t format) {
  HTimeEditFormat& f = m_text->Format();
  // Read before the fields go, because Build points the format at new ones that hold only
  // placeholders. 15:04:05 turned to a 12-hour format comes back as 03:04:05 PM; an unreadable
  // unit comes back as 0.
  const int32_t h = f.GetHour(), m = f.GetMinute(), s = f.GetSecond();
  m_text->RemoveAllFields();
  f.Build(format);
  m_text->UpdateCurrentField();
  SetTime(h < 0 ? 0 : h, m < 0 ? 0 : m, s < 0 ? 0 : s);
}

void HTimeEditCtrl::SyncToClock() {
  SetTime(HTime(static_cast<int32_t>(SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_GET_TIME, 0, 0))));
  m_editing = 0;
}

// Setting m_editing here latches: later clock mails return at the first test, even if the clock
// comes near the shown time again, until SyncToClock runs.
void HTimeEditCtrl::FollowClock() {
  int32_t shown;
  if (m_editing || !GetTimeMs(shown)) return;
  const HTime now(static_cast<int32_t>(SendMail(SYSTEM_TIMER_ID, CLOCK_MAIL_GET_TIME, 0, 0)));
  const int32_t diff = now.Milliseconds() - shown;
  // Close to the clock, or across midnight: still following it. Far from
  // it: someone set this time on purpose.
  if (std::abs(diff) <= kHalfHourMs || std::abs(diff) > kMidnightMs)
    SetTime(now);
  else
    m_editing = 1;
}

void HTimeEditCtrl::OnMail(HMessage& record) {
  switch (record.mailId) {
    case CLOCK_MAIL_TIME:
      FollowClock();
      return;
    case TIME_EDIT_MAIL_FORMAT:
      SetFormat(static_cast<int32_t>(record.data));
      RepaintWidget();
      return;
    default:
      HPanelCtrl::OnMail(record);
  }
}

void HTimeEditCtrl::OnChildNotify(HChildMessage& record) {
  const bool fromArrow = (m_up && record.senderId == m_up->GetObjectId()) ||
                         (m_down && record.senderId == m_down->GetObjectId());
  if ((record.mailId == 7 || record.mailId == 115) && fromArrow) {
    int32_t index = GetFocusedField();
    // With no current field the step goes to field 0, which is AM/PM in formats 1 and 3 and the
    // hour in the others.
    if (index < 0) {
      m_text->SetFocus();
      index = 0;
      m_text->SetFieldSelection(0, 0, 2);
    }
    StepField(index, record.senderId == m_up->GetObjectId() ? 1 : -1);
    return;
  }
  HPanelCtrl::OnChildNotify(record);
}

// Under another kind of parent the key is reported as not handled; under the control it counts as
// handled even if no field could be stepped.
bool HTimeEditText::OnUpKey() {
  auto* control = dynamic_cast<HTimeEditCtrl*>(GetParent());
  if (!control) return false;
  control->StepFocused(2, 1);
  return true;
}

bool HTimeEditText::OnDownKey() {
  auto* control = dynamic_cast<HTimeEditCtrl*>(GetParent());
  if (!control) return false;
  control->StepFocused(3, 1);
  return true;
}

void HTimeEditCtrl::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP) {
    // The low byte of param is the direction and data the step count. Other directions are
    // swallowed here without reaching the base class.
    const int32_t direction = record.param & 0xFF;
    if (direction == 2 || direction == 3) StepFocused(direction, static_cast<int32_t>(record.data));
    return;
  }
  HPanelCtrl::OnBroadcast(record);
}

void HTimeEditCtrl::TakeFocus(int32_t code) {
  // The knob is applied for once per stay in focus; a repeated TakeFocus keeps the applicant it
  // has.
  if (!m_knob) {
    m_knob = new HMultiEncoderResApplicant(this, 11);
    m_knob->Apply(1, 3, nullptr, nullptr);
  }
  // Focus alone stops the clock from overwriting the time, and LoseFocus does not undo that.
  m_editing = 1;
  HPanelCtrl::TakeFocus(code);
  // The text is the control's focused child, whichever way the focus came.
  if (m_focused && !m_focusedChild && m_text->CanTakeFocus()) m_text->SetFocus();
}

// Releases the knob before deleting its applicant; the null pointer lets the next TakeFocus apply
// again.
void HTimeEditCtrl::LoseFocus() {
  if (m_knob) {
    m_knob->Release(RES_TAG_ANY);
    delete m_knob;
    m_knob = nullptr;
  }
  HPanelCtrl::LoseFocus();
}
