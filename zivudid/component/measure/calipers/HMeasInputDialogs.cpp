/*
 * Builds the entry dialogs for heart rate, height and weight, dates, decimal values and right
 * atrial pressure, and checks the input before a dialog closes. The constructors lay out the
 * controls and give the number edits verifiers that know the range. Up-down mails come back
 * through OnChildMail and change the edit's text. OnOK passes control to the base class only for
 * accepted input; otherwise a message box goes up and the dialog stays. The create functions at
 * the end ask the measure factory for a dialog first and build the standard one if it makes none.
 */
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"

#include <algorithm>
#include <utility>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

// An edit and its up-down share this id, so the OnChildMail methods test the mail id together with
// the sender.
constexpr int32_t kEditId = 0x4000;
constexpr int32_t kButtonWidth = 75, kButtonHeight = 20;
// Above this many days of pregnancy an ovulation date is believed.
constexpr int32_t kLeastOvulationAge = 14;

// The layout file overrides the built-in number; a key it lacks is no error and gives the
// fallback.
int32_t LayoutValue(const char* key, int32_t fallback) {
  const HLayoutInfoFile& layout = HLayoutInfoFile::Instance();
  return layout.HasValue(key) ? layout.GetValue(key) : fallback;
}

void AddButtons(HBaseDialog* d, int32_t okX, int32_t okY, int32_t cancelX, int32_t cancelY) {
  struct Row {
    int32_t id, x, y;
    const char* text;
  };
  const Row rows[] = {{DIALOG_OK_ID, okX, okY, "OK"}, {DIALOG_CANCEL_ID, cancelX, cancelY, "Cancel"}};
  for (const Row& r : rows) {
    HButton* b = d->GetFactory()->CreateButton(d, r.id, r.x, r.y, kButtonWidth, kButtonHeight);
    // The factory may return null for a control, and then the plain widget is built with the same
    // place and size. The other helpers here follow the same pattern, so the calls after it always
    // have a control to work on.
    if (!b) b = new HButton(d, r.id, r.x, r.y, kButtonWidth, kButtonHeight);
    b->SetText(Translate(r.text));
    // Only the OK row becomes the default button, so the test goes by id and not by the order of
    // the rows.
    if (r.id == DIALOG_OK_ID) d->SetDefaultButton(b);
  }
}

HLabel* AddText(HBaseDialog* d, int32_t x, int32_t y, int32_t width, const char* text) {
  HLabel* l = d->GetFactory()->CreateLabel(d, -1, x, y, width, 20);
  if (!l) l = new HLabel(d, -1, x, y, width, 20);
  l->SetText(text);
  return l;
}

// An edit that does not take an empty text.
HEditText* AddEdit(HBaseDialog* d, int32_t x, int32_t y, int32_t width, HEditCtrlVerifier* verifier) {
  // The edits made here all carry kEditId; a dialog with two of them tells its up-downs apart by
  // giving the second one another id.
  HEditText* e = d->GetFactory()->CreateEditText(d, kEditId, x, y, width, 20);
  if (!e) e = new HEditText(d, kEditId, x, y, width, 20);
  e->SetVerifier(verifier);
  return e;
}

HIntVerifier* IntRange(int32_t min, int32_t max) {
  // Verifiers from here refuse an empty text, so VerifyText in an OnOK also catches an edit nobody
  // filled in.
  auto* v = new HIntVerifier(min, max);
  v->SetAllowEmpty(false);
  return v;
}

HFloatVerifier* FloatRange(float min, float max) {
  auto* v = new HFloatVerifier(min, max);
  v->SetAllowEmpty(false);
  return v;
}

void AddUpDown(HBaseDialog* d, int32_t id, int32_t x, int32_t y) { new HUpDown(d, id, x, y, 15, 22, d->GetFactory()); }

