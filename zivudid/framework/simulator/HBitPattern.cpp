#include "zivudid/framework/simulator/HBitPattern.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HInputMails.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/simulator/HPatternManager.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"

namespace {
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

constexpr size_t kRecordHeader = 16;

// Absolute points of a record; false when the record is shorter than it says.
bool DecodeRecord(const uint8_t* record, size_t size, int16_t& n, uint32_t& colour, int32_t& ox, int32_t& oy,
                  std::vector<HPatternPoint>& points) {
  if (!record || size < kRecordHeader) return false;
  n = ReadI16(record);
  colour = static_cast<uint32_t>(static_cast<uint16_t>(ReadI16(record + 4))) << 16 | ReadU16(record + 6);
  ox = ReadI16(record + 8);
  oy = ReadI16(record + 10);
  if (n < 0) n = 0;
  if (size < kRecordHeader + static_cast<size_t>(n) * 4) return false;
  points.resize(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    points[i].x = ReadI16(record + kRecordHeader + 4 * i);
    points[i].y = ReadI16(record + kRecordHeader + 4 * i + 2);
  }
  return true;
}
}  // namespace

// ------------------------------------------------------------ coverage map

void HPatternCoverageMap::Reset(uint8_t value) {
  m_bytes.assign(static_cast<size_t>(std::max<int16_t>(m_width, 0)) * static_cast<size_t>(std::max<int16_t>(m_height, 0)),
                 value);
  // A map of no pixels still marks its pattern as attached.
  if (m_bytes.empty()) m_bytes.assign(1, 0);
}

