#pragma once
// The plain look of the parameter soft keys: the key as a button with its
// caption, its value at the right and, for a parameter with a range, a bar
// along the bottom edge that shows where the value sits.
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

class HUIManager;

class HSoftKeyUIDelegate : public HWidgetUIDelegate {
 public:
  using HWidgetUIDelegate::HWidgetUIDelegate;
  void Paint(HPainter& painter, HRectView* view) override;
};

// Puts the look in place for the parameter keys' kinds.
void RegisterSoftKeyDelegates(HUIManager& ui);