// One step of an up-down on an edit's whole number, kept within its range.
void StepEdit(HEditText* edit, const HChildMessage& record, int32_t min, int32_t max) {
  // Data other than 0 steps up and 0 steps down. The clamp works on the result: at 300 with a
  // maximum of 300, a step up gives 301 and writes 300 back. A number typed far outside the range
  // is pulled to the nearer limit by its first step.
  int32_t value = 0;
  edit->GetTextAsInt(value);
  value += record.data != 0 ? 1 : -1;
  edit->SetTextInt(std::clamp(value, min, max));
}

// The dialogs run on the application thread: the box goes straight up.
void RefuseInput() { ShowWarningBoxUi(Translate("Please input the legal data")); }

int32_t DialogX() { return LayoutValue("UMEAS_MEAS_INPUTDIALOG_POSI_X", 230); }
int32_t DialogY() { return LayoutValue("UMEAS_MEAS_INPUTDIALOG_POSI_Y", 148); }

}  // namespace

// Finds the place for one kind of dialog: the position is common to the four kinds, the size comes
// from the row. Each number can be replaced by the layout file under the row's key.
HMeasInputDlgPlace HMeasInputDlgPlace::ForKind(int32_t kind) {
  struct Row {
    const char *width, *height;
    int32_t w, h;
  };
  static const Row rows[] = {
      {"UMEAS_MEAS_HR_INPUTDIALOG_WIDTH", "UMEAS_MEAS_HR_INPUTDIALOG_HEIGHT", 200, 120},
      {"UMEAS_MEAS_HEIGHTWEIGHT_INPUTDIALOG_WIDTH", "UMEAS_MEAS_HEIGHTWEIGHT_INPUTDIALOG_HEIGHT", 200, 160},
      {"UMEAS_MEAS_DATE_INPUTDIALOG_WIDTH", "UMEAS_MEAS_DATE_INPUTDIALOG_HEIGHT", 260, 140},
      {"UMEAS_MEAS_RAP_INPUTDIALOG_WIDTH", "UMEAS_MEAS_RAP_INPUTDIALOG_HEIGHT", 200, 120},
  };
  // The kind is clamped, not refused: -1 takes the heart rate row and 7 takes the last one, so the
  // index stays inside the table.
  const Row& r = rows[std::clamp(kind, 0, 3)];
  return {DialogX(), DialogY(), LayoutValue(r.width, r.w), LayoutValue(r.height, r.h)};
}

HMeasInputDlgPlace HMeasInputDlgPlace::Centred(int32_t width, int32_t height) {
  // The corner lies 175 left of and 150 above the middle of the screen whatever size is asked for,
  // so only a dialog of 350 by 300 sits exactly in the middle.
  return {kScreenWidth / 2 - 175, kScreenHeight / 2 - 150, width, height};
}

// ---------------------------------------------------------------- heart rate

namespace {

constexpr int32_t kHrOkX = 20, kHrButtonY = 110, kMenuButtonWidth = 113, kMenuButtonHeight = 38;

HButton* AddMenuButton(HBaseDialog* d, int32_t id, int32_t x, int32_t y, const char* text, const char* tip) {
  HButton* b = d->GetFactory()->CreateButton(d, id, x, y, kMenuButtonWidth, kMenuButtonHeight);
  if (!b) b = new HButton(d, id, x, y, kMenuButtonWidth, kMenuButtonHeight);
  b->SetText(Translate(text));
  if (tip) b->SetToolTipText(Translate(tip));
  return b;
}

// A text the dialog shows beside its controls, in the dialogs' text colour.
void AddPaintedText(HBaseDialog* d, int32_t x, int32_t y, int32_t width, const char* text) {
  // The four extra pixels give the label some room beyond the measured text width.
  HLabel* l = AddText(d, x, y, width + 4, text);
  l->SetColoredText(HColorRoleLib::Instance().GetColor(4, 0), text);
}

void ToEnd(HEditText* edit) { edit->SetCaretPos(edit->GetTextLength()); }

}  // namespace

