#pragma once
// The dialog base of screens with several views. So far it adds nothing to
// the base dialog; its constructors pass through unchanged.
#include "zivudid/framework/widgets/HBaseDialog.h"

class HMultiViewDialog : public HBaseDialog {
 public:
  using HBaseDialog::HBaseDialog;
  const char* GetClassName() const override { return "HMultiViewDialog"; }
};
