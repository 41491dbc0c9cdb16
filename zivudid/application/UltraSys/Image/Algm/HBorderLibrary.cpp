// The border search built into the program, which the environment
// configuration's "BorderDetection" and "IMTCalculation" select by name (no
// library is ever loaded for them): a gradient border search behind both
// libraries' entry points. The cardiac border moves each
// point along its ray from the points' centre to the strongest dark-to-
// bright step near it; the intima-media border moves each wall point up or
// down its column to the strongest such step within the search range. Every
// coordinate is relative to the picture it was given and stays inside it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HBorderLibrary.h"

namespace {

constexpr int32_t kMaxSide = 4096;

struct Instance {
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
};

int32_t At(const uint8_t* p, int32_t w, int32_t h, int32_t x, int32_t y) {
  x = std::clamp(x, 0, w - 1);
  y = std::clamp(y, 0, h - 1);
  return p[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
}

// The row in [from, to] of column x with the strongest rise going down;
// -1 when no row rises.
int32_t StrongestRise(const uint8_t* p, int32_t w, int32_t h, int32_t x, int32_t from, int32_t to) {
  int32_t best = 0, at = -1;
  for (int32_t y = std::max(from, 1); y <= std::min(to, h - 2); ++y) {
    const int32_t rise = At(p, w, h, x, y + 1) - At(p, w, h, x, y - 1);
    if (rise > best) best = rise, at = y;
  }
  return at;
}

void Smooth(int16_t* points, int32_t count) {
  if (count < 3) return;
  std::vector<int16_t> y(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) y[static_cast<size_t>(i)] = points[3 * i + 1];
  for (int32_t i = 1; i + 1 < count; ++i)
    points[3 * i + 1] = static_cast<int16_t>((y[static_cast<size_t>(i - 1)] + 2 * y[static_cast<size_t>(i)] +
                                              y[static_cast<size_t>(i + 1)] + 2) / 4);
}

// Mean, greatest and least distance (1/100 pixel) between the walls, over
// the upper points whose nearest lower point by column was found; then the
// found points of each wall.
void Measure(const int16_t* upper, int32_t uc, const int16_t* lower, int32_t lc, int32_t* result) {
  int64_t sum = 0;
  int32_t n = 0, most = 0, least = 0, foundU = 0, foundL = 0;
  for (int32_t j = 0; j < lc; ++j) foundL += (lower[3 * j + 2] & 0xFF) ? 1 : 0;
  for (int32_t i = 0; i < uc; ++i) {
    if (!(upper[3 * i + 2] & 0xFF)) continue;
    ++foundU;
    int32_t nearest = -1, gap = 1 << 30;
    for (int32_t j = 0; j < lc; ++j) {
      if (!(lower[3 * j + 2] & 0xFF)) continue;
      const int32_t d = std::abs(lower[3 * j] - upper[3 * i]);
      if (d < gap) gap = d, nearest = j;
    }
    if (nearest < 0) continue;
    const int32_t d = std::abs(lower[3 * nearest + 1] - upper[3 * i + 1]) * 100;
    sum += d;
    most = n == 0 ? d : std::max(most, d);
    least = n == 0 ? d : std::min(least, d);
    ++n;
  }
  result[0] = n > 0 ? static_cast<int32_t>(sum / n) : 0;
  result[1] = most;
  result[2] = least;
  result[3] = foundU;
  result[4] = foundL;
}

void DetectWall(const Instance& in, const int32_t* block, int16_t* points, int32_t count) {
  const int32_t range = block[4] > 0 ? std::min(block[4], 64) : 8;
  const int32_t top = std::max(block[2], 0), bottom = block[3] > 0 ? std::min(block[3], in.height - 1) : in.height - 1;
  for (int32_t i = 0; i < count; ++i) {
    int16_t* pt = points + 3 * i;
    const int32_t x = std::clamp<int32_t>(pt[0], 0, in.width - 1);
    const int32_t y = StrongestRise(in.picture.data(), in.width, in.height, x, std::max<int32_t>(pt[1] - range, top),
                                    std::min<int32_t>(pt[1] + range, bottom));
    pt[2] = static_cast<int16_t>((pt[2] & ~0xFF) | (y >= 0 ? 1 : 0));
    if (y >= 0) pt[1] = static_cast<int16_t>(y);
  }
}

bool Valid(intptr_t handle) { return handle != 0; }

intptr_t dllGetInstance() {
  return reinterpret_cast<intptr_t>(new (std::nothrow) Instance);
}

void dllDestroyInstance(intptr_t handle) {
  delete reinterpret_cast<Instance*>(handle);
}

int32_t dllInitialParam(intptr_t handle, const uint8_t* picture,
                                                               const int32_t* description, const float*, int32_t,
                                                               const float*) {
  if (!Valid(handle) || !picture || !description) return 0;
  const int32_t h = description[0], w = description[1];
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  auto* in = reinterpret_cast<Instance*>(handle);
  in->picture.assign(picture, picture + static_cast<size_t>(w) * static_cast<size_t>(h));
  in->width = w;
  in->height = h;
  return 1;
}

// The apex is the point farthest from the middle of the other two.
int32_t dllSearchCardiacApex(intptr_t handle, int32_t** points,
                                                                    int32_t* extra, int32_t count) {
  if (!Valid(handle) || !points || !extra || count < 3) return 0;
  int32_t apex = 0;
  double far = -1;
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t* a = points[(i + 1) % 3];
    const int32_t* b = points[(i + 2) % 3];
    const double dx = points[i][0] - (a[0] + b[0]) / 2.0, dy = points[i][1] - (a[1] + b[1]) / 2.0;
    if (dx * dx + dy * dy > far) far = dx * dx + dy * dy, apex = i;
  }
  extra[0] = points[apex][0];
  extra[1] = points[apex][1];
  return 1;
}

// Each point moves along the ray from the points' centre, between 0.7 and
// 1.3 of its distance, to the strongest rise of brightness outwards; its
// third value becomes that rise.
int32_t dllCardiacBorderDetection(intptr_t handle, int32_t** points,
                                                                         int32_t*, int32_t count) {
  auto* in = reinterpret_cast<Instance*>(handle);
  if (!Valid(handle) || !points || count <= 0 || in->picture.empty()) return 0;
  double cx = 0, cy = 0;
  for (int32_t i = 0; i < count; ++i) cx += points[i][0], cy += points[i][1];
  cx /= count;
  cy /= count;
  int32_t moved = 0;
  for (int32_t i = 0; i < count; ++i) {
    const double dx = points[i][0] - cx, dy = points[i][1] - cy, r = std::hypot(dx, dy);
    if (r < 2) continue;
    int32_t best = 0, bx = points[i][0], by = points[i][1];
    for (double t = 0.7 * r; t <= 1.3 * r; t += 1.0) {
      auto sample = [&](double s) {
        return At(in->picture.data(), in->width, in->height, static_cast<int32_t>(std::lround(cx + dx / r * s)),
                  static_cast<int32_t>(std::lround(cy + dy / r * s)));
      };
      const int32_t rise = sample(t + 1) - sample(t - 1);
      if (rise > best) {
        best = rise;
        bx = std::clamp(static_cast<int32_t>(std::lround(cx + dx / r * t)), 0, in->width - 1);
        by = std::clamp(static_cast<int32_t>(std::lround(cy + dy / r * t)), 0, in->height - 1);
      }
    }
    if (best > 0) ++moved;
    points[i][0] = bx;
    points[i][1] = by;
    points[i][2] = best;
  }
  return moved;
}

// The inner points become the weighted mean of their neighbours.
int32_t dllCardiacSplineInterpolation(intptr_t handle, int32_t** points,
                                                                             int32_t*, int32_t count) {
  if (!Valid(handle) || !points || count < 3) return 0;
  std::vector<int32_t> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) x[static_cast<size_t>(i)] = points[i][0], y[static_cast<size_t>(i)] = points[i][1];
  for (int32_t i = 1; i + 1 < count; ++i) {
    const size_t k = static_cast<size_t>(i);
    points[i][0] = (x[k - 1] + 2 * x[k] + x[k + 1] + 2) / 4;
    points[i][1] = (y[k - 1] + 2 * y[k] + y[k + 1] + 2) / 4;
  }
  return 1;
}

