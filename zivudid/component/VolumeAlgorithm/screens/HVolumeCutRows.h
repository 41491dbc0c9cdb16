#pragma once
// The working stores of the volume cut tools: which pixels of the tool's
// area an eraser has rubbed already, and the region a tool outlines as row
// runs (for every screen row, the sorted columns whose consecutive pairs
// bound the inside). Both check their coordinates: a point outside is
// ignored, never written. Application thread only.
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

struct HVolumeCutRegion;

// A rectangle of bits addressed by column and row, all clear at first.
class HBitRect {
 public:
  HBitRect(int32_t width, int32_t height);
  virtual ~HBitRect() = default;
  void Clear();
  // False outside the rectangle.
  bool Get(int32_t x, int32_t y) const;
  // Nothing happens outside the rectangle.
  void Set(int32_t x, int32_t y);
  void Reset(int32_t x, int32_t y);
  // Row y; an empty row outside the rectangle.
  std::vector<bool>& Row(int32_t y);
  int32_t Width() const { return m_width; }
  int32_t Height() const { return static_cast<int32_t>(m_rows.size()); }

 private:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < m_width && y < Height(); }
  int32_t m_width;
  std::vector<std::vector<bool>> m_rows;
  std::vector<bool> m_none;
};

class HVolumeCutRowTable {
 public:
  static constexpr int32_t kRows = 2048;
  // A traced outline shorter than this builds nothing.
  static constexpr size_t kMinOutline = 16;
  struct HOutlinePoint {
    int16_t x = 0, y = 0;
  };

  HVolumeCutRowTable();
  // The screen position of row 0 and column 0; room for a first outline.
  void SetOrigin(int32_t x, int32_t y);
  int32_t OriginX() const { return m_originX; }
  int32_t OriginY() const { return m_originY; }
  // Every row and the outline emptied; the rows keep their storage.
  void Clear();
  void AddPoint(int32_t x, int32_t y);
  // Rows y0 to y1 (screen) each get the pair x0, x1 (screen).
  void AddRowRuns(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // The rows from the outline's crossings (even-odd); nothing below
  // kMinOutline points.
  void FillOutline();

  // Rows in use, relative to the origin; last < first when none.
  int32_t FirstRow() const { return m_first; }
  int32_t LastRow() const { return m_last; }
  const std::vector<int32_t>& RowAt(int32_t row) const;
  size_t OutlineSize() const { return m_outline.size(); }

 private:
  std::vector<int32_t>* RowOf(int32_t row);
  std::array<std::vector<int32_t>, kRows> m_rows;
  std::vector<HOutlinePoint> m_outline;
  int32_t m_first = kRows;
  int32_t m_last = 0;
  int32_t m_originX = 0, m_originY = 0;
  std::vector<int32_t> m_none;
};

// The table's used rows as the region's runs (first and last column of each
// pair, with its row); false, the region's lists left empty, when no row is
// in use.
bool BuildRegion(const HVolumeCutRowTable& table, HVolumeCutRegion& region);