// The heart rate dialog with large buttons. The pointer home is set last and lies on the OK
// button, so the user can confirm without moving the trackball first.
HHRMenuInputDlg::HHRMenuInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(Translate("HR#01"));
  m_edit = GetFactory()->CreateEditText(this, kEditId, 80, 40, 151, 31);
  if (!m_edit) m_edit = new HEditText(this, kEditId, 80, 40, 151, 31);
  // Three characters limit the length only; whether the number lies between kMin and kMax is
  // checked by the verifier when OnOK runs.
  m_edit->SetMaxLength(3);
  m_edit->SetVerifier(IntRange(kMin, kMax));
  m_edit->SetFocusIndex(1);
  new HUpDown(this, kEditId, 231, 40, 20, 33, GetFactory());
  SetDefaultButton(AddMenuButton(this, DIALOG_OK_ID, kHrOkX, kHrButtonY, "OK", "Press [Set] to save the setup"));
  AddMenuButton(this, DIALOG_CANCEL_ID, 170, kHrButtonY, "Cancel", "Press [Set] to cancel the setup");
  for (const auto& [x, text] : {std::pair{30, Translate("HR#01")}, std::pair{260, Translate("Bpm")}})
    AddPaintedText(this, x, 40, TextWidth(GetDefaultFont(), text), text);
  SetInitialFocus(m_edit);
  int32_t px = 0, py = 0;
  GetOkCentre(px, py);
  SetPointerHome(px, py);
}

void HHRMenuInputDlg::GetOkCentre(int32_t& x, int32_t& y) const {
  // Must use the same constants as the OK button in the constructor, or the pointer misses it. For
  // a dialog at 100, 100 the centre is 100 + 20 + 56 = 176 across and 100 + 110 + 19 = 229 down.
  x = GetX() + kHrOkX + kMenuButtonWidth / 2;
  y = GetY() + kHrButtonY + kMenuButtonHeight / 2;
}

// Steps the edit for its own up-down and leaves other mail to the base class. m_value does not
// change here; OnOK reads the number from the edit.
void HHRMenuInputDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_UP_DOWN && record.senderId == kEditId) {
    StepEdit(m_edit, record, kMin, kMax);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HHRMenuInputDlg::OnOK() {
  int32_t value = 0;
  if (m_edit->VerifyText() && m_edit->GetTextAsInt(value)) {
    // Stored before the base class handles the OK, so the value is already in place for whatever
    // that call sets off.
    m_value = value;
    HMeasMenuInputDlg::OnOK();
    return;
  }
  ShowWarningBoxUi(Translate("Input Invalid"));
  // After a refusal the caret goes behind the typed text and the focus returns to the edit, ready
  // for a correction. The pointer home is computed again from the dialog's present position, and
  // PlacePointer then uses it.
  ToEnd(m_edit);
  m_edit->SetFocus();
  int32_t px = 0, py = 0;
  GetOkCentre(px, py);
  SetPointerHome(px, py);
  PlacePointer();
}

// The heart rate dialog with small buttons, which takes its button places from the size it is
// given. OK starts 10 from the left edge; Cancel starts at width - 85, which with a 75 wide button
// leaves 10 at the right.
HHRInputDlg::HHRInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(Translate("HR#01"));
  m_edit = AddEdit(this, 60, 40, 70, IntRange(kMin, kMax));
  AddUpDown(this, kEditId, 165, 40);
  AddButtons(this, 10, height - 40, width - 85, height - 40);
  for (const auto& [tx, text] : {std::pair{20, Translate("HR#01")}, std::pair{135, Translate("Bpm")}})
    AddPaintedText(this, tx, 40, TextWidth(GetDefaultFont(), text), text);
  SetInitialFocus(m_edit);
}

void HHRInputDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_UP_DOWN && record.senderId == kEditId) {
    StepEdit(m_edit, record, kMin, kMax);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HHRInputDlg::OnOK() {
  int32_t value = 0;
  if (m_edit->VerifyText() && m_edit->GetTextAsInt(value)) {
    m_value = value;
    HMeasMenuInputDlg::OnOK();
  } else {
    RefuseInput();
  }
}

// ------------------------------------------------------- height and weight

namespace {
constexpr int32_t kMinHeight = 20, kMaxHeight = 300, kMinWeight = 1, kMaxWeight = 150;
}  // namespace

// The height is a whole number of centimetres, while the weight has a float verifier and may carry
// a fraction. Both must be filled in before OK is accepted.
HHeightWeightDlg::HHeightWeightDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(Translate("Height & Weight"));
  m_height = AddEdit(this, 80, 40, 50, IntRange(kMinHeight, kMaxHeight));
  m_weight = AddEdit(this, 80, 70, 50, FloatRange(kMinWeight, kMaxWeight + 1));
  AddUpDown(this, kEditId, 165, 40);
  // Both edits have kEditId, so this up-down needs an id of its own for OnChildMail to know that
  // the weight is meant.
  AddUpDown(this, kWeightUpDownId, 165, 70);
  AddButtons(this, 10, height - 40, width - 85, height - 40);
  AddText(this, 20, 40, 60, Translate("Height"));
  AddText(this, 20, 70, 60, Translate("Weight"));
  AddText(this, 135, 40, 30, Translate("cm"));
  AddText(this, 135, 70, 30, Translate("kg"));
  SetInitialFocus(m_height);
}

void HHeightWeightDlg::OnChildMail(HChildMessage& record) {
  const int32_t notice = record.mailId;
  if (notice == WN_UP_DOWN && record.senderId == kEditId) {
    StepEdit(m_height, record, kMinHeight, kMaxHeight);
    return;
  }
  if (notice == WN_UP_DOWN && record.senderId == kWeightUpDownId) {
    // The arrows move the weight through whole kilograms and stop at kMinWeight and kMaxWeight.
    StepEdit(m_weight, record, kMinWeight, kMaxWeight);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HHeightWeightDlg::OnOK() {
  // Nothing is stored here: the numbers stay in the edits until GetHeightWeight reads them, so the
  // caller must ask while the dialog still exists.
  if (m_height->VerifyText() && m_weight->VerifyText()) {
    HMeasMenuInputDlg::OnOK();
  } else {
    RefuseInput();
  }
}

bool HHeightWeightDlg::GetHeightWeight(float& height, float& weight) {
  // The texts are verified again, as this may be called without an OK before it. The height can be
  // written even when reading the weight then fails, so use the outputs only after true.
  if (!m_height->VerifyText() || !m_weight->VerifyText()) return false;
  return m_height->GetTextAsFloat(height) && m_weight->GetTextAsFloat(weight);
}

// ---------------------------------------------------------------------- dates

namespace {
const char* DateFormatText(int32_t format) {
  static const char* const texts[] = {"yyyy/mm/dd", "mm/dd/yyyy", "dd/mm/yyyy", "yy/mm/dd", "mm/dd/yy", "dd/mm/yy"};
  // An unknown format falls back to the first text, so the hint beside the edit is never null.
  return format >= 0 && format < 6 ? texts[format] : texts[0];
}
}  // namespace

// Common base of the date dialogs. The edit and the hint beside it are given the same system
// format, so the hint shows the order in which the edit expects the date. Derived classes supply
// the title and decide through IsAcceptedDate which dates make sense.
HInputDateDlg::HInputDateDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             const char* title)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(title);
  const int32_t format = GetSystemDateFormat();
  m_date = new HDateEditCtrl(this, kEditId, 20, 40, 110, 20, format);
  AddText(this, 135, 40, 85, DateFormatText(format));
  AddButtons(this, width - 180, height - 40, width - 95, height - 40);
  SetInitialFocus(m_date);
}

