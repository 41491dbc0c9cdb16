#pragma once
// A polyline of up to four segments, one point after the other; the ruler
// reports each segment's length. A second [Set] on the same spot ends the
// line early.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/calipers/HRuler.h"

// The polyline as a shape and as the image file keeps it: tag 0 the segment
// count (a signed 16-bit little-endian number), tags 1 on one line each.
class HFoldLine : public HShape, public HShapePersistObject {
 public:
  // More segments than a fold line draws: the record is damaged.
  static constexpr int32_t kMaxSegments = 4;
  explicit HFoldLine(int32_t capacity = kMaxSegments);
  bool IsEmpty() const override { return m_segments.empty(); }
  void GeneratePoints() override;
  // Only the segments in use.
  bool WriteTo(HElement* parent, int32_t tag) const override;
  // A count out of range or a segment missing or of another length refuses
  // the record and leaves the line as it was.
  bool ReadFrom(HElement* parent, int32_t tag) override;

  void CopyFrom(const HFoldLine& other);
  void AddSegment(const HLine& line);
  void RemoveLastSegment();
  HLine* GetLastSegment() { return m_segments.empty() ? nullptr : &m_segments.back(); }
  const HLine* GetSegment(int32_t i) const;
  int32_t GetCount() const { return static_cast<int32_t>(m_segments.size()); }
  int32_t GetCapacity() const { return m_capacity; }

 private:
  std::vector<HLine> m_segments;
  int32_t m_capacity;
};

class HFoldLineDrawer : public HShapeDrawer {
 public:
  // points: 2 to 5, so one to four segments.
  HFoldLineDrawer(IShapeDrawerEventHandler* handler, HBitPtnGroup* marks, int32_t points);
  void DrawLabel(int32_t index) override;
  bool IsInside(const HRect& rect) const override;
  std::unique_ptr<HShapePersistObject> CreatePersistShape() const override;
  void RestoreShape(const HShapePersistObject& shape) override;

  const HFoldLine& GetFoldLine() const { return m_line; }
  HFoldLine& FoldLine() { return m_line; }
  bool Moved() const { return m_moved; }
  void SetMoved(bool moved) { m_moved = moved; }
  void DrawSegments(int32_t x, int32_t y);

 protected:
  void CreatePatterns() override;
  void CreateStates() override;

 private:
  HFoldLine m_line;
  int32_t m_points;
  bool m_moved = false;
};

// The lengths of the fold line's segments, under meanings 0 to 3.
class HRulerFoldLine : public HSingleShapeDrawerRuler {
 public:
  HRulerFoldLine(HObject* parent, HRulerView* view, const HRulerStartInfo& request);
  const char* GetClassName() const override { return "HRulerFoldLine"; }
  void FillResults(std::vector<HRulerValue>& set) override;
  HFoldLineDrawer* Fold() const { return static_cast<HFoldLineDrawer*>(GetDrawer()); }
};
