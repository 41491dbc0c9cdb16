#pragma once
// The skinned looks of dialog titles, message dialogs, view headers and the
// measurement result panels, rows and value lists with their own colours.
#include <cstdint>

#include "zivudid/application/look/HControlDelegates.h"

// A title bar: the title gradient in a rounded frame of its own colour, its
// text from the left.
class HDialogTitleUIDelegate : public HColorChangableWidgetUIDel {
 public:
  HDialogTitleUIDelegate() : HColorChangableWidgetUIDel(12) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HMessageDialogUIdel : public HDialogUIDelegate {
 public:
  HMessageDialogUIdel() : HDialogUIDelegate(13) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HViewHeaderUIdel : public HSkinUIDelegate {
 public:
  HViewHeaderUIdel() : HSkinUIDelegate(3) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// What a value-list row answers so that its look can show it marked.
class HMarkableItem {
 public:
  virtual ~HMarkableItem() = default;
  virtual bool IsMarked() const = 0;
};

// Result panels, rows and value lists: their own text and background
// colours, a frame colour of the dialog group, and the edges each shows.
class HResultUIDel : public HColorChangableWidgetUIDel {
 public:
  explicit HResultUIDel(int32_t kind) : HColorChangableWidgetUIDel(kind) {}
  uint32_t GetBorderColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // Which edges a result kind draws: top, bottom, left, right.
  static void Edges(int32_t kind, bool& top, bool& bottom, bool& left, bool& right);
};

// Body-mark browsers and bitmap items: fixed colours by draw state.
class HBodyMarkBrowserUIDel : public HColorChangableWidgetUIDel {
 public:
  HBodyMarkBrowserUIDel() : HColorChangableWidgetUIDel(79) {}
  uint32_t GetTextColor(HWidget* widget) override;
  uint32_t GetBorderColor(HWidget*) override { return 0xAFB4F5; }
  uint32_t GetBackColor(HWidget*) override { return 0; }
};

class HBitmapItemUIDel : public HColorChangableWidgetUIDel {
 public:
  HBitmapItemUIDel() : HColorChangableWidgetUIDel(80) {}
  uint32_t GetTextColor(HWidget* widget) override;
  uint32_t GetBackColor(HWidget* widget) override;
  // Raised edges, grey while disabled.
  void DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right) override;
};

// Custom panels: their background with their own picture centred over it.
class HCustomPanelUIDel : public HSkinUIDelegate {
 public:
  HCustomPanelUIDel() : HSkinUIDelegate(64) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Item rows: background, the label from its origin and the value where the
// row places it, in a full frame.
class HSkinItemUIDel : public HColorChangableWidgetUIDel {
 public:
  HSkinItemUIDel() : HColorChangableWidgetUIDel(28) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
};
