#pragma once
// The skinned looks of the input and range controls: edit fields and combo
// labels on their stretched field picture, group boxes, progress bars,
// scroll bars, sliders and their blocks, pages and their tabs, tool
// buttons, the touch keyboard, and the containers that show their parent.
#include <cstdint>
#include <string>

#include "zivudid/application/look/HControlDelegates.h"

struct ImgUiInfo;

// The stretch margins of a field picture: a fixed left margin, the others
// from the larger corner regions of its side.
struct HFieldMargins {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
};
HFieldMargins FieldMargins(const ImgUiInfo& layout, int32_t left);

// The layout and picture of a skin picture name; false when either is
// missing, in which case painters that rest on it draw nothing.
bool FindSkinPicture(const char* name, ImgUiInfo& layout, const class HImage*& image);

// Kinds that are only their parent's background: combo boxes, view ports,
// page controls.
class HParentFillUIDel : public HSkinUIDelegate {
 public:
  explicit HParentFillUIDel(int32_t kind) : HSkinUIDelegate(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HEditTextUIDelegate : public HSkinUIDelegate {
 public:
  explicit HEditTextUIDelegate(int32_t kind = 8) : HSkinUIDelegate(kind) {}
  uint32_t GetTextColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The colour role of the text for a draw state.
  static int32_t TextRole(int32_t drawState);

 protected:
  // The field picture stretched over the widget; false without a layout.
  bool DrawFieldPicture(HWidget* widget);
  // The selection from its anchor (never left of the first shown character)
  // to the caret, one font height deep and never over the lower border.
  void FillSelection(HPainter& painter, class HEditText* edit);
};

// Comment cells: plain background in a full frame, the unfinished part of a
// completed word blanked out, the selection, the text and a line caret.
class HCommentTextCellUIDel : public HEditTextUIDelegate {
 public:
  HCommentTextCellUIDel() : HEditTextUIDelegate(67) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;

 protected:
  // The x range (in the cell) between where a proposed completion ends and
  // where the typed text ends; none for a cell that proposes nothing.
  virtual bool CompletionBand(HWidget*, int32_t&, int32_t&) { return false; }
};

// Multi-line edit boxes: their picture, then the box's own text and caret.
class HEditBoxUIDel : public HSkinUIDelegate {
 public:
  HEditBoxUIDel() : HSkinUIDelegate(19) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// The help line: dark, its text from the scroll offset on.
class HHelpBarUIDel : public HSkinUIDelegate {
 public:
  HHelpBarUIDel() : HSkinUIDelegate(54) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Calendars: their picture, then the week-day header and the day grid.
class HSkinCalendarUIDel : public HSkinUIDelegate {
 public:
  HSkinCalendarUIDel() : HSkinUIDelegate(20) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HSpinBoxUIDel : public HEditTextUIDelegate {
 public:
  HSpinBoxUIDel() : HEditTextUIDelegate(59) {}
};

class HFormatEditTextUIDel : public HEditTextUIDelegate {
 public:
  HFormatEditTextUIDel() : HEditTextUIDelegate(53) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HComboBoxLabelUIDel : public HEditTextUIDelegate {
 public:
  HComboBoxLabelUIDel() : HEditTextUIDelegate(56) {}
  // Labels keep the table's text colour; only the picture is the field's.
  uint32_t GetTextColor(HWidget* widget) override { return HSkinUIDelegate::GetTextColor(widget); }
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HGroupBoxUIDel : public HSkinUIDelegate {
 public:
  HGroupBoxUIDel() : HSkinUIDelegate(25) {}
  // The middle of the framed picture where there is a title, else the
  // parent's background.
  uint32_t GetBackColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HProgressCtrlUIDelegate : public HSkinUIDelegate {
 public:
  HProgressCtrlUIDelegate() : HSkinUIDelegate(15) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The right edge (exclusive) of the filled part.
  static int32_t FillEnd(int32_t border, int32_t inset, int32_t value, int32_t maximum, int32_t width);
};

// Stretch margins of a scroll bar's picture by its name; false for a name
// the bars do not use.
bool ScrollBarMargins(const std::string& name, const ImgUiInfo& layout, HFieldMargins& out);

class HScrollBarUIDel : public HSkinUIDelegate {
 public:
  explicit HScrollBarUIDel(int32_t orientation)
      : HSkinUIDelegate(orientation == 1 ? 44 : 45), m_orientation(orientation) {}
  uint32_t GetBackColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  int32_t GetOrientation() const { return m_orientation; }

 private:
  int32_t m_orientation;
};

class HHSliderBarUIDel : public HSkinUIDelegate {
 public:
  HHSliderBarUIDel() : HSkinUIDelegate(63) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  // The groove picture for an orientation, size and draw state.
  static std::string PictureName(bool vertical, int32_t width, int32_t height, int32_t drawState);
};

class HSlideBlockUIDel : public HSkinUIDelegate {
 public:
  HSlideBlockUIDel() : HSkinUIDelegate(51) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HPageUIDel : public HSkinUIDelegate {
 public:
  HPageUIDel() : HSkinUIDelegate(42) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Page tabs, skin pictures with a text, and pictures alone (click nodes).
class HPictureTextUIDel : public HSkinUIDelegate {
 public:
  HPictureTextUIDel(int32_t kind, bool withText) : HSkinUIDelegate(kind), m_withText(withText) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;

 private:
  bool m_withText;
};

class HToolButtonUIDel : public HButtonUIDelegate {
 public:
  explicit HToolButtonUIDel(int32_t kind = 40) : HButtonUIDelegate(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawBackground(HWidget* widget) override;
  void DrawIcon(HWidget* widget) override;
  // The icon picture of a tool button's name in a draw state.
  static std::string IconName(const char* name, int32_t drawState);
};

class HCursorToolButtonUIDel : public HToolButtonUIDel {
 public:
  HCursorToolButtonUIDel() : HToolButtonUIDel(41) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawBackground(HWidget* widget) override;
  void DrawIcon(HWidget* widget) override { HButtonUIDelegate::DrawIcon(widget); }
};

// Bars of tool buttons show their background only; cool bars add a white
// line at either end.
class HToolBarUIDel : public HSkinUIDelegate {
 public:
  HToolBarUIDel() : HSkinUIDelegate(55) {}
  void DrawWidget(HPainter&, HWidget* widget) override { DrawBackground(widget); }
};

class HCoolBarUIDel : public HColorChangableWidgetUIDel {
 public:
  HCoolBarUIDel() : HColorChangableWidgetUIDel(65) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Background and text without a frame: left-right steppers, and the touch
// keyboard on its own framed grey.
class HBackTextUIDel : public HSkinUIDelegate {
 public:
  explicit HBackTextUIDel(int32_t kind) : HSkinUIDelegate(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HTouchKeyBoardUIDel : public HBackTextUIDel {
 public:
  HTouchKeyBoardUIDel() : HBackTextUIDel(62) {}
  void DrawBackground(HWidget* widget) override;
};

// Touch keys: a gradient by state (the sink colours while pressed), the
// title colour while lit, the key's icon centred, then the label. The key
// class lives above this library, so what only the key knows comes through
// the three questions below.
class HTouchKeyLookUIDel : public HSkinUIDelegate {
 public:
  HTouchKeyLookUIDel() : HSkinUIDelegate(61) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawBackground(HWidget* widget) override;

 protected:
  virtual bool UsesAlternateLook(HWidget*) { return false; }
  virtual bool IsLit(HWidget* widget);
  virtual const class HImage* KeyIcon(HWidget*) { return nullptr; }
};
