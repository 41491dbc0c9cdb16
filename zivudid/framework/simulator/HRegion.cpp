#include "zivudid/framework/simulator/HRegion.h"

#include <algorithm>
#include <memory>
#include <mutex>

// ------------------------------------------------------------------ HRect

HRect HRect::FromShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (x2 < x1 || y2 < y1) return HRect();
  return HRect(x1, y1, x2 + 1, y2 + 1);
}

void HRect::IntersectWith(const HRect& o) {
  left = std::max(left, o.left);
  top = std::max(top, o.top);
  right = std::min(right, o.right);
  bottom = std::min(bottom, o.bottom);
  if (right < left || bottom < top) Clear();
}

void HRect::UnionWith(const HRect& o) {
  if (IsEmpty()) {
    *this = o;
    return;
  }
  if (o.IsEmpty()) return;
  left = std::min(left, o.left);
  top = std::min(top, o.top);
  right = std::max(right, o.right);
  bottom = std::max(bottom, o.bottom);
}

void HRect::IncludePoint(int32_t x, int32_t y) {
  left = std::min(left, x);
  top = std::min(top, y);
  right = std::max(right, x + 1);
  bottom = std::max(bottom, y + 1);
}

// ------------------------------------------------------------------- pool

namespace {
using HRegionNodePool::kGrowNodes;
using HRegionNodePool::kInitialNodes;

// Nodes come back on the free list; new ones are taken from the end of the
// newest block in order, so that its memory is touched only as far as it is
// used (a block is 4 MB, a screen's regions use a small part of it).
// Pictures are also drawn off the UI thread (the overlay on a picture being
// sent), so the pool is shared under a lock: two threads taking from one
// free list tied nodes of different regions into a loop.
struct NodePool {
  std::mutex lock;
  std::vector<std::unique_ptr<HRegionNode[]>> blocks;
  HRegionNode* freeList = nullptr;
  HRegionNode* fresh = nullptr;  // the next never-used node of the newest block
  HRegionNode* freshEnd = nullptr;
  int64_t capacity = 0;
  int64_t inUse = 0;

  void Grow(int32_t n) {
    blocks.emplace_back(new HRegionNode[n]);
    fresh = blocks.back().get();
    freshEnd = fresh + n;
    capacity += n;
  }
  HRegionNode* Take() {
    if (freeList) {
      HRegionNode* n = freeList;
      freeList = n->next;
      return n;
    }
    if (fresh == freshEnd) Grow(capacity == 0 ? kInitialNodes : kGrowNodes);
    return fresh++;
  }
};

// Never destroyed: regions held by static caches give their nodes back
// during exit, after any ordinary static pool would be gone.
NodePool& Pool() {
  static NodePool* pool = new NodePool;
  return *pool;
}
}  // namespace

namespace HRegionNodePool {
HRegionNode* Allocate() {
  NodePool& p = Pool();
  HRegionNode* n;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    n = p.Take();
    ++p.inUse;
  }
  *n = HRegionNode{0, 0, 0, 0, nullptr, nullptr};
  return n;
}
void Release(HRegionNode* node) {
  NodePool& p = Pool();
  std::lock_guard<std::mutex> guard(p.lock);
  node->next = p.freeList;
  p.freeList = node;
  --p.inUse;
}
int64_t NodesInUse() {
  NodePool& p = Pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.inUse;
}
int64_t Capacity() {
  NodePool& p = Pool();
  std::lock_guard<std::mutex> guard(p.lock);
  return p.capacity;
}
}  // namespace HRegionNodePool

// --------------------------------------------------------- band operation