void HInputDateDlg::OnOK() {
  int32_t packed = 0;
  // The order matters: IsAcceptedDate may see the packed date only after the edit has delivered
  // one. On a refusal the year, month and day keep their former values.
  if (!m_date->GetDateValue(packed) || !IsAcceptedDate(packed)) {
    RefuseInput();
    return;
  }
  // The year lies above bit 16, the month in bits 8 to 15 and the day in the lowest byte. 15 March
  // 2024 is packed as 0x07E8030F and gives 0x7E8 = 2024, 3 and 15.
  m_year = packed >> 16;
  m_month = (packed >> 8) & 0xFF;
  m_day = packed & 0xFF;
  HMeasMenuInputDlg::OnOK();
}

HLmpInputDlg::HLmpInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HInputDateDlg(parent, id, x, y, width, height, Translate("LMP")) {}

bool HLmpInputDlg::IsAcceptedDate(int32_t packed) const {
  // A date is judged by the gestation age it leads to. The no-date result is sorted out first, so
  // that it is not tested as if it were an age.
  const int32_t ga = GetGAFromLMP(packed, 0);
  return ga != kPackedNoDate && IsValidGestationAge(ga);
}

HBbtInputDlg::HBbtInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HInputDateDlg(parent, id, x, y, width, height, Translate("Exp.Ovular")) {}

bool HBbtInputDlg::IsAcceptedDate(int32_t packed) const {
  const int32_t ga = GetGAFromOvulationDate(packed, 0);
  // The age must be greater than kLeastOvulationAge: 14 days are refused and 15 pass this test,
  // provided that IsValidGestationAge agrees.
  return ga != kPackedNoDate && IsValidGestationAge(ga) && ga > kLeastOvulationAge;
}

// ----------------------------------------------------------- decimal values

HDecimalInputDlg::HDecimalInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                                   const Layout& layout)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  const char* title = Translate(layout.title);
  const char* unit = Translate(layout.unit);
  SetTitle(title);
  HFontDescriptor* font = GetDefaultFont();
  const int32_t t = TextWidth(font, title), u = TextWidth(font, unit);
  // The title width t moves the left side of the edit and shortens it by as much, so its right
  // side stays at editGap + editRoom - u. With editRoom 146, u 40 and t 70 the edit is 36 wide;
  // longer texts never push it below 20.
  m_edit = AddEdit(this, t + layout.editGap, 40, std::max(layout.editRoom - u - t, 20), FloatRange(layout.min, layout.max));
  AddText(this, layout.titleX, 40, t + 2, title);
  AddText(this, layout.unitRight - u, 40, u + 2, unit);
  SetInitialFocus(m_edit);
}

void HDecimalInputDlg::OnOK() {
  if (m_edit->VerifyText()) {
    HMeasMenuInputDlg::OnOK();
  } else {
    RefuseInput();
  }
}

float HDecimalInputDlg::GetFloat() {
  // -1 stands for no usable value. It cannot be mistaken for an entry in the dialogs below, whose
  // ranges start at 0.01.
  float value = -1.0f;
  return m_edit->VerifyText() && m_edit->GetTextAsFloat(value) ? value : -1.0f;
}

// The largest value a PSA may have is 100 itself: the limit is the next
// single-precision number above it.
HPSAInputDlg::HPSAInputDlg(HObject* parent, int32_t id)
    : HDecimalInputDlg(parent, id, 230, 148, 200, 120, {"Serum PSA", "ng/ml", 0.01f, 100.0000076f, 27, 146, 180, 20}) {
  // For the fixed size of 200 by 120 these are the usual places: 115 is 200 - 85 and 80 is 120 -
  // 40.
  AddButtons(this, 10, 80, 115, 80);
}

// ------------------------------------------------- right atrial pressure

