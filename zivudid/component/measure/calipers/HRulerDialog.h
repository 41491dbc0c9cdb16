#pragma once
// The rulers of the items typed in rather than measured: each opens its
// small dialog once it exists and, when the user confirms, reports what was
// typed as the values a caliper would report. Nothing is drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

class HBaseDialog;

class HRulerDialog : public HRuler {
 public:
  // The mail the ruler posts itself to open its dialog.
  static constexpr int32_t kRunDialogMail = 128;

  HRulerDialog(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  ~HRulerDialog() override;
  const char* GetClassName() const override { return "HRulerDialog"; }
  void OnMail(HMessage& record) override;
  // There is no mark to place: the dialog takes the pointer while it runs.
  bool AcquireTrackball() override { return true; }
  void FillResults(std::vector<HRulerValue>& set) override;
  // The typed values exist only once the dialog is confirmed: they are
  // the final result.
  bool SkipsFinalResults() const override { return false; }
  // Runs the dialog modally; on OK the typed values become the results.
  void RunDialog();
  bool IsConfirmed() const { return m_confirmed; }
  // The dialog while it runs; null otherwise.
  HBaseDialog* GetDialog() const { return m_dialog; }

 protected:
  virtual HBaseDialog* CreateDialog() = 0;
  virtual void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) = 0;

 private:
  HBaseDialog* m_dialog = nullptr;
  bool m_confirmed = false;
  // False once the ruler is gone, for a dialog's loop that outlives it.
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The heart rate in beats per minute.
class HRulerHR : public HRulerDialog {
 public:
  using HRulerDialog::HRulerDialog;
  const char* GetClassName() const override { return "HRulerHR"; }

 protected:
  HBaseDialog* CreateDialog() override;
  void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) override;
};

// The animal's height in cm and weight in kg.
class HRulerBody : public HRulerDialog {
 public:
  using HRulerDialog::HRulerDialog;
  const char* GetClassName() const override { return "HRulerBody"; }

 protected:
  HBaseDialog* CreateDialog() override;
  void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) override;
};

// A date as its day number (days since 1 January 1970), which a float holds
// exactly: the last menstrual period, or the expected ovulation.
class HRulerLMP : public HRulerDialog {
 public:
  using HRulerDialog::HRulerDialog;
  const char* GetClassName() const override { return "HRulerLMP"; }
  static float DayNumber(int32_t year, int32_t month, int32_t day);

 protected:
  HBaseDialog* CreateDialog() override;
  void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) override;
  virtual int32_t Meaning() const { return 56; }
};

class HRulerBBT : public HRulerLMP {
 public:
  using HRulerLMP::HRulerLMP;
  const char* GetClassName() const override { return "HRulerBBT"; }

 protected:
  HBaseDialog* CreateDialog() override;
  int32_t Meaning() const override { return 57; }
};

// Serum PSA in ng/ml.
class HRulerPSA : public HRulerDialog {
 public:
  using HRulerDialog::HRulerDialog;
  const char* GetClassName() const override { return "HRulerPSA"; }

 protected:
  HBaseDialog* CreateDialog() override;
  void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) override;
};

// The right atrial pressure in mmHg.
class HRulerRAP : public HRulerDialog {
 public:
  using HRulerDialog::HRulerDialog;
  const char* GetClassName() const override { return "HRulerRAP"; }

 protected:
  HBaseDialog* CreateDialog() override;
  void FillFromDialog(HBaseDialog& dialog, std::vector<HRulerValue>& set) override;
};
