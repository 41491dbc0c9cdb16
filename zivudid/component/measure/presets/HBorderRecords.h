#pragma once
// The blocks the border tools hand to the imaging side's post-processor, and
// the one translation between them and the tools' own records: a cavity's
// contour travels as a cardiac point list (one triple x, y, found a point,
// its centre as the extra point), a wall's two traces as an intima-media
// record (int16 triples x, y, flag in the low byte; the region's columns,
// rows and wall side; the results as their float words). The measurement
// side packs them, the border search unpacks them, and back.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/presets/HBorderContour.h"
#include "zivudid/component/measure/presets/HIMTBorders.h"

// A cardiac point list: count points of (x, y, third value) and one extra
// point; the first three points decide the image area.
struct HCardiacPointList {
  int32_t* points = nullptr;
  int32_t count = 0;
  int32_t extra[2] = {};
};

// The three points the cardiac border starts from.
struct HCardiacInitial {
  int32_t points[3][3] = {};
};

// A wall of the intima-media border: count points of int16 (x, y, flag in
// the low byte of the third value).
struct HImtWall {
  int16_t* points = nullptr;
  int32_t count = 0;
};

constexpr int32_t IMT_RESULT_VALUES = 8;
// The result block: the results (HIMTResultSlot order) as float words, then
// 1 in the next word when the search ran, and the region's columns (which
// the share of them measured is taken of) in the last.
constexpr int32_t IMT_RESULT_SEARCHED = IMT_RESULT_COUNT;
constexpr int32_t IMT_RESULT_COLUMNS = IMT_RESULT_COUNT + 1;
static_assert(IMT_RESULT_COLUMNS < IMT_RESULT_VALUES);

// Both walls, the region (columns, rows, wall side) and the block the
// search fills.
struct HImtRecord {
  HImtWall upper, lower;
  int32_t region[3] = {};
  int32_t result[IMT_RESULT_VALUES] = {};
};

// A contour packed as a point list; the list points into the block's own
// triples, which CopyBack puts into a contour again.
class HCardiacBlock {
 public:
  explicit HCardiacBlock(const HBorderContour& contour);
  HCardiacBlock(const HCardiacBlock&) = delete;
  HCardiacBlock& operator=(const HCardiacBlock&) = delete;
  HCardiacPointList list;
  void CopyBack(HBorderContour& contour) const;

 private:
  std::vector<int32_t> m_triples;
};
// The contour's first three entries.
HCardiacInitial CardiacInitialOf(const HBorderContour& contour);
// The search's side: the triples behind count pointers and the extra point
// as a contour, and the contour written back into them.
HBorderContour ContourOfTriples(int32_t* const* points, const int32_t* extra, int32_t count);
void PutContourIntoTriples(const HBorderContour& contour, int32_t* const* points, int32_t* extra);

// A wall record packed as an intima-media record (own copies of the traces).
class HImtBlock {
 public:
  explicit HImtBlock(const HIMTBorderRecord& record);
  HImtBlock(const HImtBlock&) = delete;
  HImtBlock& operator=(const HImtBlock&) = delete;
  HImtRecord record;
  // False, the record untouched, when the search did not run.
  bool Searched() const { return record.result[IMT_RESULT_SEARCHED] == 1; }
  void CopyBack(HIMTBorderRecord& out) const;

 private:
  std::vector<int16_t> m_upper, m_lower;
};
// The search's side: the traces as trace points and back, and the results
// into and out of the block's float words.
std::vector<HIMTTracePoint> TracePointsOfWords(const int16_t* words, int32_t count);
void PutTracePointsIntoWords(const std::vector<HIMTTracePoint>& points, int16_t* words);
void PutIMTResults(const float* results, int32_t* block);
void GetIMTResults(const int32_t* block, float* results);
