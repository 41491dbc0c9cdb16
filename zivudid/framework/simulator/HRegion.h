#pragma once
// Rectangles and banded regions. A region is a set of pixels kept as y-x
// banded, non-overlapping rectangles in a doubly linked list whose nodes come
// from one process-wide pool. Right and bottom edges are exclusive.
// UI thread only: neither the pool nor the regions lock.
#include <cstdint>
#include <vector>


struct HRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  constexpr HRect() = default;
  constexpr HRect(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}

  void Set(int32_t l, int32_t t, int32_t r, int32_t b) {
    left = l;
    top = t;
    right = r;
    bottom = b;
  }
  void Clear() { Set(0, 0, 0, 0); }
  // From inclusive 16-bit corners; all 0 when the shape is empty (x2 < x1 or y2 < y1).
  static HRect FromShape(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
  bool IsEmpty() const { return left == right || top == bottom; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  void IntersectWith(const HRect& other);
  void UnionWith(const HRect& other);
  bool Overlaps(const HRect& o) const {
    return o.left < right && left < o.right && o.top < bottom && top < o.bottom;
  }
  void Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  void IncludePoint(int32_t x, int32_t y);
  bool ContainsPoint(int32_t x, int32_t y) const { return x >= left && x < right && y >= top && y < bottom; }
  friend bool operator==(const HRect&, const HRect&) = default;
};

struct HRegionNode {
  int32_t left, top, right, bottom;
  HRegionNode* next;
  HRegionNode* prev;
};

// The node pool: one block of kInitialNodes on first use; when every node is
// in use it grows by further blocks (blocks never move, so nodes in use stay
// where they are).
namespace HRegionNodePool {
constexpr int32_t kInitialNodes = 131072;
constexpr int32_t kGrowNodes = 16384;
HRegionNode* Allocate();
void Release(HRegionNode* node);
int64_t NodesInUse();
int64_t Capacity();
}  // namespace HRegionNodePool

class HRegion {
 public:
  enum Kind : uint8_t { EMPTY = 0, SIMPLE = 1, COMPLEX = 2 };

  HRegion() = default;
  explicit HRegion(const HRect& rect);
  HRegion(const HRegion& other);
  HRegion& operator=(const HRegion& other) {
    Assign(other);
    return *this;
  }
  HRegion(HRegion&& other) noexcept;
  HRegion& operator=(HRegion&& other) noexcept;
  ~HRegion() { Clear(); }

  void Clear();
  void Assign(const HRegion& other);
  void SetRect(const HRect& rect);
  void SetRectIfNotEmpty(const HRect& rect);

  static void Intersect(HRegion& dst, const HRegion& a, const HRegion& b);
  static void Subtract(HRegion& dst, const HRegion& a, const HRegion& b);
  static void Union(HRegion& dst, const HRegion& a, const HRegion& b);
  static void Xor(HRegion& dst, const HRegion& a, const HRegion& b);

  HRegion Intersected(const HRegion& o) const;
  HRegion Subtracted(const HRegion& o) const;
  HRegion United(const HRegion& o) const;
  HRegion Xored(const HRegion& o) const;

  void IntersectWith(const HRegion& o) { Intersect(*this, *this, o); }
  void IntersectWith(const HRect& r) { IntersectWith(HRegion(r)); }
  void SubtractRegion(const HRegion& o) { Subtract(*this, *this, o); }
  void SubtractRegion(const HRect& r) {
    if (!r.IsEmpty()) SubtractRegion(HRegion(r));
  }
  void UnionWith(const HRegion& o) { Union(*this, *this, o); }
  void UnionWith(const HRect& r) {
    if (!r.IsEmpty()) UnionWith(HRegion(r));
  }
  void Offset(int32_t dx, int32_t dy);

  bool ContainsPoint(int32_t x, int32_t y) const;
  bool ContainsRect(const HRect& rect) const;
  bool OverlapsRect(const HRect& rect) const;
  bool IsEmpty() const { return m_first == nullptr; }
  const HRect& GetExtents() const { return m_extents; }
  int32_t GetCount() const { return m_count; }
  uint8_t GetKind() const { return m_kind; }
  const HRegionNode* First() const { return m_first; }
  const HRegionNode* Last() const { return m_last; }
  // The rectangles in band order.
  std::vector<HRect> Rects() const;
  friend bool operator==(const HRegion& a, const HRegion& b) { return a.Rects() == b.Rects(); }

 private:
  void Append(const HRect& r);
  void SetFromRects(const std::vector<HRect>& rects, uint8_t kind);

  uint8_t m_kind = EMPTY;
  int32_t m_count = 0;
  HRect m_extents;
  HRegionNode* m_first = nullptr;
  HRegionNode* m_last = nullptr;
};
