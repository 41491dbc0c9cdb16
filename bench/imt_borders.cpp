// The IMT border search over a 20 mm region (at 0.073 mm a pixel, as the
// simulated linear probe's picture: 274 columns of 55 rows) of a speckled
// layered wall, beside a plain reference a user would write with OpenCV:
// the vertical Sobel gradient of the region and the same two best paths
// (the adventitia's rise, then the lumen's above it) by dynamic
// programming over the gradient image. Both answers' mean thickness is
// printed: they must agree. numpy's column gradient search beside them.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <limits>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/BenchSpawn.h"
#include "zivudid/component/measure/presets/HIMTBorders.h"

namespace {

constexpr int32_t kCols = 274, kRows = 55, kLeft = 40, kTop = 30;
constexpr float kPixelMm = 0.073f;

// A far wall falling one row in sixteen columns: lumen, intima (3 rows),
// media (8 rows), adventitia (11 rows), tissue; hashed speckle.
int32_t WallGrey(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= 400 || y >= 200) return -1;
  const int32_t lumen = kTop + 12 + (x - kLeft) / 16;
  const int32_t k = y - lumen;
  const uint32_t h = (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(y) * 19349663u);
  const auto speckle = static_cast<int32_t>((h * 2654435761u) >> 26) - 32;
  const int32_t level = k < 0 ? 15 : k < 3 ? 120 : k < 11 ? 35 : k < 22 ? 220 : 110;
  return std::max(0, level + speckle / 2);
}

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> p(400 * 200);
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 400; ++x) p[static_cast<size_t>(y * 400 + x)] = static_cast<uint8_t>(WallGrey(x, y));
  return p;
}

// One best path per run through the gradient image's columns within
// [lo, hi] rows, at most one row between neighbours.
std::vector<int32_t> ReferencePath(const cv::Mat& g, const std::vector<int32_t>& lo, const std::vector<int32_t>& hi) {
  const int32_t cols = g.cols, rows = g.rows;
  constexpr int64_t kNone = std::numeric_limits<int64_t>::min() / 4;
  cv::Mat score(rows, cols, CV_64F, cv::Scalar(static_cast<double>(kNone)));
  cv::Mat from(rows, cols, CV_8S, cv::Scalar(0));
  for (int32_t c = 0; c < cols; ++c)
    for (int32_t k = std::max(lo[c], 0); k <= hi[c] && k < rows; ++k) {
      double best = 0;
      int8_t f = 0;
      for (int8_t s = -1; c > 0 && s <= 1; ++s) {
        const int32_t j = k + s;
        if (j < 0 || j >= rows || score.at<double>(j, c - 1) == static_cast<double>(kNone)) continue;
        if (f == 0 || score.at<double>(j, c - 1) > best) best = score.at<double>(j, c - 1), f = static_cast<int8_t>(s + 2);
      }
      score.at<double>(k, c) = best + g.at<short>(k, c);
      from.at<int8_t>(k, c) = f;
    }
  std::vector<int32_t> path(static_cast<size_t>(cols), -1);
  for (int32_t e = cols - 1; e >= 0;) {
    int32_t k = -1;
    for (int32_t r = 0; r < rows; ++r)
      if (score.at<double>(r, e) != static_cast<double>(kNone) && (k < 0 || score.at<double>(r, e) > score.at<double>(k, e)))
        k = r;
    if (k < 0) {
      --e;
      continue;
    }
    for (;;) {
      path[static_cast<size_t>(e)] = k;
      const int8_t f = from.at<int8_t>(k, e);
      --e;
      if (e < 0 || f == 0) break;
      k += f - 2;
    }
  }
  return path;
}

double ReferenceMean(const cv::Mat& roi) {
  cv::Mat smooth, gradient;
  cv::blur(roi, smooth, cv::Size(3, 1));
  cv::Sobel(smooth, gradient, CV_16S, 0, 1, 3);
  const HIMTSearchLimits limits = HIMTSearchLimits::ForPixelSize(kPixelMm);
  std::vector<int32_t> lo(static_cast<size_t>(kCols), limits.minGap + 2), hi(static_cast<size_t>(kCols), kRows - 2);
  const std::vector<int32_t> adventitia = ReferencePath(gradient, lo, hi);
  for (int32_t c = 0; c < kCols; ++c) {
    lo[static_cast<size_t>(c)] = std::max(2, adventitia[static_cast<size_t>(c)] - limits.maxGap);
    hi[static_cast<size_t>(c)] = adventitia[static_cast<size_t>(c)] - limits.minGap;
  }
  const std::vector<int32_t> lumen = ReferencePath(gradient, lo, hi);
  double sum = 0;
  int32_t n = 0;
  for (int32_t c = 0; c < kCols; ++c)
    if (lumen[static_cast<size_t>(c)] >= 0) sum += adventitia[static_cast<size_t>(c)] - lumen[static_cast<size_t>(c)], ++n;
  return n ? sum / n : 0;
}

