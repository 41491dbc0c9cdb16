#include "zivudid/component/measure/presets/HIMTBorders.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Path sums stay far inside 32 bits: a rise is at most 255 and a region
// at most a few hundred columns wide.
constexpr int32_t kUnreached = std::numeric_limits<int32_t>::min() / 4;

// The columns' rises, one row of `stride` values a column: the rise into
// each row is its level and the next one's less the two levels before it
// (halved), so that a step from dark to bright rises most at its first
// bright row; 0 where the rows around it run off the profile.
struct Rises {
  size_t stride = 0;
  std::vector<int32_t> value;
  std::vector<int32_t> rows;  // each column's profile length
  int32_t At(size_t c, int32_t k) const { return value[c * stride + static_cast<size_t>(k)]; }
};

Rises RisesOf(const std::vector<std::vector<int32_t>>& profiles) {
  Rises r;
  for (const auto& p : profiles) r.stride = std::max(r.stride, p.size());
  r.value.assign(profiles.size() * r.stride, 0);
  r.rows.resize(profiles.size());
  for (size_t c = 0; c < profiles.size(); ++c) {
    const int32_t* p = profiles[c].data();
    const auto n = static_cast<int32_t>(profiles[c].size());
    r.rows[c] = n;
    int32_t* d = r.value.data() + c * r.stride;
    for (int32_t k = 2; k + 1 < n; ++k) d[k] = (p[k] + p[k + 1] - p[k - 1] - p[k - 2]) / 2;
  }
  return r;
}

// The path through the columns' rises with the largest sum, each column's
// row within [lo[c], hi[c]] and at most one row from its neighbour's;
// -1 in columns whose range is empty (the path starts again after them).
// One flat table for the whole region: the search runs again on every
// move and size of the region while the user edits it.
std::vector<int32_t> BestPath(const Rises& rises, const std::vector<int32_t>& lo, const std::vector<int32_t>& hi) {
  const size_t columns = rises.rows.size(), stride = rises.stride;
  std::vector<int32_t> path(columns, -1);
  std::vector<int32_t> score(columns * stride, kUnreached);
  std::vector<int8_t> step(columns * stride, 0);
  for (size_t c = 0; c < columns; ++c) {
    const int32_t rows = rises.rows[c];
    int32_t* here = score.data() + c * stride;
    const int32_t* before = c > 0 ? score.data() + (c - 1) * stride : nullptr;
    const int32_t beforeRows = c > 0 ? rises.rows[c - 1] : 0;
    for (int32_t k = std::max(lo[c], 0); k <= hi[c] && k < rows; ++k) {
      int32_t best = 0;
      int8_t from = 0;
      if (before) {
        for (int8_t s = -1; s <= 1; ++s) {
          const int32_t j = k + s;
          if (j < 0 || j >= beforeRows || before[j] == kUnreached) continue;
          if (before[j] > best || from == 0) {
            best = before[j];
            from = static_cast<int8_t>(s + 2);  // 1..3: the row before was k + s
          }
        }
        if (from == 0) best = 0;
      }
      here[k] = best + rises.At(c, k);
      step[c * stride + static_cast<size_t>(k)] = from;
    }
  }
  // Back from each run's last column to where the run began.
  for (auto e = static_cast<int64_t>(columns) - 1; e >= 0;) {
    const int32_t* last = score.data() + static_cast<size_t>(e) * stride;
    const int32_t rows = rises.rows[static_cast<size_t>(e)];
    int32_t k = -1;
    for (int32_t r = 0; r < rows; ++r)
      if (last[r] != kUnreached && (k < 0 || last[r] > last[k])) k = r;
    if (k < 0) {
      --e;
      continue;
    }
    for (;;) {
      path[static_cast<size_t>(e)] = k;
      const int8_t from = step[static_cast<size_t>(e) * stride + static_cast<size_t>(k)];
      --e;
      if (e < 0 || from == 0) break;
      k += from - 2;
    }
  }
  return path;
}

}  // namespace

