// The border search built into the program, which the environment
// configuration's "BorderDetection" and "IMTCalculation" select by name (no
// library is ever loaded for them): the measurement side's own searches
// behind both libraries' entry points, on the picture of the image area the
// post-processor cut out. The cardiac border is found from the circle the
// contour's first two points span, the intima-media borders in the region
// the two seeded traces span. Every coordinate is relative to the picture.
#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HBorderLibrary.h"
#include "zivudid/component/measure/presets/HBorderRecords.h"

namespace {

constexpr int32_t kMaxSide = 4096;

struct Instance {
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  bool Take(const uint8_t* from, int32_t w, int32_t h) {
    if (!from || w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
    picture.assign(from, from + static_cast<size_t>(w) * static_cast<size_t>(h));
    width = w;
    height = h;
    return true;
  }
  // The picture's grey levels, -1 off it.
  HGreyAt Grey() const {
    return [this](int32_t x, int32_t y) -> int32_t {
      if (x < 0 || y < 0 || x >= width || y >= height) return -1;
      return picture[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
  }
};

bool Valid(intptr_t handle) { return handle != 0; }

intptr_t dllGetInstance() {
  return reinterpret_cast<intptr_t>(new (std::nothrow) Instance);
}

void dllDestroyInstance(intptr_t handle) {
  delete reinterpret_cast<Instance*>(handle);
}

int32_t dllInitialParam(intptr_t handle, const uint8_t* picture, const int32_t* description, const float*, int32_t,
                        const float*) {
  if (!Valid(handle) || !description) return 0;
  return reinterpret_cast<Instance*>(handle)->Take(picture, description[1], description[0]) ? 1 : 0;
}

// The apex offered above the annulus from the first point to the second
// becomes the third point, marked 1.
int32_t dllSearchCardiacApex(intptr_t handle, int32_t** points, int32_t* extra, int32_t count) {
  if (!Valid(handle) || !points || !extra || count < 3) return 0;
  HBorderContour contour = ContourOfTriples(points, extra, count);
  if (!OfferApexAboveAnnulus(contour)) return 0;
  contour.points[2].valid = 1;
  PutContourIntoTriples(contour, points, extra);
  return 1;
}

// The border round the circle, each point's third value whether the wall
// was found there, the circle's centre the extra point: 1 when at least
// half the points found it.
int32_t dllCardiacBorderDetection(intptr_t handle, int32_t** points, int32_t* extra, int32_t count) {
  auto* in = reinterpret_cast<Instance*>(handle);
  if (!Valid(handle) || !points || !extra || count < 3 || in->picture.empty()) return 0;
  HBorderContour contour = ContourOfTriples(points, extra, count);
  const bool found = DetectBorderFromCircle(in->Grey(), contour);
  PutContourIntoTriples(contour, points, extra);
  return found ? 1 : 0;
}

int32_t dllCardiacSplineInterpolation(intptr_t handle, int32_t** points, int32_t* extra, int32_t count) {
  if (!Valid(handle) || !points || !extra || count < 3) return 0;
  HBorderContour contour = ContourOfTriples(points, extra, count);
  SmoothBorderContour(contour);
  PutContourIntoTriples(contour, points, extra);
  return 1;
}

// The traces and the results as the wall search takes them.
struct WallRecord {
  std::vector<HIMTTracePoint> upper, lower;
  HIMTBorderRecord record;
  WallRecord(const int32_t* region, int16_t* u, int32_t uc, int16_t* l, int32_t lc, const int32_t* result)
      : upper(TracePointsOfWords(u, uc)), lower(TracePointsOfWords(l, lc)) {
    record.width = region[0];
    record.height = region[1];
    record.wall = region[2];
    record.trace1 = upper.data();
    record.count1 = static_cast<int32_t>(upper.size());
    record.trace2 = lower.data();
    record.count2 = static_cast<int32_t>(lower.size());
    GetIMTResults(result, record.results);
  }
  void PutBack(int16_t* u, int16_t* l, int32_t* result) const {
    PutTracePointsIntoWords(upper, u);
    PutTracePointsIntoWords(lower, l);
    PutIMTResults(record.results, result);
    result[IMT_RESULT_SEARCHED] = 1;
  }
};

bool Lists(int16_t* upper, int32_t upperCount, int16_t* lower, int32_t lowerCount, const int32_t* result) {
  return result && upperCount >= 0 && lowerCount >= 0 && (upperCount == 0 || upper) && (lowerCount == 0 || lower);
}

// block: height, width, then the region: its columns, rows and wall side
// (1 near wall). The borders go into the traces and the results into the
// block; both stay as they were when the seeds gave nothing to search.
int32_t BorderAutoDetection(intptr_t handle, const uint8_t* picture, const int32_t* block, int16_t* upper,
                            int32_t upperCount, int16_t* lower, int32_t lowerCount, int32_t* result) {
  if (!Valid(handle) || !block || !Lists(upper, upperCount, lower, lowerCount, result)) return 0;
  auto* in = reinterpret_cast<Instance*>(handle);
  if (!in->Take(picture, block[1], block[0])) return 0;
  WallRecord wall(block + 2, upper, upperCount, lower, lowerCount, result);
  if (!DetectIMTBorders(in->Grey(), wall.record)) return 0;
  ComputeIMTResults(wall.record);
  wall.PutBack(upper, lower, result);
  return 1;
}

// The results from the traces as they stand, over the region's columns the
// block names.
int32_t BorderSplineInterplation(intptr_t handle, int16_t* upper, int32_t upperCount, int16_t* lower,
                                 int32_t lowerCount, int32_t* result) {
  if (!Valid(handle) || !Lists(upper, upperCount, lower, lowerCount, result)) return 0;
  const int32_t region[3] = {result[IMT_RESULT_COLUMNS], 0, 0};
  WallRecord wall(region, upper, upperCount, lower, lowerCount, result);
  ComputeIMTResults(wall.record);
  wall.PutBack(upper, lower, result);
  return 1;
}

}  // namespace

const HBorderSearchEntries& BuiltInBorderSearch() {
  static const HBorderSearchEntries entries = {
      {reinterpret_cast<void*>(&dllGetInstance), reinterpret_cast<void*>(&dllDestroyInstance),
       reinterpret_cast<void*>(&dllInitialParam), reinterpret_cast<void*>(&dllSearchCardiacApex),
       reinterpret_cast<void*>(&dllCardiacBorderDetection), reinterpret_cast<void*>(&dllCardiacSplineInterpolation)},
      {reinterpret_cast<void*>(&dllGetInstance), reinterpret_cast<void*>(&dllDestroyInstance),
       reinterpret_cast<void*>(&BorderAutoDetection), reinterpret_cast<void*>(&BorderSplineInterplation)}};
  return entries;
}
