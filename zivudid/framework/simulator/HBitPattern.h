#pragma once
// Bit patterns: graph objects made of single points in one colour (caliper
// lines, trace marks, outlines over the live image). A shown pattern whose
// points change puts them straight onto the screen device through the
// screen's pattern manager, which recomposes each touched pixel from the
// per-pattern coverage counts and the layer buffers of the objects above.
// Until the first change (or when the manager has no room left) a pattern is
// drawn like any other graph object. Application thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

// Per-pixel point counts over a pattern's map rectangle; counts wrap modulo 256.
class HPatternCoverageMap {
 public:
  void Init(int32_t width, int32_t height) {
    m_width = static_cast<int16_t>(width);
    m_height = static_cast<int16_t>(height);
  }
  void Reset(uint8_t value);
  void Open() { m_open = true; }
  void Close() { m_open = false; }
  void Increment(int32_t x, int32_t y) {
    if (uint8_t* c = Cell(x, y)) ++*c;
  }
  void Decrement(int32_t x, int32_t y) {
    if (uint8_t* c = Cell(x, y)) --*c;
  }
  uint8_t CountAt(int32_t x, int32_t y) const;
  bool HasBytes() const { return !m_bytes.empty(); }
  void Release() { std::vector<uint8_t>().swap(m_bytes); }
  bool IsOpen() const { return m_open; }
  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }

 private:
  uint8_t* Cell(int32_t x, int32_t y) {
    if (m_bytes.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) return nullptr;
    return &m_bytes[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
  }
  int16_t m_width = 0, m_height = 0;
  std::vector<uint8_t> m_bytes;
  bool m_open = false;
};

struct HPatternPoint {
  int16_t x = 0, y = 0;
};

class HBitPtnBase : public HGraphObject {
 public:
  HBitPtnBase(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy)
      : HGraphObject(parent, id, x + dx, y + dy) {}
  const char* GetClassName() const override { return "HBitPtnBase"; }

  virtual void SetColor(uint32_t colour) {
    if (colour != m_colour) ApplyColor(colour);
  }
  virtual void DrawIntoMap() = 0;
  // False when the manager could not take the pattern (no screen, or its
  // layer table is full); the pattern then stays an ordinary object.
  virtual bool AttachToManager() = 0;
  virtual void DetachFromManager() = 0;
  virtual void ApplyColor(uint32_t colour) = 0;
  void DetachIfAttached();

  uint32_t GetColor() const { return m_colour; }
  HPatternCoverageMap* GetCoverageMap() const { return m_map; }
  const HRect* GetMapRect() const { return m_mapRect; }
  bool IsAttached() const { return m_map && m_map->HasBytes(); }
  // The pattern whose entry in the manager stands for this one.
  virtual HBitPtnBase* EntryOwner() { return this; }

  // Region bookkeeping: patterns never hide what lies beneath them.
  void ClipTo(const HRegion& r) override;
  void ClipToParent(HGraphObject* parent) override;
  void Cover(const HRegion& r) override { OwnCover(r); }
  void DamageAbove(const HRegion& r) override { m_dirty.UnionWith(r); }
  void DamageBelow(HRegion& r) override { m_dirty.UnionWith(r); }
  void ComputeShape() override;
  void AttachToParent() override;
  void RemoveOccluded() override { RemoveOccludedWalk(); }
  void CoverBelow() override {}
  void ClipVisibleToParent() override;
  void CoverParent() override {}

 protected:
  // The erase every graph object gets: hide, expose the area to what lies
  // beneath and tell the manager.
  void OrdinaryErase();
  void RecomputeRegions();

  HPatternCoverageMap* m_map = nullptr;
  HRect* m_mapRect = nullptr;
  uint32_t m_colour = 0;
  void* m_reserved = nullptr;
};

class HBitPattern : public HBitPtnBase {
 public:
  HBitPattern(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t dx, int32_t dy);
  const char* GetClassName() const override { return "HBitPattern"; }

  virtual HBitPattern* Clone() = 0;
  // A packed little-endian pattern record of `size` bytes; a record shorter
  // than its point count says is ignored.
  virtual void LoadRecord(const uint8_t* record, size_t size);

  void AppendPoint(int32_t x, int32_t y);
  void AppendPoints(const HPatternPoint* points, int32_t n);
  void PrependPoint(int32_t x, int32_t y);
  void PrependPoints(const HPatternPoint* points, int32_t n);
  void RemoveLast(int32_t n);
  void RemoveFirst(int32_t n);
  void ClearPoints() { RemoveLast(m_count); }
  int32_t GetPointCount() const { return m_count; }
  // Absolute screen coordinates.
  HPatternPoint GetPoint(int32_t i) const;
  HPatternPoint GetLastPoint() const { return GetPoint(m_count - 1); }
  void ShowPoints(int32_t i, int32_t n) { UpdatePoints(i, n, true); }
  void ErasePoints(int32_t i, int32_t n) { UpdatePoints(i, n, false); }
  void Paint(HPainter& painter) override;
  // Counts this pattern's own points into its map.
  void CountIntoMap();