// Ours reads the same picture the reference's region was cut from, as the
// program reads the frozen image.
float OursMean(const std::vector<uint8_t>& picture, std::vector<HIMTTracePoint>& t1, std::vector<HIMTTracePoint>& t2) {
  HIMTBorderRecord record;
  record.width = kCols;
  record.height = kRows;
  for (int32_t i = 0; i < kCols; ++i) {
    t1[static_cast<size_t>(i)] = {static_cast<int16_t>(kLeft + i), static_cast<int16_t>(kTop), 0, 0};
    t2[static_cast<size_t>(i)] = {static_cast<int16_t>(kLeft + i), static_cast<int16_t>(kTop + kRows - 1), 0, 0};
  }
  record.trace1 = t1.data();
  record.trace2 = t2.data();
  record.count1 = record.count2 = kCols;
  record.results[IMT_MEAN] = kPixelMm;
  DetectIMTBorders(
      [&](int32_t x, int32_t y) -> int32_t {
        if (x < 0 || y < 0 || x >= 400 || y >= 200) return -1;
        return picture[static_cast<size_t>(y * 400 + x)];
      },
      record);
  ComputeIMTResults(record);
  return record.results[IMT_MEAN];
}

void BM_IMTBorders(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<uint8_t> picture = Picture();
  const cv::Mat whole(200, 400, CV_8UC1, const_cast<uint8_t*>(picture.data()));
  const cv::Mat roi = whole(cv::Rect(kLeft, kTop, kCols, kRows)).clone();
  std::vector<HIMTTracePoint> t1(kCols), t2(kCols);
  float ours = 0;
  double reference = 0;
  benchratio::Alternate(
      state, "imt search", "cv::Sobel + paths", [&] { benchmark::DoNotOptimize(ours = OursMean(picture, t1, t2)); },
      [&] { benchmark::DoNotOptimize(reference = ReferenceMean(roi)); });
  state.counters["ours_mean_px"] = ours;
  state.counters["reference_mean_px"] = reference;
  state.counters["wall_px"] = 11;
}
BENCHMARK(BM_IMTBorders)->Unit(benchmark::kMillisecond);

// The gradient search the array way, as numpy gives it: the same speckled
// wall's region, its vertical gradient, and in each column the steepest
// rise (the adventitia) and the steepest rise the gap limits allow above
// it (the lumen's edge).
void BM_NumpyIMTGradientSearch(benchmark::State& state) {
  const HIMTSearchLimits limits = HIMTSearchLimits::ForPixelSize(kPixelMm);
  const std::string script = "cols, rows, left, top, gmin, gmax = " + std::to_string(kCols) + ", " +
                             std::to_string(kRows) + ", " + std::to_string(kLeft) + ", " + std::to_string(kTop) +
                             ", " + std::to_string(limits.minGap) + ", " + std::to_string(limits.maxGap) + R"(
import sys, timeit
import numpy as np
y, x = np.mgrid[0:200, 0:400].astype(np.int64)
k = y - (top + 12 + (x - left) // 16)
h = ((x * 73856093) ^ (y * 19349663)) & 0xffffffff
speckle = (((h * 2654435761) & 0xffffffff) >> 26) - 32
level = np.select([k < 0, k < 3, k < 11, k < 22], [15, 120, 35, 220], 110)
picture = np.maximum(0, level + np.trunc(speckle / 2)).astype(np.uint8)
def search():
    roi = picture[top:top + rows, left:left + cols].astype(np.float32)
    g = np.gradient(roi, axis=0)
    below = g[gmin + 2:rows - 1]
    adventitia = np.argmax(below, axis=0) + gmin + 2
    r = np.arange(rows)[:, None]
    allowed = (r >= adventitia - gmax) & (r <= adventitia - gmin)
    lumen = np.argmax(np.where(allowed, g, -np.inf), axis=0)
    return float(np.mean(adventitia - lumen))
open(sys.argv[1], 'w').write(repr(min(timeit.repeat(search, number=50, repeat=3)) / 50))
)";
  benchspawn::TimePython(state, script);
}
BENCHMARK(BM_NumpyIMTGradientSearch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(50);

}  // namespace

BENCH_RATIO_MAIN({"imt search", "cv::Sobel + paths", "IMT borders, 20 mm region vs Sobel + DP paths", 0});