HRAPInputDlg::HRAPInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HDecimalInputDlg(parent, id, x, y, width, height, {"RAP", "mmHg", 0.01f, 50.01f, 22, 156, 185, 15}) {
  AddButtons(this, width - 190, height - 40, width - 85, height - 40);
  // The edit starts with a pressure inside its range, so OK can be pressed at once; the caret
  // waits behind it.
  m_edit->SetText("10.0");
  ToEnd(m_edit);
}

void HRAPEditText::OnKey(HMessage& key) {
  // Enter is reported to the parent and does not reach the plain edit. HRAPMenuInputDlg answers
  // this notice in OnChildNotify with OnOK, so Enter in the edit confirms the dialog.
  if (key.mailId == INPUT_MAIL_KEY && KeyCodeOf(key) == KEY_ENTER) {
    NotifyParent(kEnterNotice, 1, 0);
    return;
  }
  HEditText::OnKey(key);
}

// A radio button that holds its own edit and unit label, for a pressure not among the fixed
// choices.
HRAPRadioButton::HRAPRadioButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HRadioButton(parent, id, x, y, width, height) {
  m_edit = new HRAPEditText(this, kEditId, 30, 10, 91, 23);
  m_edit->SetMaxLength(3);
  auto* v = new HIntVerifier(kMin, kMax);
  // Unlike the edits from IntRange this one accepts an empty text, which TypedPressure reports as
  // -1.
  v->SetAllowEmpty(true);
  m_edit->SetVerifier(v);
  auto* unit = new HLabel(this, -1, 125, 10, 60, 23);
  unit->SetText("mmHg");
  m_focusedChild = m_edit;
}

namespace {

// One fixed choice. The order of the rows is the order of the positions: position p is row p - 1,
// and the position after the last row is the custom entry.
struct RapRow {
  int32_t id, y;
  const char* text;
  int32_t mmHg;
};
// "0  mmHg" and "5  mmHg" keep two spaces, so that the units line up.
const RapRow kRapRows[HRAPMenuInputDlg::kChoices - 1] = {
    {32771, 30, "0  mmHg", 0}, {32772, 70, "5  mmHg", 5}, {32773, 110, "10 mmHg", 10}, {32774, 150, "15 mmHg", 15}};

// The typed pressure: -1 for an empty edit; false for a text the edit refuses.
bool TypedPressure(HEditText* edit, int32_t& value) {
  // The value is left untouched when the text is refused, so callers act on it only after true.
  if (!edit->VerifyText()) return false;
  int32_t typed = 0;
  value = edit->GetTextLength() == 0 || !edit->GetTextAsInt(typed) ? -1 : typed;
  return true;
}

}  // namespace

