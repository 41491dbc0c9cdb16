#pragma once
// The marks the trackball cursor takes while a caliper is drawn: eight
// styles, one per caliper of a measurement, each in five sizes. A drawer
// keeps one set: the style and the size column its ruler chose, from which
// the cursor is made one or two sizes larger while the moving point is far
// from the fixed one.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/framework/simulator/HCursor.h"

class HShapeDrawer;

// The table's shape at style row (0 to 7) and size column (0 to 4); null
// outside the table. Every shape is centred on the cursor point.
const HCursorShapeRecord* GetCursorShapePattern(int32_t row, int32_t column);
// The screen pixels of a shape centred on a point (none for no shape).
std::vector<HPoint> CursorShapePoints(const HCursorShapeRecord* shape, HPoint at);

class HCursorShapeSet {
 public:
  static constexpr int32_t kStyles = 8;
  static constexpr int32_t kSizes = 5;
  static constexpr int32_t kKind = 3;
  // Columns 0 to 2 only: two sizes added stay within the style's five.
  HCursorShapeSet(int32_t style, int32_t column);

  int32_t GetKind() const { return kKind; }
  int32_t GetStyle() const { return m_style; }
  int32_t GetColumn() const { return m_column; }
  // Another style at the same size column.
  void SetStyle(int32_t style);
  // The entry in use.
  const HCursorShapeRecord* GetEntry() const { return m_entry; }
  // The entry so many sizes larger (held to the largest size).
  const HCursorShapeRecord* GetShape(int32_t sizesLarger) const;

 private:
  const HCursorShapeRecord* m_entry = nullptr;
  int32_t m_style;
  int32_t m_column;
};

// The measurement presets' mark-size setting: 0, 1 or 2 (1 without presets).
int32_t GetRulerMarkSize();
// The cursor style a ruler's marks take: its caliper index when it draws no
// label letter, else the first style.
int32_t GetRulerMarkIndex(const HRulerStartInfo& start);
// A set of style row whose column follows the mark-size setting: a small
// setting takes the larger column.
HCursorShapeSet* CreateRulerCursorShapes(int32_t row);
// Gives the drawer the set its ruler's start record chooses.
void ApplyRulerCursorShapes(HShapeDrawer& drawer, const HRulerStartInfo& start);
