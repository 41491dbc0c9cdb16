#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"

#include <algorithm>

#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

constexpr int32_t kEditId = 0x4000;
constexpr int32_t kButtonWidth = 75, kButtonHeight = 20;
// Above this many days of pregnancy an ovulation date is believed.
constexpr int32_t kLeastOvulationAge = 14;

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
    if (!b) b = new HButton(d, r.id, r.x, r.y, kButtonWidth, kButtonHeight);
    b->SetText(Translate(r.text));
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
  HEditText* e = d->GetFactory()->CreateEditText(d, kEditId, x, y, width, 20);
  if (!e) e = new HEditText(d, kEditId, x, y, width, 20);
  e->SetVerifier(verifier);
  return e;
}

HIntVerifier* IntRange(int32_t min, int32_t max) {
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
  const Row& r = rows[std::clamp(kind, 0, 3)];
  return {DialogX(), DialogY(), LayoutValue(r.width, r.w), LayoutValue(r.height, r.h)};
}

// ---------------------------------------------------------------- heart rate

HHRInputDlg::HHRInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(Translate("HR#01"));
  m_edit = AddEdit(this, 60, 40, 70, IntRange(kMin, kMax));
  AddUpDown(this, kEditId, 165, 40);
  AddButtons(this, 10, height - 40, width - 85, height - 40);
  AddText(this, 20, 40, 40, Translate("HR#01"));
  AddText(this, 135, 40, 30, Translate("Bpm"));
  SetInitialFocus(m_edit);
}

void HHRInputDlg::OnChildMail(HChildMessage& record) {
  const int32_t notice = record.mailId;
  if (notice == WN_UP_DOWN && record.senderId == kEditId) {
    StepEdit(m_edit, record, kMin, kMax);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HHRInputDlg::OnOK() {
  if (m_edit->VerifyText()) {
    HMeasMenuInputDlg::OnOK();
  } else {
    RefuseInput();
  }
}

int32_t HHRInputDlg::GetInt() {
  int32_t value = -1;
  return m_edit->VerifyText() && m_edit->GetTextAsInt(value) ? value : -1;
}

// ------------------------------------------------------- height and weight

namespace {
constexpr int32_t kMinHeight = 20, kMaxHeight = 300, kMinWeight = 1, kMaxWeight = 150;
}  // namespace

HHeightWeightDlg::HHeightWeightDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HMeasMenuInputDlg(parent, id, x, y, width, height) {
  SetTitle(Translate("Height & Weight"));
  m_height = AddEdit(this, 80, 40, 50, IntRange(kMinHeight, kMaxHeight));
  m_weight = AddEdit(this, 80, 70, 50, FloatRange(kMinWeight, kMaxWeight + 1));
  AddUpDown(this, kEditId, 165, 40);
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
    StepEdit(m_weight, record, kMinWeight, kMaxWeight);
    return;
  }
  HMeasMenuInputDlg::OnChildMail(record);
}

void HHeightWeightDlg::OnOK() {
  if (m_height->VerifyText() && m_weight->VerifyText()) {
    HMeasMenuInputDlg::OnOK();
  } else {
    RefuseInput();
  }
}

bool HHeightWeightDlg::GetHeightWeight(float& height, float& weight) {
  if (!m_height->VerifyText() || !m_weight->VerifyText()) return false;
  return m_height->GetTextAsFloat(height) && m_weight->GetTextAsFloat(weight);
}

// ---------------------------------------------------------------------- dates

namespace {
const char* DateFormatText(int32_t format) {
  static const char* const texts[] = {"yyyy/mm/dd", "mm/dd/yyyy", "dd/mm/yyyy", "yy/mm/dd", "mm/dd/yy", "dd/mm/yy"};
  return format >= 0 && format < 6 ? texts[format] : texts[0];
}
}  // namespace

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
  if (!m_date->GetDateValue(packed) || !IsAcceptedDate(packed)) {
    RefuseInput();
    return;
  }
  m_year = packed >> 16;
  m_month = (packed >> 8) & 0xFF;
  m_day = packed & 0xFF;
  HMeasMenuInputDlg::OnOK();
}

HLmpInputDlg::HLmpInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HInputDateDlg(parent, id, x, y, width, height, Translate("LMP")) {}

bool HLmpInputDlg::IsAcceptedDate(int32_t packed) const {
  const int32_t ga = GetGAFromLMP(packed, 0);
  return ga != kPackedNoDate && IsValidGestationAge(ga);
}

HBbtInputDlg::HBbtInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HInputDateDlg(parent, id, x, y, width, height, Translate("Exp.Ovular")) {}

bool HBbtInputDlg::IsAcceptedDate(int32_t packed) const {
  const int32_t ga = GetGAFromOvulationDate(packed, 0);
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
  float value = -1.0f;
  return m_edit->VerifyText() && m_edit->GetTextAsFloat(value) ? value : -1.0f;
}

// The largest value a PSA may have is 100 itself: the limit is the next
// single-precision number above it.
HPSAInputDlg::HPSAInputDlg(HObject* parent, int32_t id)
    : HDecimalInputDlg(parent, id, 230, 148, 200, 120, {"Serum PSA", "ng/ml", 0.01f, 100.0000076f, 27, 146, 180, 20}) {
  AddButtons(this, 10, 80, 115, 80);
}

HRAPInputDlg::HRAPInputDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HDecimalInputDlg(parent, id, x, y, width, height, {"RAP", "mmHg", 0.01f, 50.01f, 22, 156, 185, 15}) {
  AddButtons(this, width - 190, height - 40, width - 85, height - 40);
  m_edit->SetText("10.0");
  m_edit->SetCaretPos(4);
}
