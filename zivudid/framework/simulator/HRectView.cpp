#include "zivudid/framework/simulator/HRectView.h"

#include <algorithm>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HPatternManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {
HDelegateLookup g_lookup = nullptr;
HGraphObject* AsGraph(HObject* o) { return o && o->IsGraphObject() ? static_cast<HGraphObject*>(o) : nullptr; }
}  // namespace

void SetUIDelegateLookup(HDelegateLookup lookup) { g_lookup = lookup; }

HRectView::HRectView(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGraphObject(parent, id, x, y) {
  m_rect = HRect(m_x, m_y, m_x + width, m_y + height);
  int32_t r = std::min(width, height) / 2;
  if (r > 0) m_radiusX = m_radiusY = std::min(r, 10);
}

HRectView::~HRectView() {
  Erase();
  delete m_delegate;
}

void HRectView::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  HGraphObject::MoveBy(dx, dy);
}

void HRectView::Erase() {
  if (!m_shown) return;
  HRegion a;
  CollectVisibleRegion(a);
  MarkHidden();
  ExposeArea(a);
  HRegion recorded;
  GetPatternRegion(recorded);
  a.UnionWith(recorded);
  if (!a.IsEmpty())
    if (HPatternManager* pm = GetPatternManager()) pm->AddDirtyRegion(this, a);
  SendMail(SCREEN_OBJECT_ID, INPUT_MAIL_POINTER_ACTIVITY, 0, 0);
}

HAbstractUIDelegate* HRectView::GetUIDelegate() const {
  if (m_delegate) return m_delegate;
  return g_lookup ? g_lookup(GetKind()) : nullptr;
}

void HRectView::Paint(HPainter& painter) {
  if (HAbstractUIDelegate* d = GetUIDelegate()) d->Paint(painter, this);
}

void HRectView::ChildExtentChanged(HGraphObject* child) { child->ClipToParent(this); }

void HRectView::Occlude(HRegion& r) {
  if (m_seeThrough) return;
  if (m_shape.GetExtents().Overlaps(r.GetExtents())) r.SubtractRegion(m_shape);
}

void HRectView::ClipTo(const HRegion& r) {
  m_shape.IntersectWith(r);
  m_extent.IntersectWith(r);
}

void HRectView::Cover(const HRegion& r) {
  OwnCover(r);
  if (m_extent.GetExtents().Overlaps(r.GetExtents()))
    for (HGraphObject* c : GraphChildren())
      if (c->IsShown()) c->Cover(r);
}

void HRectView::CoverUpward(const HRegion& r) { OwnCover(r); }

void HRectView::ClipToParent(HGraphObject* p) {
  m_shape.IntersectWith(p->ShapeRegion());
  m_extent.IntersectWith(p->ExtentRegion());
}

void HRectView::Expose(HRegion& r) {
  HRegion p = m_extent.Intersected(r);
  if (p.IsEmpty()) return;
  m_dirty.UnionWith(p);
  SetVisibleRegion(m_visible.United(p));
  if (!m_seeThrough) r.SubtractRegion(m_shape);
}

void HRectView::DamageAbove(const HRegion& r) {
  if (!m_visible.GetExtents().Overlaps(r.GetExtents())) return;
  // Repainted beneath, a see-through view draws itself over it again.
  m_dirty.UnionWith((m_seeThrough ? m_visible : m_visible.Subtracted(m_shape)).Intersected(r));
}

void HRectView::DamageBelow(HRegion& r) {
  if (!m_visible.GetExtents().Overlaps(r.GetExtents())) return;
  HRegion v = m_visible.Intersected(r);
  m_dirty.UnionWith(v);
  if (!m_seeThrough) r.SubtractRegion(v.Intersected(m_shape));
}

void HRectView::ComputeShape() {
  m_shape.Clear();
  if (m_generator) m_generator->Generate(m_rect, m_shape);
  m_bounding = m_rect;
  m_extent.Clear();
  m_extent.SetRectIfNotEmpty(m_rect);
  if (HGraphObject* p = AsGraph(GetParent()); p && !IsScreen()) {
    m_shape.IntersectWith(p->ShapeRegion());
  }
}

