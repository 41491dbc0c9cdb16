#include "zivudid/component/measure/presets/HBorderContour.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// A wall must stand this much brighter than the inside to count as one.
constexpr int32_t kMinContrast = 24;
// The samples past the rise a wall's level is taken from.
constexpr size_t kWallSamples = 5;

struct Ray {
  double ux, uy;
};

}  // namespace

bool DetectBorderFromCircle(const HGreyAt& grey, HBorderContour& contour) {
  const auto n = static_cast<int32_t>(contour.points.size());
  if (n < 3 || !grey) return false;
  const HBorderPoint a = contour.points[0], b = contour.points[1];
  const double cx = (a.x + b.x) / 2.0, cy = (a.y + b.y) / 2.0;
  const double r0 = std::hypot(b.x - a.x, b.y - a.y) / 2.0;
  if (r0 < 1.5) return false;
  // The inside's level: the pixels within half the circle's radius.
  int64_t sum = 0, count = 0;
  const auto inner = static_cast<int32_t>(r0 / 2);
  for (int32_t dy = -inner; dy <= inner; ++dy)
    for (int32_t dx = -inner; dx <= inner; ++dx) {
      if (dx * dx + dy * dy > inner * inner) continue;
      const int32_t g = grey(static_cast<int32_t>(std::lround(cx)) + dx, static_cast<int32_t>(std::lround(cy)) + dy);
      if (g < 0) continue;
      sum += g;
      ++count;
    }
  if (count == 0) return false;
  const double inside = static_cast<double>(sum) / static_cast<double>(count);
  // Rays from a third of the radius out to three radii.
  const double rMin = std::max(1.0, r0 / 3.0), rMax = 3.0 * r0;
  std::vector<double> radius(static_cast<size_t>(n), r0);
  std::vector<int32_t> found(static_cast<size_t>(n), 0);
  for (int32_t k = 0; k < n; ++k) {
    const double t = 2.0 * kPi * k / n;
    const Ray ray{std::cos(t), std::sin(t)};
    std::vector<double> levels;
    for (double r = rMin; r <= rMax; r += 1.0) {
      // Three pixels across the ray smooth the speckle.
      double s = 0;
      int32_t m = 0;
      for (int32_t w = -1; w <= 1; ++w) {
        const int32_t g = grey(static_cast<int32_t>(std::lround(cx + r * ray.ux - w * ray.uy)),
                               static_cast<int32_t>(std::lround(cy + r * ray.uy + w * ray.ux)));
        if (g >= 0) s += g, ++m;
      }
      if (m == 0) break;
      levels.push_back(s / m);
    }
    // The wall's own level is the median of the five levels from where the
    // ray first stands clear of the inside: not the ray's brightest, which a
    // bright echo a little past the wall sets (a point target beside a
    // vessel), putting the half-way level out in the wall instead of at its
    // edge. Five samples keep such an echo out and one speckle from setting
    // it; a rise whose median falls back into the dark is a lone bright
    // speckle inside, and the search goes on past it.
    double wall = inside;
    size_t rise = 0;
    for (; rise < levels.size(); ++rise) {
      if (levels[rise] - inside < kMinContrast) continue;
      double stretch[kWallSamples];
      const size_t m = std::min(levels.size() - rise, std::size(stretch));
      std::copy_n(levels.begin() + static_cast<std::ptrdiff_t>(rise), m, stretch);
      std::nth_element(stretch, stretch + m / 2, stretch + m);
      wall = stretch[m / 2];
      if (wall - inside >= kMinContrast) break;
    }
    if (rise == levels.size()) continue;
    // The edge is where that rise crosses half-way: back to the last dark
    // sample before it, or on to the first bright one (the median and the
    // samples above it stand at the wall's level).
    const double edge = (inside + wall) / 2.0;
    size_t i = rise;
    if (levels[i] >= edge)
      while (i > 0 && levels[i - 1] >= edge) --i;
    else
      while (levels[i] < edge) ++i;
    // Between the last dark sample and the first bright one, where the level
    // crosses half-way.
    const double f = i == 0 ? 0.0 : (edge - levels[i - 1]) / (levels[i] - levels[i - 1]);
    radius[static_cast<size_t>(k)] = rMin + static_cast<double>(i) - 1.0 + f;
    found[static_cast<size_t>(k)] = 1;
  }
  // A radius far from its neighbours' median is speckle: the median stands.
  std::vector<double> smoothed(radius);
  for (int32_t k = 0; k < n; ++k) {
    double w[5];
    for (int32_t j = -2; j <= 2; ++j) w[j + 2] = radius[static_cast<size_t>((k + j + n) % n)];
    std::nth_element(w, w + 2, w + 5);
    if (std::fabs(radius[static_cast<size_t>(k)] - w[2]) > std::max(2.0, 0.2 * w[2])) smoothed[static_cast<size_t>(k)] = w[2];
  }
  // The speckle's jitter from ray to ray would lengthen the outline: each
  // radius is the mean of its five neighbours.
  std::vector<double> mean(smoothed.size());
  for (int32_t k = 0; k < n; ++k) {
    double m = 0;
    for (int32_t j = -2; j <= 2; ++j) m += smoothed[static_cast<size_t>((k + j + n) % n)];
    mean[static_cast<size_t>(k)] = m / 5.0;
  }
  for (int32_t k = 0; k < n; ++k) {
    const double t = 2.0 * kPi * k / n;
    HBorderPoint& p = contour.points[static_cast<size_t>(k)];
    p.x = static_cast<int32_t>(std::lround(cx + mean[static_cast<size_t>(k)] * std::cos(t)));
    p.y = static_cast<int32_t>(std::lround(cy + mean[static_cast<size_t>(k)] * std::sin(t)));
    p.valid = found[static_cast<size_t>(k)];
  }
  contour.centreX = static_cast<int32_t>(std::lround(cx));
  contour.centreY = static_cast<int32_t>(std::lround(cy));
  return 2 * std::count(found.begin(), found.end(), 1) >= n;
}

void SmoothBorderContour(HBorderContour& contour) {
  const auto n = static_cast<int32_t>(contour.points.size());
  if (n < 3) return;
  const std::vector<HBorderPoint> was = contour.points;
  for (int32_t k = 0; k < n; ++k) {
    const HBorderPoint &a = was[static_cast<size_t>((k + n - 1) % n)], &b = was[static_cast<size_t>(k)],
                       &c = was[static_cast<size_t>((k + 1) % n)];
    HBorderPoint& p = contour.points[static_cast<size_t>(k)];
    p.x = static_cast<int32_t>(std::lround((a.x + 2.0 * b.x + c.x) / 4.0));
    p.y = static_cast<int32_t>(std::lround((a.y + 2.0 * b.y + c.y) / 4.0));
  }
}

bool OfferApexAboveAnnulus(HBorderContour& contour) {
  if (contour.points.size() < 3) return false;
  const HBorderPoint &a = contour.points[0], &b = contour.points[1];
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  if (dx == 0 && dy == 0) return false;
  // The annulus's normal, turned to point up the picture.
  int32_t nx = -dy, ny = dx;
  if (ny > 0 || (ny == 0 && nx > 0)) nx = -nx, ny = -ny;
  contour.points[2].x = (a.x + b.x) / 2 + nx;
  contour.points[2].y = (a.y + b.y) / 2 + ny;
  return true;
}