HIMTSearchLimits HIMTSearchLimits::ForPixelSize(float mmPerPixel) {
  HIMTSearchLimits limits;
  if (mmPerPixel > 0) {
    limits.minGap = std::max(2, static_cast<int32_t>(std::lround(0.25 / mmPerPixel)));
    limits.maxGap = std::max(limits.minGap + 1, static_cast<int32_t>(std::lround(2.5 / mmPerPixel)));
  }
  return limits;
}

void FindIMTBorderRows(const std::vector<std::vector<int32_t>>& profiles, const HIMTSearchLimits& limits,
                       std::vector<int32_t>& rows1, std::vector<int32_t>& rows2) {
  const size_t columns = profiles.size();
  const Rises rises = RisesOf(profiles);
  std::vector<int32_t> lo(columns), hi(columns);
  for (size_t c = 0; c < columns; ++c) {
    // The adventitia lies past the thinnest wall from the region's edge.
    lo[c] = limits.minGap + 2;
    hi[c] = rises.rows[c] - 2;
  }
  rows2 = BestPath(rises, lo, hi);
  for (size_t c = 0; c < columns; ++c) {
    lo[c] = std::max(2, rows2[c] - limits.maxGap);
    hi[c] = rows2[c] < 0 ? -1 : rows2[c] - limits.minGap;
  }
  rows1 = BestPath(rises, lo, hi);
  // A column counts when both borders rise there as a wall does.
  for (size_t c = 0; c < columns; ++c) {
    const int32_t a = rows1[c], b = rows2[c];
    const bool wall = a >= 0 && b >= 0 && rises.At(c, a) >= limits.minRise && rises.At(c, b) >= limits.minRise;
    if (!wall) rows1[c] = rows2[c] = -1;
  }
}

bool DetectIMTBorders(const HGreyAt& grey, HIMTBorderRecord& record) {
  const int32_t n = record.width;
  if (!grey || n <= 0 || record.height < 4 || !record.trace1 || !record.trace2 || record.count1 != n ||
      record.count2 != n)
    return false;
  const int32_t top = record.trace1[0].y, bottom = record.trace2[0].y;
  if (bottom - top + 1 != record.height) return false;
  for (int32_t c = 0; c < n; ++c) {
    const HIMTTracePoint a = record.trace1[c], b = record.trace2[c];
    if (a.y != top || b.y != bottom || a.x != b.x || grey(a.x, a.y) < 0 || grey(b.x, b.y) < 0) return false;
  }
  // Each column's levels from the lumen's side: downwards for the far
  // wall, upwards for the near one; three columns across smooth the
  // speckle. The region's pixels, and one column each side, are read once.
  int32_t xMin = record.trace1[0].x, xMax = xMin;
  for (int32_t c = 0; c < n; ++c) {
    xMin = std::min<int32_t>(xMin, record.trace1[c].x);
    xMax = std::max<int32_t>(xMax, record.trace1[c].x);
  }
  // One point a column: the seeds span no more columns than they hold.
  if (xMax - xMin + 1 > n) return false;
  const int32_t span = xMax - xMin + 3;
  std::vector<int32_t> levels(static_cast<size_t>(span) * static_cast<size_t>(record.height));
  for (int32_t k = 0; k < record.height; ++k)
    for (int32_t i = 0; i < span; ++i)
      levels[static_cast<size_t>(k) * static_cast<size_t>(span) + static_cast<size_t>(i)] = grey(xMin - 1 + i, top + k);
  std::vector<std::vector<int32_t>> profiles(static_cast<size_t>(n));
  for (int32_t c = 0; c < n; ++c) {
    std::vector<int32_t>& p = profiles[static_cast<size_t>(c)];
    p.resize(static_cast<size_t>(record.height));
    const int32_t i = record.trace1[c].x - xMin + 1;
    for (int32_t k = 0; k < record.height; ++k) {
      const int32_t row = record.wall == 1 ? record.height - 1 - k : k;
      const int32_t* at = levels.data() + static_cast<size_t>(row) * static_cast<size_t>(span) + static_cast<size_t>(i);
      int32_t sum = 0, m = 0;
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (at[dx] >= 0) sum += at[dx], ++m;
      p[static_cast<size_t>(k)] = m ? sum / m : 0;
    }
  }
  const float pixel = record.results[IMT_MEAN];
  const HIMTSearchLimits limits = HIMTSearchLimits::ForPixelSize(pixel > 0 && pixel < 1e15f ? pixel : 0.0f);
  std::vector<int32_t> lumen, adventitia;
  FindIMTBorderRows(profiles, limits, lumen, adventitia);
  for (int32_t c = 0; c < n; ++c) {
    const int32_t a = lumen[static_cast<size_t>(c)], b = adventitia[static_cast<size_t>(c)];
    HIMTTracePoint& upper = record.trace1[c];
    HIMTTracePoint& lower = record.trace2[c];
    if (a < 0) {
      upper.flag = lower.flag = 0;
      continue;
    }
    // Far wall: the lumen's border is the upper one.
    const int32_t ya = record.wall == 1 ? bottom - a : top + a, yb = record.wall == 1 ? bottom - b : top + b;
    upper.y = static_cast<int16_t>(std::min(ya, yb));
    lower.y = static_cast<int16_t>(std::max(ya, yb));
    upper.flag = lower.flag = 1;
  }
  return true;
}

