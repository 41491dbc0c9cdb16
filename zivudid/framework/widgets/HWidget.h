#pragma once
// The base of the standard controls: a rectangular view made and styled
// through the UI manager, and the default look that paints any widget whose
// kind has no look of its own.
#include <cstdint>

#include "zivudid/framework/simulator/HRectView.h"

class HColorGroup;

constexpr int32_t WIDGET_KIND_PLAIN = 2;

class HWidget : public HRectView {
 public:
  // kind: the widget kind the object reports; controls not built yet are
  // stood in for by plain widgets that report the kind they replace.
  HWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
          int32_t kind = WIDGET_KIND_PLAIN);
  const char* GetClassName() const override { return "HWidget"; }
  int32_t GetKind() const override { return m_kind; }

 private:
  int32_t m_kind;
};

// Roles of a plain widget's normal look, in runs of four per state: back,
// upper-left border, lower-right border, text.
constexpr int32_t ROLE_WIDGET_NORMAL_BACK = 5;
constexpr int32_t ROLE_WIDGET_NORMAL_LU_BORDER = 6;
constexpr int32_t ROLE_WIDGET_NORMAL_RD_BORDER = 7;
constexpr int32_t ROLE_WIDGET_DISABLED_BACK = 9;

// The default delegate: builds plain widgets of its kind, stores their style
// and paints them from the colour group of that style.
class HWidgetUIDelegate : public HAbstractUIDelegate {
 public:
  explicit HWidgetUIDelegate(int32_t kind = WIDGET_KIND_PLAIN) : m_kind(kind) {}
  void Paint(HPainter& painter, HRectView* view) override;
  void ApplyStyle(HWidget* widget, int32_t style) override;
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
  int32_t GetKind() const { return m_kind; }

 private:
  int32_t m_kind;
};
