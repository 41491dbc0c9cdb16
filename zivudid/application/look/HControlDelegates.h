#pragma once
// The skinned looks of the controls: split lines, buttons, labels and their
// check and radio forms, widgets with their own colours, panels and scroll
// views that show their parent, dialogs, pictures and multi-line texts.
#include <cstdint>

#include "zivudid/application/look/HSkinUIDelegate.h"

// Split lines: a solid band in the line colour; they keep the look they
// were built with.
class HLineUIDelegate : public HAbstractUIDelegate {
 public:
  explicit HLineUIDelegate(int32_t orientation) : m_orientation(orientation) {}
  void Paint(HPainter& painter, HRectView* view) override;
  bool UsesBitmapShape() const override { return true; }
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;
  int32_t GetOrientation() const { return m_orientation; }

 private:
  int32_t m_orientation;  // 1 vertical, else horizontal
};

class HButtonUIDelegate : public HSkinUIDelegate {
 public:
  explicit HButtonUIDelegate(int32_t kind = 7);
  uint32_t GetTextColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawBackground(HWidget* widget) override;
  // Buttons are framed by their picture, not by lines.
  void DrawBorder(HWidget*, bool, bool, bool, bool) override {}
  virtual void DrawFocusFrame(HWidget* widget);
  virtual void DrawIcon(HWidget* widget);
  // The inset of the focus frame for a widget height and font height.
  static int32_t FocusInset(int32_t height, int32_t fontHeight);
  // The focus frame's corner radii reduced to fit the inset frame.
  static void FocusRadii(int32_t width, int32_t height, int32_t inset, int32_t& rx, int32_t& ry);

 protected:
  int32_t m_textRoles[12];
};

class HButtonWithPtnUIDel : public HButtonUIDelegate {
 public:
  HButtonWithPtnUIDel() : HButtonUIDelegate(49) {}
};

// Header buttons show the title gradient behind their icon and text.
class HHeadButtonUIDel : public HButtonUIDelegate {
 public:
  HHeadButtonUIDel() : HButtonUIDelegate(50) {}
  void DrawBackground(HWidget* widget) override;
};

class HLabelUIDel : public HSkinUIDelegate {
 public:
  explicit HLabelUIDel(int32_t kind = 21) : HSkinUIDelegate(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HCheckBoxUIDel : public HLabelUIDel {
 public:
  HCheckBoxUIDel() : HLabelUIDel(26) {}
};

class HRadioButtonUIDel : public HLabelUIDel {
 public:
  HRadioButtonUIDel() : HLabelUIDel(27) {}
};

// Widgets that carry their own colours.
class HColorChangableWidgetUIDel : public HSkinUIDelegate {
 public:
  explicit HColorChangableWidgetUIDel(int32_t kind = 6) : HSkinUIDelegate(kind) {}
  uint32_t GetTextColor(HWidget* widget) override;
  uint32_t GetBorderColor(HWidget* widget) override;
  uint32_t GetBackColor(HWidget* widget) override;
};

// Panels are drawn in their parent's background.
class HPanelCtrlUIDel : public HSkinUIDelegate {
 public:
  explicit HPanelCtrlUIDel(int32_t kind = 43) : HSkinUIDelegate(kind) {}
  uint32_t GetBackColor(HWidget* widget) override;
};

// A scroll view is only its background: the parent's, or see-through where
// the parent has none.
class HScrollViewUIDel : public HSkinUIDelegate {
 public:
  HScrollViewUIDel() : HSkinUIDelegate(38) {}
  uint32_t GetBackColor(HWidget* widget) override;
  void DrawText(HWidget*) override {}
  void DrawBorder(HWidget*, bool, bool, bool, bool) override {}
};

class HDialogUIDelegate : public HSkinUIDelegate {
 public:
  explicit HDialogUIDelegate(int32_t kind = 11) : HSkinUIDelegate(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HPictureUIDel : public HSkinUIDelegate {
 public:
  HPictureUIDel() : HSkinUIDelegate(14) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HMultiTextUIDel : public HSkinUIDelegate {
 public:
  HMultiTextUIDel() : HSkinUIDelegate(22) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// The two-band vertical gradient split at row `split`.
void FillTwoBands(HPainter& painter, int32_t width, int32_t height, int32_t split, uint32_t upperFrom,
                  uint32_t upperTo, uint32_t lowerFrom, uint32_t lowerTo);
// The title gradient from the layout's title and main colours.
void FillTitleGradient(HPainter& painter, int32_t width, int32_t height, int32_t split);
// A picture centred in the widget with a key colour; false (and nothing
// drawn) for a missing or empty picture.
bool DrawCentredPicture(HPainter& painter, HWidget* widget, const HImage* picture, uint32_t key);
