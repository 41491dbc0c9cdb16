#pragma once
// The skinned look: a delegate that paints its widgets from the skin style
// table (pictures, stretch margins, colour roles) in the colour group of the
// widget's style. The control, menu and item-view looks derive from it and
// replace only the steps they draw differently.
#include <cstdint>
#include <string>

#include "graphics/src/HPainterFontAdapter.h"
#include "zivudid/application/look/HUiInfoTable.h"
#include "zivudid/framework/simulator/HRectView.h"

class HImage;
class HWidget;

// Source corners of a picture packed as x in the low and y in the high 16 bits.
constexpr uint32_t PackCorner(int32_t x, int32_t y) {
  return (static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFFu);
}

// The rounding flags of a view's frame: all four edges, and the corners the
// view shows rounded.
uint32_t CornerFlags(const HRectView* view);

class HSkinUIDelegate : public HAbstractUIDelegate {
 public:
  explicit HSkinUIDelegate(int32_t kind = 2) : m_kind(kind) {}

  void Paint(HPainter& painter, HRectView* view) override;
  void ApplyStyle(HWidget* widget, int32_t style) override;
  void GetBitmapName(std::string& out, int32_t kind, int32_t drawState) override;
  uint32_t GetTextColor(HWidget* widget) override;
  uint32_t GetBorderColor(HWidget* widget) override;
  uint32_t GetBackColor(HWidget* widget) override;
  bool UsesBitmapShape() const override { return true; }
  HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                  HCtrlAbstractFactory* factory) override;

  // Picture drawing, through the painter of the paint in progress, in the
  // widget's coordinates. The target rectangle is half-open.
  virtual void DrawStretchedImage(const HRect& target, const HImage& image, int32_t left, int32_t right, int32_t top,
                                  int32_t bottom, uint32_t sourceTopLeft, uint32_t sourceBottomRight,
                                  bool transparentCorners, uint32_t fill);
  virtual void DrawWidgetImage(HWidget* widget, const HImage& image, int32_t left, int32_t right, int32_t top,
                               int32_t bottom, uint32_t sourceTopLeft, uint32_t sourceBottomRight,
                               bool transparentCorners);
  virtual void DrawNamedPicture(HWidget* widget, const char* name, bool transparentCorners);
  virtual void DrawItemPicture(HWidget* widget, const HUiInfo& record);
  // The class's painter; by default background, text, then all four edges.
  virtual void DrawWidget(HPainter& painter, HWidget* widget);
  virtual void BeginPaint(HPainter& painter, HWidget* widget);
  virtual void DrawBackground(HWidget* widget);
  virtual void FillBackground(HWidget* widget, uint32_t colour);
  virtual void DrawText(HWidget* widget);
  virtual void DrawBorder(HWidget* widget, bool top, bool bottom, bool left, bool right);
  // The chosen edges, border width rings deep: light above and left, dark
  // below and right; nothing while the border is hidden.
  void DrawBorderLines(HWidget* widget, uint32_t light, uint32_t dark, bool top, bool bottom, bool left, bool right);
  void DrawScaledImage(const HRect& target, const HRect& source, const HImage& image);

  int32_t GetKind() const { return m_kind; }
  // The widget's own skin picture name, else this look's for its kind and
  // state (a widget painted before its kind's look is registered).
  std::string SkinName(HWidget* widget);
  // The colour of a role in the group of a style (0 outside the groups).
  static uint32_t RoleColour(int32_t style, int32_t role);
  // The colour a widget without a face of its own lies on: the last shown
  // sibling before it (drawn beneath it) that covers it, else its parent's.
  static uint32_t ColourBeneath(HWidget* widget);

 protected:
  const HUiInfo& StyleOf(HWidget* widget);
  // Text can be drawn: a paint is under way with the widget's bound font.
  bool TextReady() const;
  HPainter* m_painter = nullptr;

 private:
  int32_t m_kind;
  HPainterFontAdapter m_font;
};
