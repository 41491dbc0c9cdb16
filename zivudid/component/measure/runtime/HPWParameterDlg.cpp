/*
 * Builds a dialog of tick boxes, captions and three buttons from constant tables, and moves their
 * state to and from one parameter record. The constructor creates the boxes first and only then
 * reads the record for the set key, since showing the values writes into those boxes. Toggles
 * arrive as child mails and are settled on the boxes alone; the record changes only when OK or the
 * default button collects them and runs the preset services. Table rows and box pointers share one
 * index, which ties a control to its byte.
 */
#include "zivudid/component/measure/runtime/HPWParameterDlg.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kGroupX = 40, kGroupY = 40, kGroupWidth = 811, kGroupHeight = 421;
constexpr int32_t kButtonY = 480, kButtonWidth = 113, kButtonHeight = 45;
constexpr int32_t kOkX = 290;

// A box, where it lies in the group, its text, its focus order and the
// record's byte it shows.
struct BoxRow {
  // Coordinates count from the group's corner, because the group is the parent of each box.
  int32_t id, x, y, width;
  const char* text;
  int32_t focus;
  // A pointer to member lets one loop read and write every flag, so a new result needs a row here
  // and a higher kBoxCount, but no new code.
  uint8_t HPWAutoTraceParameterData::*flag;
};
constexpr int32_t kBoxHeight = 40;
// Rows need not follow id order, but there must be exactly kBoxCount of them: a missing row would
// be zero-filled, and its null member pointer would then be used by ShowValues and TakeBoxes.
// Focus runs from 2 to 16 here, between the group's 1 and the buttons' 17 to 19, so an inserted
// box shifts the buttons too.
const BoxRow kBoxes[HPWParameterDlg::kBoxCount] = {
    {32771, 20, 30, 71, "PS", 2, &HPWAutoTraceParameterData::PS},
    {32770, 20, 80, 61, "ED", 3, &HPWAutoTraceParameterData::ED},
    {32769, 20, 140, 61, "MD", 4, &HPWAutoTraceParameterData::MD},
    {32772, 20, 200, 101, "TAMAX", 5, &HPWAutoTraceParameterData::TAMAX},
    {32773, 180, 200, 101, "PPG", 6, &HPWAutoTraceParameterData::PPG},
    {32774, 370, 200, 111, "MPG", 7, &HPWAutoTraceParameterData::MPG},
    {32775, 20, 250, 121, "VTI", 8, &HPWAutoTraceParameterData::VTI},
    {32776, 180, 300, 101, "PI", 9, &HPWAutoTraceParameterData::PI},
    {32777, 180, 250, 111, "RI", 10, &HPWAutoTraceParameterData::RI},
    {32778, 20, 300, 111, "S/D", 11, &HPWAutoTraceParameterData::SD},
    {32779, 370, 300, 101, "D/S", 12, &HPWAutoTraceParameterData::DS},
    {32780, 620, 240, 111, "AT", 13, &HPWAutoTraceParameterData::AT},
    {32783, 370, 250, 91, "DT", 14, &HPWAutoTraceParameterData::DT},
    {32781, 620, 200, 111, "HR", 15, &HPWAutoTraceParameterData::HR},
    {HPWParameterDlg::kPeakVelocityId, 510, 140, 61, "PV#04", 16, &HPWAutoTraceParameterData::PV},
};

struct Caption {
  int32_t id, x, y, width;
  const char* text;
};
constexpr int32_t kCaptionHeight = 41;
const Caption kCaptions[] = {
    {32784, 100, 30, 361, "Peak Systolic Velocity"},
    {32785, 100, 80, 351, "End-Diastolic Velocity"},
    {32786, 100, 140, 391, "Min-Diastolic Velocity"},
    {32787, 600, 140, 201, "Peak Velocity"},
};

}  // namespace

