/*
 * Runs the input of a value that is typed or read in, then hands it over as a ruler's result.
 * Start posts a mail to the controller itself, OnMail answers the first one by calling the
 * subclass's RunInput, and that ends in StoreEnteredValue for an accepted value and in FinishInput
 * either way. The controller can be deleted while its dialog's loop runs, so RunDialog reports
 * this through gone, and RunInput must then return without touching a member.
 */
#include "zivudid/component/measure/runtime/HMeasMenuInputController.h"

#include "src/kernel/HFormulaCalculator.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/calipers/HRuler.h"
#include "zivudid/component/measure/calipers/HMeasInputDialogs.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/widgets/HBaseDialog.h"

namespace {
constexpr int32_t kHeartRateCode = 21, kRapCode = 61;
constexpr int32_t kBpmUnit = 11000, kMmHgUnit = 4002;
// Each number must agree with the ControllerType of the class that CreateInputController makes for
// it.
constexpr int32_t kHeartRateMethod = 25, kRapMethod = 28, kEcgHeartRateMethod = 88, kPressureMethod = 89;
}  // namespace

int32_t GetMeasRAPValue() {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return -1;
  MeasPatientInfo info;
  database->GetPatientData(info);
  // Each negative pressure reads as -1, while 0 passes through as a real value.
  return info.raPress < 0 ? -1 : info.raPress;
}

bool SetMeasRAPValue(int32_t value) {
  HDBMeasManage* database = MeasExamDatabase();
  if (!database) return false;
  MeasPatientInfo info;
  // Read first and written back as a whole, so that the other patient fields keep what they held.
  database->GetPatientData(info);
  info.raPress = value < 0 ? -1 : value;
  info.raPressUnit = kMmHgUnit;
  database->SetPatientData(info);
  return true;
}

HMeasMenuInputController::HMeasMenuInputController(HMeasControlBaseElement* parent, const HMeasOpDef& op,
                                                   int32_t number, int32_t chosen)
    : HRulerController(parent, op, number, chosen) {
  // The posted mail finds the controller by its id.
  RegisterDynamicObject(GetObjectId(), this);
}

HMeasMenuInputController::~HMeasMenuInputController() {
  *m_alive = false;
  // Its loop returns once the caller is back in it; the dialog is deleted
  // there.
  if (m_dialog && m_dialog->IsRunning()) m_dialog->EndDialog(DIALOG_CANCEL);
}

bool HMeasMenuInputController::Start() {
  if (!m_done) PostMail(GetObjectId(), kRunInputMail, 0, 0);
  return true;
}

void HMeasMenuInputController::OnMail(HMessage& record) {
  if (record.mailId != kRunInputMail) return HRulerController::OnMail(record);
  if (m_done) return;
  // Set before the input runs: the dialog's loop handles mails too, and a second posted one would
  // otherwise open a second dialog. RunInput stays the last statement because the controller may
  // be gone when it returns.
  m_done = true;
  RunInput();
}

bool HMeasMenuInputController::RunDialog(HBaseDialog* dialog, int32_t& value, bool& gone) {
  gone = false;
  if (!dialog) return false;
  m_dialog = dialog;
  // A local copy, since m_alive itself goes with the controller.
  const std::shared_ptr<bool> alive = m_alive;
  const intptr_t answer = dialog->DoModal();
  if (!*alive) {
    gone = true;
    // Only locals are used on this path; m_dialog no longer exists to be cleared.
    delete dialog;
    return false;
  }
  m_dialog = nullptr;
  const bool ok = answer == DIALOG_OK;
  // Read before the dialog is deleted; on any other answer the caller's value stays as it was. The
  // cast requires each dialog passed in to be an HMeasMenuInputDlg.
  if (ok) value = static_cast<HMeasMenuInputDlg*>(dialog)->GetValue();
  delete dialog;
  return ok;
}

void HMeasMenuInputController::StoreEnteredValue(int32_t code, int32_t unit, float value) {
  std::vector<HRulerValue> set{{code, unit, value}};
  // The entered value goes in first, because the calculations below read it from the held results.
  OnRulerValuesByMeaning(set);
  std::vector<int32_t> own;
  for (const Result& r : Results())
    if (float computed = 0; !r.has && AddCalculatedValue(r.itemId, computed)) {
      // In the item's own unit already.
      set.push_back({r.code, 0, computed});
      own.push_back(r.itemId);
    }
  if (own.empty()) return;
  // Must come before the second hand-over, or the exam's pass would compute these items again.
  LeaveCalcItems(own);
  OnRulerValuesByMeaning(set);
}

bool HMeasMenuInputController::AddCalculatedValue(int32_t itemId, float& value) const {
  const auto* calc = dynamic_cast<const HCalcItemDefEx*>(HMeasDefManagerEx::Instance().FindItemDef(itemId));
  if (!calc) return false;
  value = EvaluateOverHeldValues(*calc, Results());
  return !IsNoValue(value) && IsMeasValue(value);
}

// Cancelled or none: nothing was written, and the study does not ask again
// (a typed value is asked for once).
void HMeasMenuInputController::FinishInput() { OnRulerFinished(); }

void HRAPInputController::RunInput() {
  int32_t value = -1;
  bool gone = false;
  const bool ok = RunDialog(CreateRAPInputDialog(this, GetMeasRAPValue()), value, gone);
  if (gone) return;
  if (ok) {
    m_value = value;
    SetMeasRAPValue(value);
  }
  // Zero mmHg is a pressure like any other; only -1 means none.
  if (ok && value >= 0) StoreEnteredValue(kRapCode, kMmHgUnit, static_cast<float>(value));
  FinishInput();
}

void HHRIncomingValueController::RunInput() {
  int32_t value = -1;
  bool gone = false;
  const bool ok = AcquireValue(value, gone);
  if (gone) return;
  // Kept even when it is not stored: a rate of 0 gives GetValue 0, but writes no result.
  if (ok) m_value = value;
  if (ok && value > 0) StoreEnteredValue(kHeartRateCode, kBpmUnit, static_cast<float>(value));
  FinishInput();
}

bool HHRInputController::AcquireValue(int32_t& value, bool& gone) {
  return RunDialog(CreateHRInputDialog(this), value, gone);
}

HRulerController* CreateInputController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                                        int32_t chosen) {
  switch (MeasRulerMethodOf(op, chosen)) {
    case kHeartRateMethod:
      return new HHRInputController(parent, op, number, chosen);
    case kRapMethod:
      return new HRAPInputController(parent, op, number, chosen);
    case kEcgHeartRateMethod:
      return new HECGHRController(parent, op, number, chosen);
    case kPressureMethod:
      return new HSPInputController(parent, op, number, chosen);
    default:
      return nullptr;
  }
}

bool HECGHRController::AcquireValue(int32_t& value, bool& gone) {
  // No loop runs here, so the controller cannot go meanwhile.
  gone = false;
  HMeasImgInterface* image = GetMeasImgInterfaceHolder().Get();
  if (!image) return false;
  value = image->GetPhysioState();
  return true;
}