// Builds the fixed choices and the custom entry inside one group box. No entry is checked at
// first, and m_value starts as the initial pressure, so OK without a choice returns what the
// caller passed in.
HRAPMenuInputDlg::HRAPMenuInputDlg(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                                   int32_t initial)
    : HMeasMenuInputDlg(parent, 0, x, y, width, height), m_value(initial) {
  // The dialog sets its own size here, whatever width and height were passed in.
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("RAP Select or Edit"));
  HCtrlAbstractFactory* f = GetFactory();
  const struct {
    int32_t id, x, focus;
    const char* text;
  } buttons[] = {{DIALOG_CANCEL_ID, 180, 8, "Cancel"}, {DIALOG_OK_ID, 30, 7, "OK"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 280, kMenuButtonWidth, kMenuButtonHeight);
    if (!button) button = new HButton(this, b.id, b.x, 280, kMenuButtonWidth, kMenuButtonHeight);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
  }
  m_group = f->CreateGroupBox(this, kGroupId, 30, 30, 261, 231);
  if (!m_group) m_group = new HGroupBox(this, kGroupId, 30, 30, 261, 231, f);
  m_group->SetFocusIndex(1);
  for (int32_t i = 0; i < kChoices - 1; ++i) {
    const RapRow& r = kRapRows[i];
    m_choices[i] = f->CreateRadioButton(m_group, r.id, 30, r.y, 111, 23);
    if (!m_choices[i]) m_choices[i] = new HRadioButton(m_group, r.id, 30, r.y, 111, 23);
    m_choices[i]->SetText(Translate(r.text));
    m_choices[i]->SetFocusIndex(2 + i);
  }
  m_custom = new HRAPRadioButton(m_group, kCustomId, 30, 180, 201, 41);
  m_custom->SetFocusIndex(6);
  m_choices[kChoices - 1] = m_custom;
  HRAPEditText* edit = m_custom->GetEdit();
  edit->SetTextInt(initial);
  // -1 means that there is no pressure yet and must not appear as a number. An initial value the
  // verifier refuses is blanked in the edit too, although m_value still holds it.
  if (initial == -1 || !edit->VerifyText()) edit->SetText("");
  ToEnd(edit);
  // The focus waits in the custom entry, which is not checked for it: the
  // group box holds it as the child its focus goes to, unmarked.
  m_group->SelectRadio(m_custom);
  // Must follow SelectRadio: that call makes the custom entry the focused child, and this one
  // takes only its mark away.
  m_custom->SetSelected(false);
  SetInitialFocus(m_group);
  SetPointerHome(GetX() + kWidth / 2, GetY() + kHeight / 2);
}

// Positions count from 1, so that 0 can mean that no entry is checked.
int32_t HRAPMenuInputDlg::GetChecked() const {
  for (int32_t p = 1; p <= kChoices; ++p)
    if (m_choices[p - 1]->IsSelected()) return p;
  return 0;
}

// Moves n positions round the ring of choices, where c below 1 means none checked. With five
// positions, 3 forward from 4 is (4 + 3) % 5 = 2, and 3 back from 2 is (2 - 3 + 5) % 5 = 4. A
// count of -1 becomes d = 4, so one step forward by -1 is the same as one step back.
int32_t HRAPMenuInputDlg::StepPosition(int32_t c, int32_t n, bool forward) {
  // A knob's accelerated count may be negative: the remainder is taken
  // towards minus infinity so that every count lands on a position.
  const int32_t d = ((n % kChoices) + kChoices) % kChoices;
  int32_t p = 0;
  if (forward) {
    p = c < 1 ? (d + kChoices) % kChoices : (c + d) % kChoices;
  } else {
    p = c < 1 ? (kChoices - d) % kChoices : (c - d + kChoices) % kChoices;
  }
  // Remainder 0 stands for the last position, as positions start at 1: one step forward from 4
  // gives 5 % 5 = 0 and so the custom entry.
  return p == 0 ? kChoices : p;
}

void HRAPMenuInputDlg::Check(int32_t position) {
  HRadioButton* button = m_choices[position - 1];
  // The custom entry starts as the focused child without being checked, so focus alone does not
  // prove a choice. A button that already has the group's focus is therefore marked directly, and
  // another one is selected through the group.
  if (button == m_group->GetFocusedChild()) {
    button->SetSelected(true);
  } else {
    m_group->SelectRadio(button);
  }
}

// Keeps m_value in step with the checked entry. Position 0 changes nothing, and neither does a
// custom text the edit refuses; the user hears of that only in OnOK.
void HRAPMenuInputDlg::Choose(int32_t position) {
  if (position >= 1 && position < kChoices) {
    m_value = kRapRows[position - 1].mmHg;
  } else if (position == kChoices) {
    int32_t typed = -1;
    if (TypedPressure(m_custom->GetEdit(), typed)) m_value = typed;
  }
}