HPWParameterDlg::HPWParameterDlg(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t setKey,
                                 HCtrlAbstractFactory* factory)
    : HBaseDialog(nullptr, id, x, y, width, height, factory ? factory : GetDialogFactory(0)), m_setKey(setKey) {
  CreateChildMailQueue(16);
  // The fixed size replaces the width and height passed in, as the tables are laid out for it.
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Auto Spectrum Calculation"));
  HCtrlAbstractFactory* f = GetFactory();
  HGroupBox* group = f->CreateGroupBox(this, kGroupId, kGroupX, kGroupY, kGroupWidth, kGroupHeight);
  group->SetText(Translate("Auto Spectrum Calculation Result"));
  group->SetFocusIndex(1);
  group->Show();
  for (int32_t i = 0; i < kBoxCount; ++i) {
    const BoxRow& b = kBoxes[i];
    m_boxes[i] = f->CreateCheckBox(group, b.id, b.x, b.y, b.width, kBoxHeight);
    m_boxes[i]->SetText(Translate(b.text));
    m_boxes[i]->SetFocusIndex(b.focus);
    m_boxes[i]->Show();
  }
  for (const Caption& c : kCaptions) {
    HLabel* label = f->CreateLabel(group, c.id, c.x, c.y, c.width, kCaptionHeight);
    label->SetText(Translate(c.text));
    label->Show();
  }
  const struct {
    int32_t id, x, focus;
    const char* text;
  } buttons[] = {{kDefaultId, 80, 17, "Default#04"}, {DIALOG_OK_ID, kOkX, 18, "OK"}, {DIALOG_CANCEL_ID, 490, 19, "Cancel"}};
  HButton* ok = nullptr;
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, kButtonY, kButtonWidth, kButtonHeight);
    button->SetText(Translate(b.text));
    button->SetFocusIndex(b.focus);
    button->Show();
    if (b.id == DIALOG_OK_ID) ok = button;
  }
  SetDefaultButton(ok);
  SetInitialFocus(ok);
  // The pointer rests on the middle of OK: with the dialog at 70, 100 that is 70 + 290 + 56 = 416
  // across and 100 + 480 + 22 = 602 down, halves rounded down.
  SetPointerHome(GetX() + kOkX + kButtonWidth / 2, GetY() + kButtonY + kButtonHeight / 2);
  // A record that cannot be read leaves every box clear.
  HGetPWParameterService read(m_setKey, &m_values);
  if (RunPresetService(read)) ShowValues();
}

// Null for an id outside the table, which is how OnChildMail tells these boxes from other senders.
HCheckBox* HPWParameterDlg::Box(int32_t id) const {
  for (int32_t i = 0; i < kBoxCount; ++i)
    if (kBoxes[i].id == id) return m_boxes[i];
  return nullptr;
}

void HPWParameterDlg::ShowValues() {
  for (int32_t i = 0; i < kBoxCount; ++i) m_boxes[i]->SetCheck(m_values.*kBoxes[i].flag != 0);
}

// The bytes the dialog does not show go back as they were read.
void HPWParameterDlg::TakeBoxes() {
  for (int32_t i = 0; i < kBoxCount; ++i) m_values.*kBoxes[i].flag = m_boxes[i]->GetCheck() ? 1 : 0;
  // The record is stamped with the key it was opened for, whatever mode it held when read.
  m_values.examMode = m_setKey;
}

void HPWParameterDlg::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CHECK_TOGGLED) {
    if (HCheckBox* box = Box(record.senderId)) {
      HCheckBox* peak = Box(kPeakVelocityId);
      if (box == peak) {
        // Clearing peak velocity leaves the others as they are; only ticking it clears them.
        if (peak->GetCheck())
          for (HCheckBox* other : m_boxes)
            if (other != peak) other->SetCheck(false);
      } else {
        // Any change of another box, even unticking it, clears peak velocity.
        peak->SetCheck(false);
      }
      return;
    }
  }
  if (record.mailId == WN_CLICK && record.senderId == kDefaultId) {
    // The boxes are collected first, so both services get the same current choice; the mail ends
    // here and does not reach the base dialog.
    TakeBoxes();
    HSetPWParameterPresetService keep(m_setKey, &m_values);
    RunPresetService(keep);
    HSetPWParameterService apply(m_setKey, &m_values, true);
    RunPresetService(apply);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HPWParameterDlg::OnOK() {
  // The choice has to be in the record and applied before the base class handles OK.
  TakeBoxes();
  HSetPWParameterService apply(m_setKey, &m_values, true);
  RunPresetService(apply);
  HBaseDialog::OnOK();
}