uint8_t HPatternCoverageMap::CountAt(int32_t x, int32_t y) const {
  if (m_bytes.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_bytes[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

// ------------------------------------------------------------ base

void HBitPtnBase::DetachIfAttached() {
  if (!m_map || !m_map->HasBytes()) return;
  m_map->Release();
  DetachFromManager();
}

void HBitPtnBase::ClipTo(const HRegion& r) {
  m_shape.IntersectWith(r);
  m_extent.IntersectWith(r);
}

void HBitPtnBase::ClipToParent(HGraphObject* parent) {
  m_shape.IntersectWith(parent->ShapeRegion());
  m_extent.IntersectWith(parent->ShapeRegion());
}

void HBitPtnBase::ComputeShape() {
  m_shape.Clear();
  m_shape.SetRectIfNotEmpty(m_rect);
  m_bounding = m_rect;
  m_extent.Assign(m_shape);
}

void HBitPtnBase::AttachToParent() {
  if (HGraphObject* p = AsGraphObject(GetParent())) p->ChildExtentChanged(this);
  SetVisibleRegion(m_extent);
}

void HBitPtnBase::ClipVisibleToParent() {
  if (HGraphObject* p = AsGraphObject(GetParent())) SetVisibleRegion(m_visible.Intersected(p->VisibleRegion()));
}

void HBitPtnBase::OrdinaryErase() {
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

void HBitPtnBase::RecomputeRegions() {
  if (!m_shown) return;
  ComputeShape();
  AttachToParent();
  if (HGraphObject* p = AsGraphObject(GetParent())) SetVisibleRegion(m_visible.Intersected(p->ExtentRegion()));
}

// ------------------------------------------------------------ point list

HBitPattern::HBitPattern(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy)
    : HBitPtnBase(parent, id, x, y, dx, dy), m_ring(64), m_dx(dx), m_dy(dy) {}

void HBitPattern::Grow() {
  std::vector<uint32_t> bigger(m_ring.size() * 2);
  for (int32_t i = 0; i < m_count; ++i) bigger[static_cast<size_t>(i)] = Packed(i);
  m_ring.swap(bigger);
  m_head = 0;
  m_tail = m_count;
}

void HBitPattern::StorePoints(const HPatternPoint* points, int32_t n, bool front) {
  if (!points || n <= 0) return;
  const bool shown = m_shown;
  const bool live = shown && EnsureMap();
  int32_t added = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t x = points[i].x, y = points[i].y;
    if (!m_rect.ContainsPoint(x, y)) continue;
    if (m_count == Capacity()) Grow();
    const uint32_t packed = static_cast<uint32_t>(static_cast<uint16_t>(y - m_y)) << 16 |
                            static_cast<uint16_t>(x - m_x);
    if (front) {
      m_head = (m_head + Capacity() - 1) % Capacity();
      m_ring[static_cast<size_t>(m_head)] = packed;
    } else {
      m_ring[static_cast<size_t>(m_tail)] = packed;
      m_tail = (m_tail + 1) % Capacity();
    }
    ++m_count;
    ++added;
  }
  if (added == 0 || !shown) return;
  const int32_t first = front ? 0 : m_count - added;
  if (live) {
    ShowPoints(first, added);
  } else {
    InvalidatePoints(first, added);
  }
}

void HBitPattern::AppendPoint(int32_t x, int32_t y) {
  HPatternPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  StorePoints(&p, 1, false);
}

void HBitPattern::AppendPoints(const HPatternPoint* points, int32_t n) { StorePoints(points, n, false); }

void HBitPattern::PrependPoint(int32_t x, int32_t y) {
  HPatternPoint p{static_cast<int16_t>(x), static_cast<int16_t>(y)};
  StorePoints(&p, 1, true);
}

void HBitPattern::PrependPoints(const HPatternPoint* points, int32_t n) {
  // Stored one at a time at the front, so the last given ends up first;
  // reverse first to keep the caller's order.
  if (!points || n <= 0) return;
  std::vector<HPatternPoint> reversed(points, points + n);
  std::reverse(reversed.begin(), reversed.end());
  StorePoints(reversed.data(), n, true);
}

void HBitPattern::RemoveLast(int32_t n) {
  if (n <= 0 || n > m_count) return;
  if (m_shown) {
    if (EnsureMap()) {
      ErasePoints(m_count - n, n);
    } else {
      InvalidatePoints(m_count - n, n);
    }
  }
  m_tail = (m_tail + Capacity() - n) % Capacity();
  m_count -= n;
}

void HBitPattern::RemoveFirst(int32_t n) {
  if (n <= 0 || n > m_count) return;
  if (m_shown) {
    if (EnsureMap()) {
      ErasePoints(0, n);
    } else {
      InvalidatePoints(0, n);
    }
  }
  m_head = (m_head + n) % Capacity();
  m_count -= n;
}

HPatternPoint HBitPattern::GetPoint(int32_t i) const {
  if (i < 0 || i >= m_count) return {};
  const uint32_t p = Packed(i);
  return {static_cast<int16_t>(m_x + static_cast<int16_t>(p & 0xFFFF)),
          static_cast<int16_t>(m_y + static_cast<int16_t>(p >> 16))};
}

void HBitPattern::CountIntoMap() {
  if (!m_map || !m_mapRect) return;
  const HRect e = m_shape.GetExtents();
  for (int32_t j = 0; j < m_count; ++j) {
    HPatternPoint p = GetPoint(j);
    if (e.ContainsPoint(p.x, p.y)) m_map->Increment(p.x - m_mapRect->left, p.y - m_mapRect->top);
  }
}

bool HBitPattern::EnsureMap() {
  if (!m_map) return false;
  if (m_map->HasBytes()) return true;
  m_map->Reset(0);
  m_map->Open();
  DrawIntoMap();
  m_map->Close();
  if (AttachToManager()) return true;
  m_map->Release();
  return false;
}

void HBitPattern::UpdatePoints(int32_t i, int32_t n, bool show) {
  if (m_shape.IsEmpty() || !m_map || !m_mapRect || !m_map->HasBytes()) return;
  i = std::max(i, 0);
  n = std::min(n, m_count - i);
  if (n <= 0) return;
  HPatternManager* pm = GetPatternManager();
  const HRect e = m_shape.GetExtents();
  m_map->Open();
  for (int32_t j = i; j < i + n; ++j) {
    HPatternPoint p = GetPoint(j);
    if (!e.ContainsPoint(p.x, p.y)) continue;
    if (show) {
      m_map->Increment(p.x - m_mapRect->left, p.y - m_mapRect->top);
    } else {
      m_map->Decrement(p.x - m_mapRect->left, p.y - m_mapRect->top);
    }
    if (pm) pm->ComposePixel(p.x, p.y);
  }
  m_map->Close();
}

void HBitPattern::InvalidatePoints(int32_t i, int32_t n) {
  HRect box;
  bool any = false;
  for (int32_t j = i; j < i + n && j < m_count; ++j) {
    HPatternPoint p = GetPoint(j);
    if (!any) {
      box = HRect(p.x, p.y, p.x + 1, p.y + 1);
      any = true;
    } else {
      box.IncludePoint(p.x, p.y);
    }
  }
  if (!any) return;
  HRegion a(box);
  a.IntersectWith(m_visible);
  if (a.IsEmpty()) return;
  // What lies beneath is repainted, then the points that remain on top.
  ExposeArea(a);
  Invalidate(&a);
}

void HBitPattern::Paint(HPainter& painter) {
  painter.SetColor(m_colour);
  for (int32_t j = 0; j < m_count; ++j) {
    const uint32_t p = Packed(j);
    painter.DrawPoint(static_cast<int16_t>(p & 0xFFFF), static_cast<int16_t>(p >> 16));
  }
}

void HBitPattern::MovePattern(int32_t dx, int32_t dy, bool moveMapRect) {
  m_x = static_cast<int16_t>(m_x + dx);
  m_y = static_cast<int16_t>(m_y + dy);
  m_rect.Offset(dx, dy);
  if (moveMapRect && m_mapRect) m_mapRect->Offset(dx, dy);
}

void HBitPattern::LoadRecord(const uint8_t* record, size_t size) {
  int16_t n = 0;
  uint32_t colour = 0;
  int32_t ox = 0, oy = 0;
  std::vector<HPatternPoint> points;
  if (!DecodeRecord(record, size, n, colour, ox, oy, points)) return;
  ClearPoints();
  if (n == 0) return;
  const int32_t dx = ox + m_x - m_rect.left, dy = oy + m_y - m_rect.top;
  m_rect.Offset(dx, dy);
  RecomputeRegions();
  for (HPatternPoint& p : points) {
    p.x = static_cast<int16_t>(p.x + m_rect.left);
    p.y = static_cast<int16_t>(p.y + m_rect.top);
  }
  AppendPoints(points.data(), n);
}

// ------------------------------------------------------------ single

HSinglePtn::HSinglePtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HBitPattern(parent, id, x, y, 0, 0) {
  m_rect = HRect(m_x, m_y, m_x + width, m_y + height);
  m_ownRect = m_rect;
  m_ownMap.Init(width, height);
  m_map = &m_ownMap;
  m_mapRect = &m_ownRect;
}

HSinglePtn::~HSinglePtn() {
  Erase();
  DetachIfAttached();
}

void HSinglePtn::DrawIntoMap() { CountIntoMap(); }

bool HSinglePtn::AttachToManager() {
  HPatternManager* pm = GetPatternManager();
  return pm && pm->Attach(this);
}

void HSinglePtn::DetachFromManager() {
  if (HPatternManager* pm = GetPatternManager()) pm->Detach(this);
}

void HSinglePtn::ApplyColor(uint32_t colour) {
  m_colour = colour;
  if (!m_shown || m_count == 0) return;
  if (!m_map->HasBytes()) {
    Show();
  } else {
    ShowPoints(0, m_count);
    ErasePoints(0, m_count);
  }
}

void HSinglePtn::Show() {
  if (!m_map->HasBytes()) Draw();
}

void HSinglePtn::Erase() {
  if (!m_shown) return;
  if (m_map->HasBytes()) ErasePoints(0, m_count);
  OrdinaryErase();
  DetachIfAttached();
}

void HSinglePtn::MarkHidden() {
  HGraphObject::MarkHidden();
  DetachIfAttached();
}

void HSinglePtn::SetPosition(int32_t x, int32_t y) {
  int32_t tx = x, ty = y;
  if (HGraphObject* p = AsGraphObject(GetParent())) {
    tx += p->GetX();
    ty += p->GetY();
  }
  const int32_t dx = tx - m_x, dy = ty - m_y;
  if (dx == 0 && dy == 0) return;
  if (m_shown && !EnsureMap()) {
    m_ownRect.Offset(dx, dy);
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  if (m_shown) ErasePoints(0, m_count);
  MovePattern(dx, dy, true);
  RecomputeRegions();
  if (m_shown) ShowPoints(0, m_count);
}

void HSinglePtn::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (!m_map->HasBytes() && !m_shown) {
    m_ownRect.Offset(dx, dy);
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  int32_t rx = 0, ry = 0;
  GetRelativePosition(rx, ry);
  SetPosition(rx + dx, ry + dy);
}

void HSinglePtn::LoadRecord(const uint8_t* record, size_t size) {
  int16_t n = 0;
  uint32_t colour = 0;
  int32_t ox = 0, oy = 0;
  std::vector<HPatternPoint> points;
  if (!DecodeRecord(record, size, n, colour, ox, oy, points)) return;
  // The old points leave the screen and the map while the map rectangle is
  // still where they were counted; moving it first would uncount other cells.
  ClearPoints();
  if (n > 0) {
    const int32_t dx = ox + m_x - m_rect.left, dy = oy + m_y - m_rect.top;
    m_ownRect.Offset(dx, dy);
    m_colour = colour;
  }
  HBitPattern::LoadRecord(record, size);
}

HBitPattern* HSinglePtn::Clone() {
  int32_t rx = m_rect.left, ry = m_rect.top;
  if (HGraphObject* p = AsGraphObject(GetParent())) {
    rx -= p->GetX();
    ry -= p->GetY();
  }
  auto* c = new HSinglePtn(GetParent(), GetObjectId(), rx, ry, m_ownMap.Width(), m_ownMap.Height());
  c->m_colour = m_colour;
  return c;
}

// ------------------------------------------------------------ group

HBitPtnGroup::HBitPtnGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HBitPtnBase(parent, id, x, y, 0, 0) {
  m_rect = HRect(m_x, m_y, m_x + width, m_y + height);
  m_groupRect = m_rect;
  m_groupMap.Init(width, height);
  m_map = &m_groupMap;
  m_mapRect = &m_groupRect;
}

HBitPtnGroup::~HBitPtnGroup() {
  Erase();
  DetachIfAttached();
  // Members point at the group's map: they go first.
  for (HInGroupPtn* m : Members()) delete m;
}

HInGroupPtn* HBitPtnGroup::CreateMember(int32_t id, int32_t dx, int32_t dy) { return new HInGroupPtn(this, id, dx, dy); }

std::vector<HInGroupPtn*> HBitPtnGroup::Members() const {
  std::vector<HInGroupPtn*> out;
  for (HGraphObject* c : GraphChildren())
    if (auto* m = dynamic_cast<HInGroupPtn*>(c)) out.push_back(m);
  return out;
}

HRectangle HBitPtnGroup::GetShape() const {
  return HRectangle(m_rect.left, m_rect.top, m_rect.right - 1, m_rect.bottom - 1);
}

void HBitPtnGroup::DrawIntoMap() {
  for (HInGroupPtn* m : Members()) m->CountIntoMap();
}

bool HBitPtnGroup::AttachToManager() {
  HPatternManager* pm = GetPatternManager();
  return pm && pm->Attach(this);
}

void HBitPtnGroup::DetachFromManager() {
  if (HPatternManager* pm = GetPatternManager()) pm->Detach(this);
}

bool HBitPtnGroup::EnsureMap() {
  if (m_groupMap.HasBytes()) return true;
  m_groupMap.Reset(0);
  m_groupMap.Open();
  DrawIntoMap();
  m_groupMap.Close();
  if (AttachToManager()) return true;
  m_groupMap.Release();
  return false;
}

void HBitPtnGroup::ApplyColor(uint32_t colour) {
  m_colour = colour;
  for (HInGroupPtn* m : Members()) m->ApplyColor(colour);
  if (!m_shown) return;
  if (m_groupMap.HasBytes()) {
    for (HInGroupPtn* m : Members()) {
      m->ShowPoints(0, m->GetPointCount());
      m->ErasePoints(0, m->GetPointCount());
    }
  } else {
    Show();
  }
}

void HBitPtnGroup::Erase() {
  if (!m_shown) return;
  if (m_groupMap.HasBytes())
    for (HInGroupPtn* m : Members()) m->ErasePoints(0, m->GetPointCount());
  OrdinaryErase();
  DetachIfAttached();
}

void HBitPtnGroup::MarkHidden() {
  HGraphObject::MarkHidden();
  if (m_groupMap.HasBytes()) DetachIfAttached();
}

void HBitPtnGroup::SetPosition(int32_t x, int32_t y) {
  int32_t tx = x, ty = y;
  if (HGraphObject* p = AsGraphObject(GetParent())) {
    tx += p->GetX();
    ty += p->GetY();
  }
  const int32_t dx = tx - m_x, dy = ty - m_y;
  if (dx == 0 && dy == 0) return;
  if (m_shown && !EnsureMap()) {
    m_groupRect.Offset(dx, dy);
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  const auto members = Members();
  if (m_shown)
    for (HInGroupPtn* m : members) m->ErasePoints(0, m->GetPointCount());
  m_x = static_cast<int16_t>(m_x + dx);
  m_y = static_cast<int16_t>(m_y + dy);
  m_rect.Offset(dx, dy);
  m_groupRect.Offset(dx, dy);
  for (HInGroupPtn* m : members) m->ShiftWithGroup(dx, dy);
  if (m_shown) {
    ComputeShape();
    AttachToParent();
    for (HInGroupPtn* m : members) {
      m->ComputeShape();
      m->AttachToParent();
    }
    for (HInGroupPtn* m : members) m->ShowPoints(0, m->GetPointCount());
  }
}

void HBitPtnGroup::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (!m_groupMap.HasBytes() && !m_shown) {
    m_groupRect.Offset(dx, dy);
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  int32_t rx = 0, ry = 0;
  GetRelativePosition(rx, ry);
  SetPosition(rx + dx, ry + dy);
}

void HBitPtnGroup::Cover(const HRegion& r) {
  OwnCover(r);
  for (HInGroupPtn* m : Members())
    if (m->IsShown()) m->Cover(r);
}

void HBitPtnGroup::ComputeShape() {
  m_shape.Clear();
  m_shape.SetRectIfNotEmpty(m_rect);
  m_bounding = m_rect;
  m_extent.Clear();
}

void HBitPtnGroup::ChildExtentChanged(HGraphObject* child) {
  m_extent.UnionWith(child->ExtentRegion());
  m_extent.IntersectWith(m_shape);
  child->ClipToParent(this);
  if (HGraphObject* p = AsGraphObject(GetParent())) p->ChildExtentChanged(this);
}

// ------------------------------------------------------------ in-group

HInGroupPtn::HInGroupPtn(HBitPtnGroup* group, int32_t id, int32_t dx, int32_t dy)
    : HBitPattern(group, id, 0, 0, dx, dy), m_group(group) {
  // A member covers the whole group's rectangle: of a group that lets the
  // pointer through, it must let it through too, or it would take every
  // move and press over what lies below.
  m_mouseTransparent = group->IsMouseTransparent();
  m_rect = group->GetRect();
  m_map = group->GetCoverageMap();
  m_mapRect = const_cast<HRect*>(group->GetMapRect());
  ApplyColor(group->GetColor());
}

void HInGroupPtn::Show() {
  if (!m_map->HasBytes()) {
    Draw();
    return;
  }
  if (m_shown || !CanShow()) return;
  InheritInvalidRegion();
  m_shown = true;
  ComputeShape();
  AttachToParent();
  ShowPoints(0, m_count);
}

void HInGroupPtn::Erase() {
  if (!m_shown) return;
  if (EnsureMap()) ErasePoints(0, m_count);
  OrdinaryErase();
}

void HInGroupPtn::ShiftWithGroup(int32_t dx, int32_t dy) { MovePattern(dx, dy, false); }

void HInGroupPtn::SetPosition(int32_t x, int32_t y) {
  int32_t tx = x + m_group->GetX(), ty = y + m_group->GetY();
  const int32_t dx = tx - m_x, dy = ty - m_y;
  if (dx == 0 && dy == 0) return;
  if (m_shown && !EnsureMap()) {
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  if (m_shown) ErasePoints(0, m_count);
  MovePattern(dx, dy, false);
  RecomputeRegions();
  if (m_shown) ShowPoints(0, m_count);
}

void HInGroupPtn::MoveBy(int32_t dx, int32_t dy) {
  if (dx == 0 && dy == 0) return;
  if (!m_map->HasBytes() && !m_shown) {
    HGraphObject::MoveBy(dx, dy);
    return;
  }
  int32_t rx = 0, ry = 0;
  GetRelativePosition(rx, ry);
  SetPosition(rx + dx, ry + dy);
}

void HInGroupPtn::LoadRecord(const uint8_t* record, size_t size) { HBitPattern::LoadRecord(record, size); }

HBitPattern* HInGroupPtn::Clone() {
  auto* c = new HInGroupPtn(m_group, GetObjectId(), m_dx, m_dy);
  c->m_rect = HRect(c->m_rect.left, c->m_rect.top, c->m_rect.left + GetWidth(), c->m_rect.top + GetHeight());
  c->m_colour = 0;
  return c;
}

// ------------------------------------------------------------ sink

void HBitPatternExport::PutPoint(int32_t x, int32_t y, bool) {
  if (m_count == kBatch) {
    m_pattern->AppendPoints(m_batch, m_count);
    m_count = 0;
  }
  m_batch[m_count++] = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

void HBitPatternExport::End() {
  if (m_count > 0) m_pattern->AppendPoints(m_batch, m_count);
  m_count = 0;
}

void HBitPatternExport::Clear() {
  m_pattern->ClearPoints();
  m_count = 0;
}

// ------------------------------------------------------------ moving state

void HBitPatternMovingState::MoveObjectBy(int32_t dx, int32_t dy, bool) {
  int32_t px = 0, py = 0;
  if (HGraphObject* p = AsGraphObject(m_owner->GetParent())) {
    px = p->GetX();
    py = p->GetY();
  }
  m_owner->SetPosition(m_owner->GetX() + dx - px, m_owner->GetY() + dy - py);
}
