#pragma once
// The rectangular graph object, painted by the UI delegate of its widget
// kind; base of every widget and of the screen. Its shape clips its children
// and, unless the view is see-through, covers what lies below.
#include <cstdint>
#include <string>

#include "zivudid/framework/simulator/HGraphObject.h"

class HWidget;
class HCtrlAbstractFactory;

// Look-and-feel of one widget kind: builds its widgets, gives them their
// style (colour group) and paints them.
class HAbstractUIDelegate {
 public:
  virtual ~HAbstractUIDelegate() = default;
  virtual void Paint(HPainter& painter, class HRectView* view) = 0;
  virtual void ApplyStyle(HWidget* widget, int32_t style) {}
  // The skin picture of a widget kind in a draw state; empty when the look
  // has none.
  virtual void GetBitmapName(std::string& out, int32_t kind, int32_t drawState) { out.clear(); }
  // Colours of the widget's look in its current draw state (0x00RRGGBB).
  virtual uint32_t GetTextColor(HWidget* widget) { return 0; }
  virtual uint32_t GetBorderColor(HWidget* widget) { return 0; }
  virtual uint32_t GetBackColor(HWidget* widget) { return 0; }
  // Whether widgets take their outline from their skin picture.
  virtual bool UsesBitmapShape() const { return false; }
  // A new widget of the delegate's kind as a child of parent; none when the
  // delegate builds no widgets.
  virtual HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                          HCtrlAbstractFactory* factory) {
    return nullptr;
  }
};

// The registered delegate of a widget kind (none until the UI manager holds one).
using HDelegateLookup = HAbstractUIDelegate* (*)(int32_t kind);
void SetUIDelegateLookup(HDelegateLookup lookup);

class HRectView : public HGraphObject {
 public:
  HRectView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HRectView() override;
  const char* GetClassName() const override { return "HRectView"; }
  int32_t GetKind() const override { return 1; }
  void MoveBy(int32_t dx, int32_t dy) override;
  void Erase() override;
  void Paint(HPainter& painter) override;
  void ChildExtentChanged(HGraphObject* child) override;
  void Occlude(HRegion& r) override;
  void ClipTo(const HRegion& r) override;
  void Cover(const HRegion& r) override;
  void CoverUpward(const HRegion& r) override;
  void ClipToParent(HGraphObject* parent) override;
  void Expose(HRegion& r) override;
  void DamageAbove(const HRegion& r) override;
  void DamageBelow(HRegion& r) override;
  void ComputeShape() override;
  void AttachToParent() override;
  void RemoveOccluded() override { RemoveOccludedWalk(); }
  void CoverBelow() override;
  void ClipVisibleToParent() override;
  void CoverParent() override;

  virtual void SetUIDelegate(HAbstractUIDelegate* delegate);
  // Inclusive corners.
  virtual void SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height);
  virtual void SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  virtual void SetCornerRadiusX(int32_t r) { m_radiusX = r; }
  virtual void SetCornerRadiusY(int32_t r) { m_radiusY = r; }
  virtual void SetEdgeVisible(int32_t corner, bool flag);
  virtual void SetRoundedFlag(bool flag) { m_rounded = flag; }
  virtual void RebuildShapeGenerator();
  // A view that paints only part of its rectangle hides nothing beneath it.
  void SetSeeThrough(bool flag);
  bool IsSeeThrough() const override { return m_seeThrough; }

  void SetStyle(int32_t style) { m_style = style; }
  int32_t GetStyle() const { return m_style; }
  HAbstractUIDelegate* GetUIDelegate() const;
  bool IsEdgeVisible(int32_t corner) const;
  void SetCornerRadius(int32_t rx, int32_t ry);
  int32_t RadiusX() const { return m_radiusX; }
  int32_t RadiusY() const { return m_radiusY; }
  bool IsRounded() const { return m_rounded; }

 private:
  int32_t m_style = 0;
  HAbstractUIDelegate* m_delegate = nullptr;
  int32_t m_radiusX = 0, m_radiusY = 0;
  bool m_corners[4] = {false, false, false, false};
  bool m_rounded = false;
  bool m_seeThrough = false;
};
