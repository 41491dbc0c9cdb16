#pragma once
// A dialog that brings further dialogs ("views") with it: they are shown
// after it, hidden after it and deleted with it. The views stay children of
// the system layer like every dialog; the list only drives them. A view
// deleted on its own (the layer going down first) leaves the list at once.
#include <cstdint>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HMultiViewDialog : public HBaseDialog {
 public:
  using HBaseDialog::HBaseDialog;
  ~HMultiViewDialog() override;
  const char* GetClassName() const override { return "HMultiViewDialog"; }
  void Show() override;
  void Hide() override;

  // The dialog owns the view from now on.
  void AddView(HBaseDialog* view);
  const std::vector<HBaseDialog*>& Views() const { return m_views; }

 private:
  class ViewWatch;
  friend class ViewWatch;
  void ForgetView(HBaseDialog* view);

  std::vector<HBaseDialog*> m_views;
  std::vector<ViewWatch*> m_watches;  // children of the views
};