// block: height, width, then the region: first and last row of the search
// (0: the picture's) and the search range each way (0: 8 rows).
int32_t BorderAutoDetection(intptr_t handle, const uint8_t* picture,
                                                                   const int32_t* block, int16_t* upper,
                                                                   int32_t upperCount, int16_t* lower,
                                                                   int32_t lowerCount, int32_t* result) {
  if (!Valid(handle) || !picture || !block || !result || (upperCount > 0 && !upper) || (lowerCount > 0 && !lower))
    return 0;
  const int32_t h = block[0], w = block[1];
  if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return 0;
  auto* in = reinterpret_cast<Instance*>(handle);
  in->picture.assign(picture, picture + static_cast<size_t>(w) * static_cast<size_t>(h));
  in->width = w;
  in->height = h;
  DetectWall(*in, block, upper, std::max(upperCount, 0));
  DetectWall(*in, block, lower, std::max(lowerCount, 0));
  Measure(upper, std::max(upperCount, 0), lower, std::max(lowerCount, 0), result);
  return 1;
}

int32_t BorderSplineInterplation(intptr_t handle, int16_t* upper,
                                                                        int32_t upperCount, int16_t* lower,
                                                                        int32_t lowerCount, int32_t* result) {
  if (!Valid(handle) || !result || (upperCount > 0 && !upper) || (lowerCount > 0 && !lower)) return 0;
  Smooth(upper, std::max(upperCount, 0));
  Smooth(lower, std::max(lowerCount, 0));
  Measure(upper, std::max(upperCount, 0), lower, std::max(lowerCount, 0), result);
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