void HRectView::AttachToParent() {
  if (HGraphObject* p = AsGraph(GetParent())) p->ChildExtentChanged(this);
  SetVisibleRegion(m_extent);
}

void HRectView::CoverBelow() {
  if (m_extent.IsEmpty() || m_seeThrough) return;
  HObject* parent = GetParent();
  if (!parent) return;
  HObject* first = parent->GetFirstChild();
  for (HObject* s = this; s != first;) {
    s = s->PrevSibling();
    if (HGraphObject* g = AsGraph(s); g && g->IsShown()) g->Cover(m_shape);
  }
  if (HGraphObject* p = AsGraph(parent)) p->CoverUpward(m_shape);
}

void HRectView::ClipVisibleToParent() {
  if (HGraphObject* p = AsGraph(GetParent())) SetVisibleRegion(m_visible.Intersected(p->VisibleRegion()));
}

void HRectView::CoverParent() {
  if (m_extent.IsEmpty() || m_seeThrough) return;
  if (HGraphObject* p = AsGraph(GetParent())) p->CoverUpward(m_shape);
}

void HRectView::SetSeeThrough(bool flag) {
  if (flag == m_seeThrough) return;
  // What lies beneath is covered or uncovered: the view is placed anew.
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  m_seeThrough = flag;
  if (wasShown) Draw();
}

void HRectView::SetUIDelegate(HAbstractUIDelegate* delegate) {
  if (delegate == m_delegate) return;
  delete m_delegate;
  m_delegate = delegate;
}

void HRectView::SetGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
  SetRectangle(x, y, x + width - 1, y + height - 1);
}

void HRectView::SetRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t rx = x1, ry = y1;
  if (HGraphObject* p = AsGraph(GetParent())) {
    rx -= p->GetX();
    ry -= p->GetY();
  }
  const bool wasShown = m_shown;
  if (wasShown) Erase();
  bool saved = m_shown;
  m_shown = false;  // the move below only places; the redraw follows
  SetPosition(rx, ry);
  m_shown = saved;
  m_rect = HRect::FromShape(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                            static_cast<int16_t>(y2));
  if (wasShown) Draw();
}

void HRectView::SetEdgeVisible(int32_t corner, bool flag) {
  if (corner == 4) {
    bool changed = false;
    for (bool& c : m_corners) {
      changed |= c != flag;
      c = flag;
    }
    if (!changed) return;
  } else if (corner >= 0 && corner < 4) {
    if (m_corners[corner] == flag) return;
    m_corners[corner] = flag;
  } else {
    return;
  }
  m_rounded = flag || m_corners[0] || m_corners[1] || m_corners[2] || m_corners[3];
  RebuildShapeGenerator();
}

void HRectView::RebuildShapeGenerator() {
  if (m_rounded && m_radiusX > 0 && m_radiusY > 0) {
    SetShapeGenerator(
        new HRoundRectGenerator(m_radiusX, m_radiusY, m_corners[0], m_corners[1], m_corners[2], m_corners[3]));
  } else {
    SetShapeGenerator(new HRectGenerator);
  }
}

bool HRectView::IsEdgeVisible(int32_t corner) const {
  if (corner == 4) return m_corners[0] || m_corners[1] || m_corners[2] || m_corners[3];
  return corner >= 0 && corner < 4 && m_corners[corner];
}

void HRectView::SetCornerRadius(int32_t rx, int32_t ry) {
  if (ry == 0) ry = rx;
  if (rx == m_radiusX && ry == m_radiusY) return;
  SetCornerRadiusX(std::min(GetWidth(), rx));
  SetCornerRadiusY(std::min(GetHeight(), ry));
  if (m_rounded)
    SetShapeGenerator(new HRoundRectGenerator(rx, ry, m_corners[0], m_corners[1], m_corners[2], m_corners[3]));
}
