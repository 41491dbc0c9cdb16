#include "zivudid/component/measure/calipers/HRulerDialog.h"

#include <chrono>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"

namespace {

// The measurement layer hears that a typed value was confirmed.
constexpr int32_t kValueConfirmedMail = 26593;

enum Meaning : int32_t {
  MEANING_HEART_RATE = 21,
  MEANING_HEIGHT = 58,
  MEANING_WEIGHT = 59,
  MEANING_PSA = 60,
  MEANING_RAP = 61,
};
enum Unit : int32_t {
  UNIT_BPM = 11000,
  UNIT_CM = 3001,
  UNIT_KG = 8000,
  UNIT_NONE = 13000,
  UNIT_NG_PER_ML = 1002,
  UNIT_MMHG = 4002,
};

// A typed value of zero or less is none.
void AddTyped(float value, int32_t meaning, int32_t unit, std::vector<HRulerValue>& set) {
  if (value > 0) set.push_back({meaning, unit, value});
}

}  // namespace

HRulerDialog::HRulerDialog(HObject* parent, HRulerView* view, const HRulerStartInfo& request)
    : HRuler(parent, view, request) {
  // A posted mail, not a child mail: the dialog's loop must not run inside
  // the walk of the ruler's own child-mail queue, which goes with the ruler
  // should the ruler be deleted while the dialog is up. The mail finds the
  // ruler by its id.
  RegisterDynamicObject(GetObjectId(), this);
  PostMail(GetObjectId(), kRunDialogMail, 0, 0);
}

HRulerDialog::~HRulerDialog() {
  *m_alive = false;
  // Its loop returns once the ruler's caller is back in it; the dialog is
  // deleted there.
  if (m_dialog && m_dialog->IsRunning()) m_dialog->EndDialog(DIALOG_CANCEL);
}

void HRulerDialog::OnMail(HMessage& record) {
  if (record.mailId == kRunDialogMail) {
    // A ruler brought back from a saved image is finished already.
    if (!IsFinished() && !m_dialog) RunDialog();
    return;
  }
  HRuler::OnMail(record);
}

void HRulerDialog::RunDialog() {
  HBaseDialog* dialog = CreateDialog();
  if (!dialog) {
    FinishMeasurement();
    return;
  }
  m_dialog = dialog;
  const std::shared_ptr<bool> alive = m_alive;
  const intptr_t answer = dialog->DoModal();
  if (!*alive) {
    delete dialog;
    return;
  }
  if (answer == DIALOG_OK) {
    m_confirmed = true;
    PostMail(MEAS_LAYER_ID, kValueConfirmedMail, 1, GetKey());
  }
  FinishMeasurement();
  m_dialog = nullptr;
  delete dialog;
}

void HRulerDialog::FillResults(std::vector<HRulerValue>& set) {
  if (m_confirmed && m_dialog) FillFromDialog(*m_dialog, set);
}

HBaseDialog* HRulerHR::CreateDialog() {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::ForKind(0);
  return new HHRInputDlg(this, 0, p.x, p.y, p.width, p.height);
}

void HRulerHR::FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) {
  AddTyped(static_cast<float>(static_cast<HMeasMenuInputDlg&>(dialog).GetValue()), MEANING_HEART_RATE, UNIT_BPM, set);
}

HBaseDialog* HRulerBody::CreateDialog() {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::ForKind(1);
  return new HHeightWeightDlg(this, 0, p.x, p.y, p.width, p.height);
}

void HRulerBody::FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) {
  float height = 0, weight = 0;
  if (!static_cast<HHeightWeightDlg&>(dialog).GetHeightWeight(height, weight)) return;
  set.push_back({MEANING_HEIGHT, UNIT_CM, height});
  set.push_back({MEANING_WEIGHT, UNIT_KG, weight});
}

float HRulerLMP::DayNumber(int32_t year, int32_t month, int32_t day) {
  const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return kNoValue;
  return static_cast<float>(std::chrono::sys_days(date).time_since_epoch().count());
}

HBaseDialog* HRulerLMP::CreateDialog() {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::ForKind(2);
  return new HLmpInputDlg(this, 0, p.x, p.y, p.width, p.height);
}

HBaseDialog* HRulerBBT::CreateDialog() {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::ForKind(2);
  return new HBbtInputDlg(this, 0, p.x, p.y, p.width, p.height);
}

void HRulerLMP::FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) {
  int32_t year = -1, month = -1, day = -1;
  static_cast<HInputDateDlg&>(dialog).GetDate(year, month, day);
  const float number = DayNumber(year, month, day);
  if (number != kNoValue) set.push_back({Meaning(), UNIT_NONE, number});
}

HBaseDialog* HRulerPSA::CreateDialog() { return new HPSAInputDlg(this, 0); }

void HRulerPSA::FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) {
  AddTyped(static_cast<HDecimalInputDlg&>(dialog).GetFloat(), MEANING_PSA, UNIT_NG_PER_ML, set);
}

HBaseDialog* HRulerRAP::CreateDialog() {
  const HMeasInputDlgPlace p = HMeasInputDlgPlace::ForKind(3);
  return new HRAPInputDlg(this, 0, p.x, p.y, p.width, p.height);
}

void HRulerRAP::FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) {
  AddTyped(static_cast<HDecimalInputDlg&>(dialog).GetFloat(), MEANING_RAP, UNIT_MMHG, set);
}