 protected:
  // Creates the map bytes and attaches; false when the pattern stays ordinary.
  bool EnsureMap();
  void UpdatePoints(int32_t i, int32_t n, bool show);
  void StorePoints(const HPatternPoint* points, int32_t n, bool front);
  uint32_t Packed(int32_t i) const { return m_ring[static_cast<size_t>((m_head + i) % Capacity())]; }
  int32_t Capacity() const { return static_cast<int32_t>(m_ring.size()); }
  void Grow();
  // Repaints the area of points i..i+n-1 as an ordinary object does.
  void InvalidatePoints(int32_t i, int32_t n);
  void MovePattern(int32_t dx, int32_t dy, bool moveMapRect);

  std::vector<uint32_t> m_ring;
  int32_t m_head = 0, m_tail = 0, m_count = 0;
  int32_t m_dx, m_dy;
};

class HSinglePtn : public HBitPattern {
 public:
  HSinglePtn(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HSinglePtn() override;
  const char* GetClassName() const override { return "HSinglePtn"; }
  void DrawIntoMap() override;
  bool AttachToManager() override;
  void DetachFromManager() override;
  void ApplyColor(uint32_t colour) override;
  void Show() override;
  void Erase() override;
  void MarkHidden() override;
  void SetPosition(int32_t x, int32_t y) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void LoadRecord(const uint8_t* record, size_t size) override;
  HBitPattern* Clone() override;

 private:
  HRect m_ownRect;
  HPatternCoverageMap m_ownMap;
};

class HInGroupPtn;

class HBitPtnGroup : public HBitPtnBase {
 public:
  HBitPtnGroup(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HBitPtnGroup() override;
  const char* GetClassName() const override { return "HBitPtnGroup"; }
  bool IsGroup() const override { return true; }
  HInGroupPtn* CreateMember(int32_t id, int32_t dx, int32_t dy);
  std::vector<HInGroupPtn*> Members() const;
  // The group's rectangle with inclusive corners.
  virtual HRectangle GetShape() const;

  void DrawIntoMap() override;
  bool AttachToManager() override;
  void DetachFromManager() override;
  void ApplyColor(uint32_t colour) override;
  void Erase() override;
  void MarkHidden() override;
  void SetPosition(int32_t x, int32_t y) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void Cover(const HRegion& r) override;
  void ComputeShape() override;
  void ChildExtentChanged(HGraphObject* child) override;
  // Makes the map bytes and attaches once for all members.
  bool EnsureMap();

 private:
  HRect m_groupRect;
  HPatternCoverageMap m_groupMap;
};

class HInGroupPtn : public HBitPattern {
 public:
  HInGroupPtn(HBitPtnGroup* group, int32_t id, int32_t dx, int32_t dy);
  const char* GetClassName() const override { return "HInGroupPtn"; }
  HBitPtnBase* EntryOwner() override { return m_group; }
  void DrawIntoMap() override { m_group->DrawIntoMap(); }
  bool AttachToManager() override { return m_group->AttachToManager(); }
  void DetachFromManager() override { m_group->DetachFromManager(); }
  void ApplyColor(uint32_t colour) override { m_colour = colour; }
  void Show() override;
  void Erase() override;
  void SetPosition(int32_t x, int32_t y) override;
  void MoveBy(int32_t dx, int32_t dy) override;
  void LoadRecord(const uint8_t* record, size_t size) override;
  HBitPattern* Clone() override;
  // The group's move: same offset for the points, nothing recomposed.
  void ShiftWithGroup(int32_t dx, int32_t dy);

 private:
  HBitPtnGroup* m_group;
};

// Point sink that collects shape points into a pattern, 100 at a time.
class HBitPatternExport : public HPointExport {
 public:
  explicit HBitPatternExport(HBitPattern* pattern) : m_pattern(pattern) {}
  void PutPoint(int32_t x, int32_t y, bool checkClip) override;
  void PutCoveragePoint(int32_t x, int32_t y, uint8_t coverage, bool checkClip) override { PutPoint(x, y, true); }
  void Begin() override {}
  void End() override;
  void Clear() override;
  void RemoveLast(int32_t count) override { m_pattern->RemoveLast(count); }
  int32_t GetCount() const override { return 0; }
  int32_t Batched() const { return m_count; }

 private:
  static constexpr int32_t kBatch = 100;
  HBitPattern* m_pattern;
  HPatternPoint m_batch[kBatch];
  int32_t m_count = 0;
};

// Drags a bit pattern: the bounds are the pattern's rectangle.
class HBitPatternMovingState : public HGraphObjectMovingState {
 public:
  using HGraphObjectMovingState::HGraphObjectMovingState;
  HRect GetBounds() override { return m_owner->GetRect(); }
  void MoveObjectBy(int32_t dx, int32_t dy, bool fromTouch) override;
};
