#pragma once
// The skinned looks of the cascading menus: gradients of the layout's menu
// colours by draw state, a line under each element, and the page, title and
// cell forms. The menu item classes supply texts; these looks paint around
// them through the delegate interface only.
#include <cstdint>

#include "zivudid/application/look/HSkinUIDelegate.h"
#include "zivudid/framework/widgets/HMenuItemTexts.h"

class HMenuItemElemUIdel : public HSkinUIDelegate {
 public:
  explicit HMenuItemElemUIdel(int32_t kind = 29) : HSkinUIDelegate(kind) {}
  void DrawBackground(HWidget* widget) override;
  // A line under the element, border width rings deep; sides never.
  void DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right) override;

 protected:
  void DrawMenuLines(HWidget* widget, bool withTop);
  // The item's mark with its offsets added, from (x, y), in the pen colour.
  void DrawGlyph(const HMarkGlyph& glyph, int32_t x, int32_t y);
};

class HCascadingMenuUIDel : public HMenuItemElemUIdel {
 public:
  HCascadingMenuUIDel() : HMenuItemElemUIdel(33) {}
  void DrawBorder(HWidget* widget, bool, bool, bool, bool) override { DrawMenuLines(widget, true); }
};

// Caption at its origin; shortcut and mark at the right edge.
class HMenuCmdSelectableItemUIDel : public HMenuItemElemUIdel {
 public:
  HMenuCmdSelectableItemUIDel() : HMenuItemElemUIdel(31) {}
  void DrawText(HWidget* widget) override;
};

class HMenuParamItemUIDel : public HMenuItemElemUIdel {
 public:
  HMenuParamItemUIDel() : HMenuItemElemUIdel(34) {}
  // Widths of caption and value in the room beside the caption's origin:
  // both whole when they fit, else the value keeps its width when it takes
  // at most half, else each gets half.
  static void SplitWidths(int32_t room, int32_t& captionWidth, int32_t& valueWidth);
  void DrawText(HWidget* widget) override;
};

// Caption, value after it, and the mark centred in the rest.
class HMenuSelectableParamItemUIDel : public HMenuItemElemUIdel {
 public:
  HMenuSelectableParamItemUIDel() : HMenuItemElemUIdel(35) {}
  void DrawText(HWidget* widget) override;
};

// Page items: one gradient and the line under them, no text.
class HMenuPageItemUIDel : public HMenuItemElemUIdel {
 public:
  HMenuPageItemUIDel() : HMenuItemElemUIdel(30) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HMenuSelectableTitleUIDel : public HMenuItemElemUIdel {
 public:
  HMenuSelectableTitleUIDel() : HMenuItemElemUIdel(32) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawBorder(HWidget*, bool, bool, bool, bool) override {}
};

class HMenuStaticItemUIDel : public HMenuItemElemUIdel {
 public:
  HMenuStaticItemUIDel() : HMenuItemElemUIdel(36) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HSingleSelectedMenuCellUIDel : public HMenuItemElemUIdel {
 public:
  HSingleSelectedMenuCellUIDel() : HMenuItemElemUIdel(37) {}
  void DrawBackground(HWidget* widget) override;
  void DrawBorder(HWidget*, bool, bool, bool, bool) override {}
};

// The row at which a menu element's two gradient bands meet.
constexpr int32_t MenuGradientSplit(int32_t height) { return (height - 1) / 2; }
