#pragma once
// The two borders of a vessel wall inside an IMT region: the record the
// calipers seed and the imaging side fills, and the search for the borders
// in the frozen picture, which the border library built into the program
// runs for the imaging side's post-processor.
//
// Looking from the lumen into the wall, both borders are rises from dark to
// bright: the lumen to the intima, then the hypoechoic media to the bright
// adventitia. The adventitia's rise is the strongest edge of the wall; the
// lumen's is the strongest one nearer the lumen. Each border is the best path
// of the vertical grey gradient across the region's columns, moving at most
// one row from column to column.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/presets/HBorderContour.h"

// One point of a trace. Flag 0: not valid, passed over by every search;
// 1 found by the search or edited; 2 from a hand-drawn outline; 3 the point
// an edit moved.
struct HIMTTracePoint {
  int16_t x = 0;
  int16_t y = 0;
  uint8_t flag = 0;
  uint8_t pad = 0;
};

// The results, in pixels, at their fixed places; kIMTNoValue where there is
// none. Before a search the first place holds the pixel size (mm a pixel).
enum HIMTResultSlot : int32_t {
  IMT_MEAN = 0,
  IMT_MAX = 1,
  IMT_MIN = 2,
  IMT_LENGTH = 3,
  IMT_STD = 4,
  IMT_QUALITY = 5,
  IMT_RESULT_COUNT = 6
};
constexpr float kIMTNoValue = 1e16f;

struct HIMTBorderRecord {
  int32_t width = 0;   // the region's columns: points of each seeded trace
  int32_t height = 0;  // the region's rows
  int32_t wall = 0;    // 1 near wall (above the lumen), 0 far wall
  HIMTTracePoint* trace1 = nullptr;  // seeded on the region's top row
  int32_t count1 = 0;
  HIMTTracePoint* trace2 = nullptr;  // seeded on its bottom row
  int32_t count2 = 0;
  float results[IMT_RESULT_COUNT] = {kIMTNoValue, kIMTNoValue, kIMTNoValue,
                                     kIMTNoValue, kIMTNoValue, kIMTNoValue};
};

// The search's limits for one column's profile, in rows: the thinnest and
// the thickest wall it takes (a quarter of a millimetre to 2.5 mm, at least
// two rows apart), and the weakest rise that counts as a border.
struct HIMTSearchLimits {
  int32_t minGap = 2;
  int32_t maxGap = 25;
  int32_t minRise = 6;
  static HIMTSearchLimits ForPixelSize(float mmPerPixel);
};

// The borders' rows in one region, given its grey levels column by column:
// profile[c][k] is column c's level k rows into the wall from the lumen's
// side of the region. rows1[c] (the lumen's border) and rows2[c] (the
// adventitia's) come back as distances from that side, -1 where the column
// shows no wall.
void FindIMTBorderRows(const std::vector<std::vector<int32_t>>& profiles, const HIMTSearchLimits& limits,
                       std::vector<int32_t>& rows1, std::vector<int32_t>& rows2);

// Searches the region the two seeded traces span (trace 1 on its top row,
// trace 2 on its bottom row, one point a column) and puts the borders into
// them: trace 1 the upper border, trace 2 the lower one, flag 0 in columns
// without a wall. False, the record untouched, when the seeds are not one
// point a column on two rows or a seed lies off the picture.
bool DetectIMTBorders(const HGreyAt& grey, HIMTBorderRecord& record);

// The results from the traces as they stand: in every column that both
// traces hold a valid point in, the thickness is the rows between them.
// Mean, largest, smallest, the columns measured, the standard deviation
// (n - 1) and the share of the region's columns measured (0 to 1); no
// value at all without a measured column.
void ComputeIMTResults(HIMTBorderRecord& record);
