#pragma once
// The looks of the lists, choosers, calendar, items and menus: each paints
// its kind from the widget's own paint helpers and the colour group of the
// widget's style, and draws readable stand-ins where the skin would draw a
// picture.
#include <cstdint>
#include <memory>

#include "zivudid/framework/widgets/HWidgetUIDelegate.h"

class HDIB;
class HImage;

// A picture of the graphics library's bitmap kind as 32-bit pixels; none
// for an empty bitmap.
std::unique_ptr<HImage> ImageOfDib(const HDIB* dib);

class HComboBoxUIDel : public HWidgetUIDelegate {
 public:
  HComboBoxUIDel() : HWidgetUIDelegate(5) {}
  void Paint(HPainter& painter, HRectView* view) override;
  void ApplyStyle(HWidget* widget, int32_t style) override;
};

class HListViewUIDel : public HWidgetUIDelegate {
 public:
  HListViewUIDel() : HWidgetUIDelegate(18) {}
  void Paint(HPainter& painter, HRectView* view) override;
};

class HCalendarUIDel : public HWidgetUIDelegate {
 public:
  HCalendarUIDel() : HWidgetUIDelegate(20) {}
  void Paint(HPainter& painter, HRectView* view) override;
};

class HItemUIDel : public HWidgetUIDelegate {
 public:
  HItemUIDel() : HWidgetUIDelegate(28) {}
  void Paint(HPainter& painter, HRectView* view) override;
};

// Kinds 29 to 37: menu elements by their draw state.
class HMenuElementUIDel : public HWidgetUIDelegate {
 public:
  explicit HMenuElementUIDel(int32_t kind) : HWidgetUIDelegate(kind) {}
  void Paint(HPainter& painter, HRectView* view) override;
  void ApplyStyle(HWidget* widget, int32_t style) override;
};

// The delegate the toolkit paints a kind with.
HAbstractUIDelegate* CreateToolkitUIDelegate(int32_t kind);