void HRAPMenuInputDlg::OnBroadcast(HMessage& record) {
  if (record.mailId == INPUT_MAIL_KNOB_STEP && (record.param == 2 || record.param == 3)) {
    // Param 2 turns forward and 3 backward. StepPosition returns 1 to kChoices for every count,
    // which Check relies on for its index.
    Check(StepPosition(GetChecked(), static_cast<int32_t>(record.data), record.param == 2));
    if (m_group->CanTakeFocus()) m_group->SetFocus();
    return;
  }
  HMeasMenuInputDlg::OnBroadcast(record);
}

void HRAPMenuInputDlg::OnMail(HMessage& record) {
  if (record.mailId == INPUT_MAIL_SELECT) {
    // The select key counts as OK wherever the dialog receives it. The record is marked as handled
    // even when OnOK refuses the text and the dialog stays open.
    OnOK();
    MarkHandled(record);
    return;
  }
  HMeasMenuInputDlg::OnMail(record);
}

void HRAPMenuInputDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_GROUP_CHANGED && record.senderId == kGroupId) {
    // The group's param is passed on as the position, counted from 1 as in GetChecked.
    Choose(record.param);
    return;
  }
  // Typing a pressure picks the custom entry: with none checked, OK would
  // otherwise drop what was typed.
  if (record.mailId == WN_TEXT_CHANGED && record.senderId == kEditId && GetChecked() == 0) {
    m_custom->SetSelected(true);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HRAPMenuInputDlg::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HRAPEditText::kEnterNotice) {
    OnOK();
    return;
  }
  HMeasMenuInputDlg::OnChildNotify(record);
}

void HRAPMenuInputDlg::OnOK() {
  // The result is worked out again from the checked entry, because text typed after the custom
  // entry was checked has not reached m_value. With nothing checked m_value stays as it is.
  const int32_t position = GetChecked();
  if (position == kChoices) {
    HRAPEditText* edit = m_custom->GetEdit();
    int32_t typed = -1;
    if (!TypedPressure(edit, typed)) {
      ShowErrorBoxUi(Translate("Input Invalid"));
      m_custom->SetFocus();
      ToEnd(edit);
      return;
    }
    // An empty custom edit passes as valid and stores -1, the same value that OnCancel leaves.
    m_value = typed;
  } else if (position >= 1) {
    m_value = kRapRows[position - 1].mmHg;
  }
  HMeasMenuInputDlg::OnOK();
}

void HRAPMenuInputDlg::OnCancel() {
  // Cancel also discards the initial pressure, so the caller reads -1 and not the number it passed
  // in. It is set before the base class handles the cancel.
  m_value = -1;
  HMeasMenuInputDlg::OnCancel();
}

HHRMenuInputDlg* CreateHRInputDialog(HObject* parent) {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::Centred(HHRMenuInputDlg::kWidth, HHRMenuInputDlg::kHeight);
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  // The factory is optional and may also make nothing; in both cases null comes back here and the
  // standard dialog is built in the same place.
  if (auto* made = KeepMade<HHRMenuInputDlg>(
          factory ? factory->CreateHRInputDialog(parent, 0, p.x, p.y, p.width, p.height) : nullptr))
    return made;
  return new HHRMenuInputDlg(parent, 0, p.x, p.y, p.width, p.height);
}

HRAPMenuInputDlg* CreateRAPInputDialog(HObject* parent, int32_t initial) {
  // The asked size serves for the place and for the factory call; the standard dialog then sets
  // kWidth and kHeight itself.
  const HMeasInputDlgPlace p =
      HMeasInputDlgPlace::Centred(HRAPMenuInputDlg::kAskedWidth, HRAPMenuInputDlg::kAskedHeight);
  HMeasFactoryImp* factory = GetMeasFactoryHolder().Get();
  if (auto* made = KeepMade<HRAPMenuInputDlg>(
          factory ? factory->CreateRAPInputDialog(parent, 0, p.x, p.y, p.width, p.height, initial) : nullptr))
    return made;
  return new HRAPMenuInputDlg(parent, p.x, p.y, p.width, p.height, initial);
}