namespace {
using Rects = std::vector<HRect>;

size_t BandEnd(const Rects& r, size_t i) {
  size_t e = i;
  while (e < r.size() && r[e].top == r[i].top) ++e;
  return e;
}

void AppendBand(Rects& out, const Rects& src, size_t from, size_t to, int32_t top, int32_t bottom) {
  for (size_t k = from; k < to; ++k) out.push_back(HRect(src[k].left, top, src[k].right, bottom));
}

void IntersectOverlap(Rects& out, const Rects& a, size_t i, size_t ie, const Rects& b, size_t j, size_t je,
                      int32_t top, int32_t bottom) {
  while (i < ie && j < je) {
    int32_t l = std::max(a[i].left, b[j].left);
    int32_t r = std::min(a[i].right, b[j].right);
    if (l < r) out.push_back(HRect(l, top, r, bottom));
    if (a[i].right < b[j].right) {
      ++i;
    } else if (b[j].right < a[i].right) {
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
}

void UnionOverlap(Rects& out, const Rects& a, size_t i, size_t ie, const Rects& b, size_t j, size_t je, int32_t top,
                  int32_t bottom) {
  const size_t bandStart = out.size();
  auto merge = [&](const HRect& r) {
    if (out.size() > bandStart && r.left <= out.back().right) {
      out.back().right = std::max(out.back().right, r.right);
    } else {
      out.push_back(HRect(r.left, top, r.right, bottom));
    }
  };
  while (i < ie && j < je) {
    if (a[i].left < b[j].left) {
      merge(a[i++]);
    } else {
      merge(b[j++]);
    }
  }
  while (i < ie) merge(a[i++]);
  while (j < je) merge(b[j++]);
}

void SubtractOverlap(Rects& out, const Rects& a, size_t i, size_t ie, const Rects& b, size_t j, size_t je,
                     int32_t top, int32_t bottom) {
  int32_t x = a[i].left;
  while (i < ie && j < je) {
    if (b[j].right <= x) {
      ++j;
    } else if (b[j].left <= x) {
      x = b[j].right;
      if (x >= a[i].right) {
        if (++i < ie) x = a[i].left;
      } else {
        ++j;
      }
    } else if (b[j].left < a[i].right) {
      out.push_back(HRect(x, top, b[j].left, bottom));
      x = b[j].right;
      if (x >= a[i].right) {
        if (++i < ie) x = a[i].left;
      } else {
        ++j;
      }
    } else {
      if (a[i].right > x) out.push_back(HRect(x, top, a[i].right, bottom));
      if (++i < ie) x = a[i].left;
    }
  }
  while (i < ie) {
    out.push_back(HRect(x, top, a[i].right, bottom));
    if (++i < ie) x = a[i].left;
  }
}

using OverlapFn = void (*)(Rects&, const Rects&, size_t, size_t, const Rects&, size_t, size_t, int32_t, int32_t);

// Merges vertically adjacent bands with identical spans.
void CoalesceAll(Rects& r) {
  Rects out;
  out.reserve(r.size());
  size_t prevStart = 0, prevEnd = 0;
  size_t i = 0;
  while (i < r.size()) {
    size_t e = BandEnd(r, i);
    bool merged = false;
    if (prevEnd > prevStart && prevEnd - prevStart == e - i && out[prevStart].bottom == r[i].top) {
      bool same = true;
      for (size_t k = 0; k < e - i && same; ++k)
        same = out[prevStart + k].left == r[i + k].left && out[prevStart + k].right == r[i + k].right;
      if (same) {
        for (size_t k = prevStart; k < prevEnd; ++k) out[k].bottom = r[i].bottom;
        merged = true;
      }
    }
    if (!merged) {
      prevStart = out.size();
      out.insert(out.end(), r.begin() + static_cast<ptrdiff_t>(i), r.begin() + static_cast<ptrdiff_t>(e));
      prevEnd = out.size();
    }
    i = e;
  }
  r.swap(out);
}

Rects RegionOp(const Rects& a, const Rects& b, OverlapFn overlap, bool keepA, bool keepB) {
  Rects out;
  out.reserve(a.size() + b.size());
  size_t i = 0, j = 0;
  int32_t ybot = std::min(a.front().top, b.front().top);
  int32_t ytop;
  while (i < a.size() && j < b.size()) {
    size_t ie = BandEnd(a, i), je = BandEnd(b, j);
    if (a[i].top < b[j].top) {
      int32_t t = std::max(a[i].top, ybot), bt = std::min(a[i].bottom, b[j].top);
      if (keepA && t < bt) AppendBand(out, a, i, ie, t, bt);
      ytop = b[j].top;
    } else if (b[j].top < a[i].top) {
      int32_t t = std::max(b[j].top, ybot), bt = std::min(b[j].bottom, a[i].top);
      if (keepB && t < bt) AppendBand(out, b, j, je, t, bt);
      ytop = a[i].top;
    } else {
      ytop = a[i].top;
    }
    ybot = std::min(a[i].bottom, b[j].bottom);
    if (ybot > ytop) overlap(out, a, i, ie, b, j, je, ytop, ybot);
    if (a[i].bottom == ybot) i = ie;
    if (b[j].bottom == ybot) j = je;
  }
  auto rest = [&](const Rects& r, size_t k, bool keep) {
    if (!keep) return;
    while (k < r.size()) {
      size_t e = BandEnd(r, k);
      int32_t t = std::max(r[k].top, ybot);
      if (t < r[k].bottom) AppendBand(out, r, k, e, t, r[k].bottom);
      k = e;
    }
  };
  rest(a, i, keepA);
  rest(b, j, keepB);
  CoalesceAll(out);
  return out;
}
}  // namespace

// ----------------------------------------------------------------- region

HRegion::HRegion(const HRect& rect) { SetRectIfNotEmpty(rect); }

HRegion::HRegion(const HRegion& other) { Assign(other); }

HRegion::HRegion(HRegion&& o) noexcept
    : m_kind(o.m_kind), m_count(o.m_count), m_extents(o.m_extents), m_first(o.m_first), m_last(o.m_last) {
  o.m_first = o.m_last = nullptr;
  o.m_kind = EMPTY;
  o.m_count = 0;
  o.m_extents.Clear();
}

HRegion& HRegion::operator=(HRegion&& o) noexcept {
  if (this != &o) {
    Clear();
    m_kind = o.m_kind;
    m_count = o.m_count;
    m_extents = o.m_extents;
    m_first = o.m_first;
    m_last = o.m_last;
    o.m_first = o.m_last = nullptr;
    o.m_kind = EMPTY;
    o.m_count = 0;
    o.m_extents.Clear();
  }
  return *this;
}

void HRegion::Clear() {
  HRegionNode* n = m_first;
  while (n) {
    HRegionNode* next = n->next;
    HRegionNodePool::Release(n);
    n = next;
  }
  m_first = m_last = nullptr;
  m_kind = EMPTY;
  m_count = 0;
  m_extents.Clear();
}

void HRegion::Append(const HRect& r) {
  HRegionNode* n = HRegionNodePool::Allocate();
  n->left = r.left;
  n->top = r.top;
  n->right = r.right;
  n->bottom = r.bottom;
  n->prev = m_last;
  n->next = nullptr;
  if (m_last) {
    m_last->next = n;
  } else {
    m_first = n;
  }
  m_last = n;
  ++m_count;
}

std::vector<HRect> HRegion::Rects() const {
  std::vector<HRect> out;
  out.reserve(static_cast<size_t>(m_count));
  for (const HRegionNode* n = m_first; n; n = n->next) out.push_back(HRect(n->left, n->top, n->right, n->bottom));
  return out;
}

void HRegion::SetFromRects(const std::vector<HRect>& rects, uint8_t kind) {
  Clear();
  if (rects.empty()) return;
  HRect ext = rects.front();
  for (const HRect& r : rects) {
    Append(r);
    ext.left = std::min(ext.left, r.left);
    ext.right = std::max(ext.right, r.right);
  }
  ext.top = rects.front().top;
  ext.bottom = rects.back().bottom;
  m_extents = ext;
  m_kind = kind;
}

void HRegion::Assign(const HRegion& other) {
  if (&other == this) return;
  Clear();
  for (const HRegionNode* n = other.m_first; n; n = n->next) Append(HRect(n->left, n->top, n->right, n->bottom));
  m_kind = other.m_kind;
  m_extents = other.m_extents;
  m_count = other.m_count;
}

void HRegion::SetRect(const HRect& rect) {
  Clear();
  Append(rect);
  m_kind = SIMPLE;
  m_extents = rect;
}

void HRegion::SetRectIfNotEmpty(const HRect& rect) {
  if (rect.left != rect.right && rect.top != rect.bottom) SetRect(rect);
}

void HRegion::Intersect(HRegion& dst, const HRegion& a, const HRegion& b) {
  if (a.IsEmpty() || b.IsEmpty() || !a.m_extents.Overlaps(b.m_extents)) {
    dst.Clear();
    return;
  }
  std::vector<HRect> r = RegionOp(a.Rects(), b.Rects(), IntersectOverlap, false, false);
  dst.SetFromRects(r, COMPLEX);
}

void HRegion::Subtract(HRegion& dst, const HRegion& a, const HRegion& b) {
  if (a.IsEmpty() || b.IsEmpty() || !a.m_extents.Overlaps(b.m_extents)) {
    dst.Assign(a);
    return;
  }
  std::vector<HRect> r = RegionOp(a.Rects(), b.Rects(), SubtractOverlap, true, false);
  dst.SetFromRects(r, COMPLEX);
}

namespace {
bool Contains(const HRect& outer, const HRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}
}  // namespace

void HRegion::Union(HRegion& dst, const HRegion& a, const HRegion& b) {
  if (&a == &b || a.IsEmpty()) {
    dst.Assign(b);
    return;
  }
  if (b.IsEmpty() || (a.m_count == 1 && Contains(a.m_extents, b.m_extents))) {
    dst.Assign(a);
    return;
  }
  if (b.m_count == 1 && Contains(b.m_extents, a.m_extents)) {
    dst.Assign(b);
    return;
  }
  std::vector<HRect> r = RegionOp(a.Rects(), b.Rects(), UnionOverlap, true, true);
  dst.SetFromRects(r, COMPLEX);
}

void HRegion::Xor(HRegion& dst, const HRegion& a, const HRegion& b) {
  HRegion t1, t2;
  Subtract(t1, a, b);
  Subtract(t2, b, a);
  Union(dst, t1, t2);
}

HRegion HRegion::Intersected(const HRegion& o) const {
  HRegion r;
  Intersect(r, *this, o);
  return r;
}
HRegion HRegion::Subtracted(const HRegion& o) const {
  HRegion r;
  Subtract(r, *this, o);
  return r;
}
HRegion HRegion::United(const HRegion& o) const {
  HRegion r;
  Union(r, *this, o);
  return r;
}
HRegion HRegion::Xored(const HRegion& o) const {
  HRegion r;
  Xor(r, *this, o);
  return r;
}

void HRegion::Offset(int32_t dx, int32_t dy) {
  for (HRegionNode* n = m_first; n; n = n->next) {
    n->left += dx;
    n->right += dx;
    n->top += dy;
    n->bottom += dy;
  }
  if (!IsEmpty()) m_extents.Offset(dx, dy);
}

bool HRegion::ContainsPoint(int32_t x, int32_t y) const {
  if (IsEmpty() || y < m_first->top || y >= m_last->bottom) return false;
  const HRegionNode* n = m_first;
  while (n && y >= n->bottom) n = n->next;
  for (; n && n->top <= y; n = n->next)
    if (x >= n->left && x < n->right && y < n->bottom) return true;
  return false;
}

bool HRegion::ContainsRect(const HRect& rect) const {
  HRegion r(rect);
  if (r.IsEmpty()) return true;
  HRegion i = r.Intersected(*this);
  return r.Subtracted(i).IsEmpty();
}

bool HRegion::OverlapsRect(const HRect& rect) const {
  if (IsEmpty() || !m_extents.Overlaps(rect)) return false;
  for (const HRegionNode* n = m_first; n; n = n->next) {
    if (n->bottom <= rect.top) continue;
    if (n->top >= rect.bottom) return false;
    if (n->left < rect.right && rect.left < n->right) return true;
  }
  return false;
}