void ComputeIMTResults(HIMTBorderRecord& record) {
  std::fill(std::begin(record.results), std::end(record.results), kIMTNoValue);
  if (!record.trace1 || !record.trace2 || record.count1 <= 0 || record.count2 <= 0) return;
  std::vector<double> thickness;
  // Trace 2's valid point of each column, by column.
  int32_t x0 = record.trace2[0].x, x1 = x0;
  for (int32_t i = 0; i < record.count2; ++i) {
    x0 = std::min<int32_t>(x0, record.trace2[i].x);
    x1 = std::max<int32_t>(x1, record.trace2[i].x);
  }
  std::vector<int32_t> lower(static_cast<size_t>(x1 - x0 + 1), INT32_MIN);
  for (int32_t i = 0; i < record.count2; ++i)
    if (record.trace2[i].flag != 0) lower[static_cast<size_t>(record.trace2[i].x - x0)] = record.trace2[i].y;
  std::vector<bool> taken(lower.size(), false);
  for (int32_t i = 0; i < record.count1; ++i) {
    const HIMTTracePoint p = record.trace1[i];
    if (p.flag == 0 || p.x < x0 || p.x > x1) continue;
    const auto at = static_cast<size_t>(p.x - x0);
    if (lower[at] == INT32_MIN || taken[at]) continue;
    taken[at] = true;
    thickness.push_back(std::abs(lower[at] - p.y));
  }
  if (thickness.empty()) return;
  double sum = 0;
  for (double t : thickness) sum += t;
  const double mean = sum / static_cast<double>(thickness.size());
  double squares = 0;
  for (double t : thickness) squares += (t - mean) * (t - mean);
  record.results[IMT_MEAN] = static_cast<float>(mean);
  record.results[IMT_MAX] = static_cast<float>(*std::max_element(thickness.begin(), thickness.end()));
  record.results[IMT_MIN] = static_cast<float>(*std::min_element(thickness.begin(), thickness.end()));
  record.results[IMT_LENGTH] = static_cast<float>(thickness.size());
  record.results[IMT_STD] =
      thickness.size() >= 2 ? static_cast<float>(std::sqrt(squares / static_cast<double>(thickness.size() - 1))) : 0.0f;
  const int32_t width = record.width > 0 ? record.width : static_cast<int32_t>(lower.size());
  record.results[IMT_QUALITY] = static_cast<float>(static_cast<double>(thickness.size()) / width);
}
