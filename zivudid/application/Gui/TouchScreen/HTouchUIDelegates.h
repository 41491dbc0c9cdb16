#pragma once
// The plain look of the touch keys and the touch keyboard, and the builders
// through which the touch control factory makes them.
#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

class HUIManager;

// Touch keys: lit when pressed or highlighted, the named picture centred,
// then the label.
class HTouchButtonUIDel : public HWidgetUIDelegate {
 public:
  HTouchButtonUIDel() : HWidgetUIDelegate(61) {}
  void Paint(HPainter& painter, HRectView* view) override;
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
};

class HTouchKeyBoardUIDel : public HWidgetUIDelegate {
 public:
  HTouchKeyBoardUIDel() : HWidgetUIDelegate(62) {}
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
};

// Puts the looks in place for the touch kinds.
void RegisterTouchDelegates(HUIManager& ui);
