#pragma once
// The "Probe & Exam" dialog's exam soft keys: one key an exam of the current
// probe's column, captioned with the exam's name; a press chooses that exam
// in the dialog as a click on its row would. While the dialog runs the bar
// carries the current column's keys; when it goes the bar is given back.
#include <cstdint>
#include <string>

#include "zivudid/application/Gui/HMultiButtonElem.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"
#include "zivudid/application/UltraSys/HProbeSelectDlg.h"

class UExamMultiButton : public HCmdMultiButton {
 public:
  static constexpr int32_t kFunctionId = 53792;
  UExamMultiButton(int32_t index, const std::string& name);
  const char* GetClassName() const override { return "UExamMultiButton"; }
  void Press(int32_t direction) override;
  int32_t GetIndex() const { return m_index; }

 private:
  int32_t m_index;
};

class UExamMultiButtonSpec : public HCmdMultiButtonSpec {
 public:
  UExamMultiButtonSpec(int32_t index, std::string name, std::string data)
      : HCmdMultiButtonSpec(UExamMultiButton::kFunctionId), index(index), name(std::move(name)), data(std::move(data)) {}
  UExamMultiButtonSpec* Clone() const override { return new UExamMultiButtonSpec(*this); }
  HMultiButtonElem* CreateButton() const override { return new UExamMultiButton(index, name); }

  int32_t index;
  std::string name;
  std::string data;
};

// The dialog's soft-key offer (installed with HProbeSelectDlg::SetSoftKeyOffer):
// the group's exams as a package on the bar, or the bar given back.
void OfferExamSoftKeys(HProbeSelectDlg& dialog, const HProbeSelectDlg::MultiFuncGroup* group);
// The package on the bar now (none while no dialog offers one).
const HMultiButtonPackageSpec* OfferedExamSoftKeys();
