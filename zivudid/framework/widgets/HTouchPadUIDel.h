#pragma once
// The touch-pad family's look: the plain button look with a highlighted
// background, the parameter's value text under the name, the value's place
// in its range along the bottom of progress buttons, and the corner markers
// of buttons that open more buttons.
#include <cstdint>

#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

// Kinds 82 to 112 that the family's classes report.
bool IsTouchPadKind(int32_t kind);

class HTouchPadUIDel : public HWidgetUIDelegate {
 public:
  explicit HTouchPadUIDel(int32_t kind) : HWidgetUIDelegate(kind) {}
  void Paint(HPainter& painter, HRectView* view) override;
  uint32_t GetBackColor(HWidget* widget) override;
};
