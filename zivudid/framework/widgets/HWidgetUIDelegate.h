#pragma once
// The default look: one delegate per widget kind that builds the kind's
// widget class and paints it from the colour group of the widget's style.
// The look-and-feel delegates take its place kind by kind; the widgets only
// rely on the delegate interface.
#include <cstdint>
#include <string>

#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/framework/simulator/HRectView.h"

class HImage;
class HWidget;

// Text drawn through the widget's font while it lives; nothing without a
// bound font.
class HDelegateFontScope {
 public:
  HDelegateFontScope(HPainter& painter, HWidget* w);
  ~HDelegateFontScope();
  HDelegateFontScope(const HDelegateFontScope&) = delete;
  HDelegateFontScope& operator=(const HDelegateFontScope&) = delete;
  bool Usable() const { return m_painter.GetFont() == &m_adapter; }

 private:
  HPainter& m_painter;
  HPainterFont* m_saved;
  HPainterFontAdapter m_adapter;
};

// An icon with its transparent key colour; nothing without pixels.
void DrawDelegateIcon(HPainter& painter, const HImage* icon, int32_t x, int32_t y, uint32_t key);

// Roles of a plain widget's look, in runs of four per draw state 0..3:
// back, upper-left border, lower-right border, text.
constexpr int32_t ROLE_WIDGET_NORMAL_BACK = 5;
constexpr int32_t ROLE_WIDGET_NORMAL_LU_BORDER = 6;
constexpr int32_t ROLE_WIDGET_NORMAL_RD_BORDER = 7;
constexpr int32_t ROLE_WIDGET_DISABLED_BACK = 9;

class HWidgetUIDelegate : public HAbstractUIDelegate {
 public:
  explicit HWidgetUIDelegate(int32_t kind = 2) : m_kind(kind) {}
  void Paint(HPainter& painter, HRectView* view) override;
  void ApplyStyle(HWidget* widget, int32_t style) override;
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
  uint32_t GetTextColor(HWidget* widget) override;
  uint32_t GetBorderColor(HWidget* widget) override;
  uint32_t GetBackColor(HWidget* widget) override;
  int32_t GetKind() const { return m_kind; }

  // The colour of a role in the group of a style; a role that holds the
  // transparent key gives the fallback, so that the stand-in look stays
  // readable where the skin would draw a picture.
  static uint32_t RoleColour(int32_t style, int32_t role, uint32_t fallback);
  // Raised edges of a bordered widget, border width lines deep.
  void PaintBorder(HPainter& painter, HWidget* w);

 private:
  int32_t m_kind;
};

// Widget builders of the kinds the toolkit knows; a plain widget reporting
// the kind for the others.
HWidget* CreateWidgetOfKind(int32_t kind, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                            int32_t height, HCtrlAbstractFactory* factory);
