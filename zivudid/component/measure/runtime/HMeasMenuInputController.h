#pragma once
// The items typed in rather than measured: the heart rate and the right
// atrial pressure. Their controller asks for the value in its dialog and
// takes it as a ruler's value is taken, so that the value is shown, written
// into the exam and completes the calculations that read it. No calipers
// are drawn. Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/component/measure/runtime/HMeasController.h"

class HBaseDialog;

// The right atrial pressure the running exam's patient data hold, in mmHg;
// -1 for none (also without an exam).
int32_t GetMeasRAPValue();
// Keeps the pressure (-1 clears it) with the exam's patient data; false
// without an exam.
bool SetMeasRAPValue(int32_t value);

class HMeasMenuInputController : public HRulerController {
 public:
  // The mail the controller posts itself to open its dialog.
  static constexpr int32_t kRunInputMail = 129;

  // chosen: the tool the menu chose, as for a ruler controller.
  HMeasMenuInputController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                           int32_t chosen = 255);
  ~HMeasMenuInputController() override;
  const char* GetClassName() const override { return "MeasController"; }

  // The dialog opens once, from a posted mail: its loop must not run
  // inside the selection's own mail. Always true.
  bool Start() override;
  void OnMail(HMessage& record) override;
  // The method the controller stands for (25 heart rate, 28 RAP).
  virtual int32_t ControllerType() const = 0;
  // The dialog while it runs; null otherwise.
  HBaseDialog* GetDialog() const { return m_dialog; }
  bool IsDone() const { return m_done; }
  // The value confirmed last; -1 before one.
  int32_t GetValue() const { return m_value; }

 protected:
  // Asks for the value: opens the dialog and, on OK, takes its value.
  virtual void RunInput() = 0;
  // Runs the dialog modally and deletes it; true for OK. False also when the
  // controller went while the dialog ran: nothing of it may be touched then.
  bool RunDialog(HBaseDialog* dialog, int32_t& value, bool& gone);
  // Shows and keeps the value under the result code, with the operation's
  // own calculations it completes.
  void StoreEnteredValue(int32_t code, int32_t unit, float value);
  // A calculation among the operation's own results, from the values this
  // controller holds (the one just entered) and then the exam's: true with
  // its value when the inputs give one. The calculations computed so are
  // shown and written with the entered value, and the exam's pass over what
  // that value completes leaves them, so each is computed once.
  bool AddCalculatedValue(int32_t itemId, float& value) const;
  // Lets the study go on, with or without a value.
  void FinishInput();

  int32_t m_value = -1;

 private:
  bool m_done = false;
  HBaseDialog* m_dialog = nullptr;
  // False once the controller is gone, for a dialog's loop that outlives it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The right atrial pressure, opened with the pressure the exam holds; the
// pressure confirmed is kept with the exam's patient data as well.
class HRAPInputController : public HMeasMenuInputController {
 public:
  using HMeasMenuInputController::HMeasMenuInputController;
  int32_t ControllerType() const override { return 28; }

 protected:
  void RunInput() override;
};

// A heart rate that comes in from somewhere: the value is acquired, then
// kept when it is above 0; the study goes on either way.
class HHRIncomingValueController : public HMeasMenuInputController {
 public:
  using HMeasMenuInputController::HMeasMenuInputController;
  // The cycles the rate was taken over.
  int32_t GetCycleCount() const { return m_cycles; }

 protected:
  void RunInput() override;
  // The rate into value: true when one came; gone when the controller went
  // meanwhile (nothing of it may be touched then). None here.
  virtual bool AcquireValue(int32_t& value, bool& gone) {
    (void)value;
    gone = false;
    return false;
  }

 private:
  int32_t m_cycles = 1;
};

// The heart rate typed in its dialog.
class HHRInputController : public HHRIncomingValueController {
 public:
  using HHRIncomingValueController::HHRIncomingValueController;
  int32_t ControllerType() const override { return 25; }

 protected:
  bool AcquireValue(int32_t& value, bool& gone) override;
};

// The heart rate the ECG module measures, taken without a dialog from the
// image side's physiological state; none without an image side.
class HECGHRController : public HHRIncomingValueController {
 public:
  using HHRIncomingValueController::HHRIncomingValueController;
  int32_t ControllerType() const override { return 88; }

 protected:
  bool AcquireValue(int32_t& value, bool& gone) override;
};

// A systolic pressure typed in. The factory here makes no dialog for it, so
// nothing is asked and nothing stored.
class HSPInputController : public HMeasMenuInputController {
 public:
  using HMeasMenuInputController::HMeasMenuInputController;
  int32_t ControllerType() const override { return 89; }

 protected:
  void RunInput() override {}
};

// The controller of a value-entry method the operation measures with (the
// tool chosen, as for a ruler): the heart-rate dialog (25), the RAP
// dialog (28), the ECG heart rate (88) or the systolic pressure (89); null
// for every other method, which a ruler serves.
HRulerController* CreateInputController(HMeasControlBaseElement* parent, const HMeasOpDef& op, int32_t number,
                                        int32_t chosen = 255);
