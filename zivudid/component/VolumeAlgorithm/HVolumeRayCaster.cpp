/*
 * Draws a voxel grid as 8-bit pictures, by casting rays through it or slicing it flat, and keeps
 * the mask of voxels that cuts have taken out. A render checks its arguments, may cast at half
 * size, shares the rows between threads and blurs the 3D view once the rows are in. A cut runs the
 * other way: voxel centres are projected to the port, and the indices chosen go into the mask and
 * a history step. A preview shares that mask, so it is lifted before a step changes. Rendering
 * takes no lock: grid and mask must stay unchanged until it returns.
 */
#include "zivudid/component/VolumeAlgorithm/HVolumeRayCaster.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "pal/HPALFactory.h"

namespace {

// Rows come first: m[r][k] is row r, column k. For a rotation the transpose is the inverse, so
// Apply takes the view to the volume and ApplyTransposed takes the volume back to the view.
struct Mat3 {
  double m[3][3];
  void Apply(const double v[3], double out[3]) const {
    for (int r = 0; r < 3; ++r) out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
  }
  void ApplyTransposed(const double v[3], double out[3]) const {
    for (int r = 0; r < 3; ++r) out[r] = m[0][r] * v[0] + m[1][r] * v[1] + m[2][r] * v[2];
  }
};

// The product applies b first and then a, so swapping the arguments gives a different rotation.
Mat3 Multiply(const Mat3& a, const Mat3& b) {
  Mat3 c{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) c.m[r][k] = a.m[r][0] * b.m[0][k] + a.m[r][1] * b.m[1][k] + a.m[r][2] * b.m[2][k];
  return c;
}

// View to volume: Rz * Ry * Rx.
Mat3 Rotation(const float deg[3]) {
  // With 90 degrees about x alone, the view direction (0, 0, 1) becomes (0, -1, 0) in the volume:
  // the rays then run up through y.
  const double a = deg[0] * kVolumeDegToRad, b = deg[1] * kVolumeDegToRad, c = deg[2] * kVolumeDegToRad;
  const Mat3 rx{{{1, 0, 0}, {0, std::cos(a), -std::sin(a)}, {0, std::sin(a), std::cos(a)}}};
  const Mat3 ry{{{std::cos(b), 0, std::sin(b)}, {0, 1, 0}, {-std::sin(b), 0, std::cos(b)}}};
  const Mat3 rz{{{std::cos(c), -std::sin(c), 0}, {std::sin(c), std::cos(c), 0}, {0, 0, 1}}};
  return Multiply(rz, Multiply(ry, rx));
}

// The VOI as inclusive index ranges, clamped to the grid.
struct Box {
  int32_t lo[3];
  int32_t hi[3];
};

// Both forms of the VOI are intersected here. The grid must have at least one voxel along each
// side, or the clamps would get an upper bound below their lower one.
Box VoiOf(const HVolumeScene& scene, const HVolumeGrid& g) {
  const int32_t n[3] = {g.nx, g.ny, g.nz};
  Box b{};
  // Only the x pair is tested; when it is reversed, the y and z ranges are ignored as well.
  const bool whole = scene.voi[1] < scene.voi[0];
  for (int k = 0; k < 3; ++k) {
    b.lo[k] = whole ? 0 : std::clamp(scene.voi[2 * k], 0, n[k] - 1);
    b.hi[k] = whole ? n[k] - 1 : std::clamp(scene.voi[2 * k + 1], 0, n[k] - 1);
    // The shares cover every voxel whose cell they reach into.
    // A share that is no number leaves its side of the grid whole.
    const auto share = [](float v, float whole) { return std::isfinite(v) ? std::clamp(v, -0.5F, 0.5F) : whole; };
    // Shares count from the grid's middle, so adding a half turns them into fractions from the
    // first face.
    const float lo = share(scene.voiShare[2 * k], -0.5F) + 0.5F;
    const float hi = share(scene.voiShare[2 * k + 1], 0.5F) + 0.5F;
    // On a side of 10, shares of -0.25 and 0.25 give 2.5 and 7.5, hence voxels 2 to 7. A lower
    // share of 0.5 gives lo = n, past hi, and the box then holds no voxel.
    b.lo[k] = std::max(b.lo[k], static_cast<int32_t>(std::floor(lo * static_cast<float>(n[k]))));
    b.hi[k] = std::min(b.hi[k], static_cast<int32_t>(std::ceil(hi * static_cast<float>(n[k]))) - 1);
  }
  return b;
}

// What a ray may sample: inside the grid, the VOI (with its bent upper
// face) and not cut.
struct Gate {
  // Grid and mask are held by reference, so a gate must not outlive the render that built it.
  const HVolumeGrid& g;
  const std::vector<uint8_t>& mask;
  Box box;
  float camber;
  double midX, halfX;
  bool Open(int32_t x, int32_t y, int32_t z) const {
    if (x < box.lo[0] || x > box.hi[0] || y < box.lo[1] || y > box.hi[1] || z < box.lo[2] || z > box.hi[2])
      return false;
    if (camber != 0.0F) {
      // u runs from -1 to 1 across the box, so the bend is full in the middle and fades to nothing
      // at the sides. For x from 0 to 9 and a camber of 4, column 4 has u = -0.1 and opens below
      // 3.96, at voxel row 4; column 0 has u = -0.9 and opens at row 1.
      const double u = halfX > 0 ? (x + 0.5 - midX) / halfX : 0.0;
      if (y + 0.5 < box.lo[1] + camber * (1.0 - u * u)) return false;
    }
    // An empty mask means nothing was cut. Any other value than 0 hides the voxel, so committed
    // cuts and the preview look the same to a ray.
    return mask.empty() || mask[g.Index(x, y, z)] == 0;
  }
};

// Voxel i has its centre at i + 0.5, hence the shift by a half. A position of 2.5 returns voxel 2
// unmixed, and 3.0 takes half each of voxels 2 and 3.
double Trilinear(const HVolumeGrid& g, const double p[3]) {
  const double x = p[0] - 0.5, y = p[1] - 0.5, z = p[2] - 0.5;
  const auto x0 = static_cast<int32_t>(std::floor(x)), y0 = static_cast<int32_t>(std::floor(y)),
             z0 = static_cast<int32_t>(std::floor(z));
  const double fx = x - x0, fy = y - y0, fz = z - z0;
  auto at = [&](int32_t i, int32_t j, int32_t k) -> double {
    // Within half a voxel of a face one neighbour falls outside the grid; the edge voxel stands in
    // for it, so the picture doesn't darken towards the border.
    i = std::clamp(i, 0, g.nx - 1);
    j = std::clamp(j, 0, g.ny - 1);
    k = std::clamp(k, 0, g.nz - 1);
    return g.At(i, j, k);
  };
  const double c00 = at(x0, y0, z0) * (1 - fx) + at(x0 + 1, y0, z0) * fx;
  const double c10 = at(x0, y0 + 1, z0) * (1 - fx) + at(x0 + 1, y0 + 1, z0) * fx;
  const double c01 = at(x0, y0, z0 + 1) * (1 - fx) + at(x0 + 1, y0, z0 + 1) * fx;
  const double c11 = at(x0, y0 + 1, z0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1, z0 + 1) * fx;
  return (c00 * (1 - fy) + c10 * fy) * (1 - fz) + (c01 * (1 - fy) + c11 * fy) * fz;
}

// The voxel-index gradient by central differences (clamped at the edges).
void Gradient(const HVolumeGrid& g, int32_t x, int32_t y, int32_t z, double out[3]) {
  auto at = [&](int32_t i, int32_t j, int32_t k) -> double {
    return g.At(std::clamp(i, 0, g.nx - 1), std::clamp(j, 0, g.ny - 1), std::clamp(k, 0, g.nz - 1));
  };
  // The differences aren't halved or scaled by the spacing, since the caller divides by the length
  // and uses the direction alone.
  out[0] = at(x + 1, y, z) - at(x - 1, y, z);
  out[1] = at(x, y + 1, z) - at(x, y - 1, z);
  out[2] = at(x, y, z + 1) - at(x, y, z - 1);
}

// The ray's span [t0, t1] inside the box of voxel corners [lo, hi + 1];
// false when it misses.
bool ClipRay(const double o[3], const double d[3], const Box& b, double& t0, double& t1) {
  // The span starts unbounded and each axis narrows it, so what remains lies between all three
  // pairs of faces.
  t0 = -1e30;
  t1 = 1e30;
  for (int k = 0; k < 3; ++k) {
    const double lo = b.lo[k], hi = b.hi[k] + 1.0;
    // A ray parallel to these faces never crosses them, and dividing would give huge or undefined
    // values. A turn of 90 degrees leaves about 6e-17 in place of zero, so an exact test would
    // miss this case.
    if (std::fabs(d[k]) < 1e-12) {
      if (o[k] < lo || o[k] >= hi) return false;
      continue;
    }
    double a = (lo - o[k]) / d[k], c = (hi - o[k]) / d[k];
    // A ray running down the axis meets the upper face first, so the two crossings are put in
    // order.
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
  }
  return t0 <= t1;
}

// Rounds first and then limits, so values outside 0 to 255 saturate and don't wrap.
uint8_t ToByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

template <typename Body>
void ForRows(int32_t threads, int32_t height, const Body& body) {
  // A thread is worth starting for at least 8 rows: below 16 rows the caller does all the work
  // alone, and no request gets more than 16 threads.
  const int32_t n = std::clamp(std::min(threads, height / 8), 1, 16);
  if (n == 1) {
    body(0, height);
    return;
  }
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(n - 1));
  // Rounded up so that no row is left over: 50 rows for 4 threads gives 13, 13, 13 and 11. The
  // minimums below keep the last shares inside the picture.
  const int32_t per = (height + n - 1) / n;
  for (int32_t i = 1; i < n; ++i) {
    const int32_t r0 = std::min(height, i * per), r1 = std::min(height, (i + 1) * per);
    workers.emplace_back([&body, r0, r1] {
      HOperationSystem::NameCurrentThread("HVolumeRayCaster");
      body(r0, r1);
    });
  }
  // The calling thread takes the first share. The workers hold body by reference, so they must be
  // joined before this returns; body must write to its own rows only.
  body(0, std::min(height, per));
  for (auto& w : workers) w.join();
}

// A Gaussian of sigma pixels over the picture, rows then columns, the
// edges' pixels standing in beyond them; rounded once, at the end.
void GaussianBlur(uint8_t* picture, int32_t width, int32_t height, double sigma, int32_t threads) {
  if (!(sigma > 0.0) || width <= 0 || height <= 0) return;
  constexpr int32_t kMaxRadius = 64;
  // Three sigmas hold nearly all of a Gaussian's weight. The cap bounds the cost per pixel when
  // the zoom is large.
  const int32_t radius = std::clamp(static_cast<int32_t>(std::ceil(3.0 * sigma)), 1, kMaxRadius);
  std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
  double sum = 0.0;
  for (int32_t j = -radius; j <= radius; ++j)
    sum += kernel[static_cast<size_t>(j + radius)] = std::exp(-0.5 * j * j / (sigma * sigma));
  // The weights are made to add up to one, so an even area keeps its brightness even where the
  // radius was capped.
  for (double& k : kernel) k /= sum;
  const size_t w = static_cast<size_t>(width);
  // The first pass goes into a buffer of its own, since the column pass reads rows that belong to
  // other threads. Keeping doubles here avoids rounding twice.
  std::vector<double> across(w * static_cast<size_t>(height));
  ForRows(threads, height, [&](int32_t row0, int32_t row1) {
    for (int32_t y = row0; y < row1; ++y) {
      const uint8_t* row = picture + static_cast<size_t>(y) * w;
      for (int32_t x = 0; x < width; ++x) {
        double v = 0.0;
        for (int32_t j = -radius; j <= radius; ++j)
          v += kernel[static_cast<size_t>(j + radius)] * row[std::clamp(x + j, 0, width - 1)];
        across[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = v;
      }
    }
  });
  ForRows(threads, height, [&](int32_t row0, int32_t row1) {
    for (int32_t y = row0; y < row1; ++y)
      for (int32_t x = 0; x < width; ++x) {
        double v = 0.0;
        for (int32_t j = -radius; j <= radius; ++j)
          v += kernel[static_cast<size_t>(j + radius)] *
               across[static_cast<size_t>(std::clamp(y + j, 0, height - 1)) * w + static_cast<size_t>(x)];
        picture[static_cast<size_t>(y) * w + static_cast<size_t>(x)] = ToByte(v);
      }
  });
}

}  // namespace

void HVolumeRayCaster::SetGrid(HVolumeGrid grid, bool keepCuts) {
  // Cuts are stored as plain voxel indices, which point at the same places only if each side is
  // equal, not just the number of voxels.
  const bool sameShape = grid.nx == m_grid.nx && grid.ny == m_grid.ny && grid.nz == m_grid.nz &&
                         grid.voxels.size() == m_grid.voxels.size();
  m_grid = std::move(grid);
  if (!keepCuts || !sameShape) ClearCuts();
}

bool HVolumeRayCaster::RenderPort(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width,
                                  int32_t height) const {
  // Written as !(zoom > 0) so that a zoom that is no number is refused too. Nothing has been
  // written to out when this returns.
  if (!out || !HasVolume() || port < 0 || port > 3 || width <= 0 || height <= 0 || width > kMaxPortSide ||
      height > kMaxPortSide || !(scene.zoom > 0.0F) || !std::isfinite(scene.zoom))
    return false;
  // A port one pixel wide or high would halve to nothing, so it is cast in full.
  if (scene.quick && width >= 2 && height >= 2) {
    HVolumeScene half = scene;
    half.quick = false;
    // Half the pixels at half the zoom show the same part of the volume, and the smoothing, which
    // follows the zoom, shrinks along with it.
    half.zoom = scene.zoom * 0.5F;
    const int32_t hw = width / 2, hh = height / 2;
    std::vector<uint8_t> small(static_cast<size_t>(hw) * static_cast<size_t>(hh));
    Cast(half, port, small.data(), hw, hh);
    // The minimums serve odd sizes: a width of 5 has 2 cast columns, shown as 0, 0, 1, 1, 1.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        out[static_cast<size_t>(y) * width + x] =
            small[static_cast<size_t>(std::min(y / 2, hh - 1)) * hw + std::min(x / 2, hw - 1)];
    return true;
  }
  Cast(scene, port, out, width, height);
  return true;
}

double HVolumeScene::SmoothSigma(int32_t smooth, float zoom) {
  // A sigma of 0 makes the blur return at once. Otherwise smooth 5 at zoom 4 gives sqrt(0.25) * 4
  // = 2 pixels.
  if (smooth <= 0 || !(zoom > 0.0F) || !std::isfinite(zoom)) return 0.0;
  // Each step adds the same variance, a twentieth of a voxel squared: one
  // step softens a volume drawn a few pixels a voxel, the top blurs by one
  // voxel.
  return std::sqrt(0.05 * std::min(smooth, kMaxSmooth)) * static_cast<double>(zoom);
}

void HVolumeRayCaster::Cast(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width,
                            int32_t height) const {
  // ForRows returns after all its threads are done, so the blur below reads a finished picture.
  ForRows(m_threads, height, [&](int32_t r0, int32_t r1) { RenderRows(scene, port, out, width, height, r0, r1); });
  if (port == 0) GaussianBlur(out, width, height, HVolumeScene::SmoothSigma(scene.smooth, scene.zoom), m_threads);
}

int32_t HVolumeRayCaster::SectionVoxel(float share, int32_t side) {
  const float kept = std::isfinite(share) ? std::clamp(share, -0.5F, 0.5F) : 0.0F;
  // On a side of 10, a share of 0.25 moves by 2.5, rounded to 3, and gives voxel 8. A share of 0.5
  // would give 10 and is held at 9.
  const auto moved = static_cast<int32_t>(std::lround(static_cast<double>(kept) * side));
  return std::clamp(side / 2 + moved, 0, std::max(side - 1, 0));
}

void HVolumeRayCaster::RenderRows(const HVolumeScene& scene, int32_t port, uint8_t* out, int32_t width,
                                  int32_t height, int32_t row0, int32_t row1) const {
  const HVolumeGrid& g = m_grid;
  const double c[3] = {g.nx * 0.5, g.ny * 0.5, g.nz * 0.5};
  const double zoom = scene.zoom;
  if (port > 0) {
    // Sections through the origin (the grid's middle voxel where unset).
    const int32_t n[3] = {g.nx, g.ny, g.nz};
    int32_t o[3];
    for (int k = 0; k < 3; ++k)
      o[k] = scene.origin[k] < 0 ? SectionVoxel(scene.sectionOffset[k], n[k]) : std::min(scene.origin[k], n[k] - 1);
    // Which grid axes run across and down, and which is fixed.
    const int across = port == 2 ? 2 : 0;
    const int down = port == 3 ? 2 : 1;
    const int fixed = port == 1 ? 2 : (port == 2 ? 0 : 1);
    for (int32_t py = row0; py < row1; ++py) {
      uint8_t* row = out + static_cast<size_t>(py) * width;
      for (int32_t px = 0; px < width; ++px) {
        double p[3];
        p[across] = c[across] + (px + 0.5 - width * 0.5) / zoom;
        p[down] = c[down] + (py + 0.5 - height * 0.5) / zoom;
        // The middle of the voxel layer, where trilinear sampling mixes nothing in from the layers
        // on either side.
        p[fixed] = o[fixed] + 0.5;
        if (p[across] < 0 || p[across] >= n[across] || p[down] < 0 || p[down] >= n[down]) {
          row[px] = 0;
          continue;
        }
        row[px] = scene.trilinear ? ToByte(Trilinear(g, p))
                                  : g.At(static_cast<int32_t>(p[0]), static_cast<int32_t>(p[1]), static_cast<int32_t>(p[2]));
      }
    }
    return;
  }
  const Mat3 r = Rotation(scene.rotationDeg);
  const double view[3] = {0, 0, 1};
  double d[3];
  r.Apply(view, d);
  const Box box = VoiOf(scene, g);
  // The middle and half width are those of the clipped box, so the bend follows the VOI when its
  // sides move. The two cambers add up in voxels.
  const Gate gate{g, m_mask, box, scene.camber + scene.camberShare * static_cast<float>(g.ny), (box.lo[0] + box.hi[0] + 1) * 0.5, (box.hi[0] + 1 - box.lo[0]) * 0.5};
  // Samples lie at t = base + k, on voxel centres when the view is
  // straight down the z axis.
  const double base = 0.5 - g.nz * 0.5;
  const double opacity = std::clamp(scene.levelB / 100.0, 0.0, 1.0);
  const double shading = std::clamp(scene.levelC / 100.0, 0.0, 1.0);
  for (int32_t py = row0; py < row1; ++py) {
    uint8_t* row = out + static_cast<size_t>(py) * width;
    for (int32_t px = 0; px < width; ++px) {
      const double uv[3] = {(px + 0.5 - width * 0.5) / zoom, (py + 0.5 - height * 0.5) / zoom, 0.0};
      double o[3];
      // The pixel's point on the view plane through the grid's centre; the ray runs both ways from
      // it, so t is negative on the viewer's side.
      r.Apply(uv, o);
      for (int k = 0; k < 3; ++k) o[k] += c[k];
      double t0, t1;
      if (!ClipRay(o, d, box, t0, t1)) {
        row[px] = 0;
        continue;
      }
      int64_t count = 0, sum = 0;
      int32_t lo = 255, hi = 0;
      double colour = 0, alpha = 0;
      // Starts at the first step of the common raster not before t0. With nz = 4 and no rotation,
      // base is -1.5 and t0 is -2, so t runs -1.5, -0.5, 0.5, 1.5 and meets z at 0.5 to 3.5.
      for (double t = base + std::ceil(t0 - base); t <= t1; t += 1.0) {
        const double p[3] = {o[0] + t * d[0], o[1] + t * d[1], o[2] + t * d[2]};
        const auto ix = static_cast<int32_t>(std::floor(p[0])), iy = static_cast<int32_t>(std::floor(p[1])),
                   iz = static_cast<int32_t>(std::floor(p[2]));
        // Rounding can put a sample at the box's face just outside the grid, so the indices are
        // checked before the mask is read. A closed voxel is skipped and the ray goes on behind
        // it.
        if (ix < 0 || iy < 0 || iz < 0 || ix >= g.nx || iy >= g.ny || iz >= g.nz || !gate.Open(ix, iy, iz)) continue;
        const int32_t sample = scene.trilinear ? ToByte(Trilinear(g, p)) : g.At(ix, iy, iz);
        const int32_t v = scene.inverted ? 255 - sample : sample;
        if (scene.way == HVolumeScene::kSurface) {
          if (v < scene.levelA) continue;
          double n[3];
          Gradient(g, ix, iy, iz, n);
          const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
          // The absolute value lights a surface alike whether brightness rises or falls along the
          // ray, so inversion needs no other gradient. An even neighbourhood has no direction and
          // counts as fully lit.
          const double lambert = len > 0 ? std::fabs(n[0] * d[0] + n[1] * d[1] + n[2] * d[2]) / len : 1.0;
          const double shade = (1.0 - shading) + shading * lambert;
          // Front to back: each sample gets only the light that those before it let through, so
          // colour must be added before alpha grows.
          colour += (1.0 - alpha) * opacity * v * shade;
          alpha += (1.0 - alpha) * opacity;
          // What lies behind could hardly show any more. At 60 percent opacity alpha goes 0.6,
          // 0.84, 0.936 and so on, and the ray ends at its sixth sample.
          if (alpha >= 0.99) break;
        } else {
          ++count;
          sum += v;
          lo = std::min(lo, v);
          hi = std::max(hi, v);
        }
      }
      switch (scene.way) {
        // Without a sample, lo would still be 255 and show white, so a count of zero gives black.
        case HVolumeScene::kMinimum: row[px] = count ? static_cast<uint8_t>(lo) : 0; break;
        case HVolumeScene::kMaximum: row[px] = count ? static_cast<uint8_t>(hi) : 0; break;
        // Adding half the count rounds to the nearest: samples 10 and 11 give (21 + 1) / 2 = 11.
        case HVolumeScene::kMean: row[px] = count ? static_cast<uint8_t>((sum + count / 2) / count) : 0; break;
        default: row[px] = ToByte(colour); break;
      }
    }
  }
}

bool HVolumeRayCaster::SelectCut(const HVolumeScene& scene, const HVolumeCut& cut, std::vector<uint32_t>& out) const {
  if (!HasVolume() || cut.width <= 0 || cut.height <= 0 || cut.width > kMaxPortSide || cut.height > kMaxPortSide)
    return false;
  if (!(scene.zoom > 0.0F) || !std::isfinite(scene.zoom)) return false;
  const bool byRuns = !cut.runs.empty();
  const size_t points = cut.xy.size() / 2;
  if (byRuns) {
    if (cut.runs.size() % 3 != 0) return false;
  } else if (cut.xy.size() % 2 != 0 || (cut.rectangle ? points != 2 : points < 3)) {
    return false;
  }
  // The runs as the port's pixels; runs outside it are cut to it.
  std::vector<uint8_t> pixels;
  // The runs are painted into a bitmap once, so that each voxel needs one lookup and no search
  // through them.
  if (byRuns) {
    pixels.assign(static_cast<size_t>(cut.width) * static_cast<size_t>(cut.height), 0);
    for (size_t k = 0; k < cut.runs.size(); k += 3) {
      const int32_t row = cut.runs[k];
      const int32_t first = std::max(cut.runs[k + 1], 0), last = std::min(cut.runs[k + 2], cut.width - 1);
      if (row < 0 || row >= cut.height) continue;
      for (int32_t x = first; x <= last; ++x) pixels[static_cast<size_t>(row) * static_cast<size_t>(cut.width) + x] = 1;
    }
  }
  const HVolumeGrid& g = m_grid;
  const Mat3 r = Rotation(scene.rotationDeg);
  const double c[3] = {g.nx * 0.5, g.ny * 0.5, g.nz * 0.5};
  // The grid's half extent along the view; rays run from -half (the
  // viewer's side) on.
  const double view[3] = {0, 0, 1};
  double d[3];
  r.Apply(view, d);
  const double half = 0.5 * (std::fabs(d[0]) * g.nx + std::fabs(d[1]) * g.ny + std::fabs(d[2]) * g.nz);
  // Depth 0 puts the limit at the near side and 1 at the far side: with a half extent of 50, a
  // depth of 0.25 reaches to -25.
  const double reach = -half + 2.0 * half * std::clamp(static_cast<double>(cut.depth), 0.0, 1.0);
  auto inside = [&](double X, double Y) {
    if (byRuns) {
      if (!(X >= 0.0 && Y >= 0.0 && X < cut.width && Y < cut.height)) return false;
      return pixels[static_cast<size_t>(Y) * static_cast<size_t>(cut.width) + static_cast<size_t>(X)] != 0;
    }
    if (cut.rectangle) {
      const double l = std::min(cut.xy[0], cut.xy[2]), rr = std::max(cut.xy[0], cut.xy[2]);
      const double t = std::min(cut.xy[1], cut.xy[3]), b = std::max(cut.xy[1], cut.xy[3]);
      return X >= l && X < rr && Y >= t && Y < b;
    }
    bool in = false;
    for (size_t i = 0, j = points - 1; i < points; j = i++) {
      const double xi = cut.xy[2 * i], yi = cut.xy[2 * i + 1], xj = cut.xy[2 * j], yj = cut.xy[2 * j + 1];
      // Counts the edges crossed to one side of the point; an odd number means inside, so areas a
      // polygon covers twice are out. Level edges fail the first test, which keeps the division
      // from zero.
      if ((yi > Y) != (yj > Y) && X < (xj - xi) * (Y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
  out.clear();
  for (int32_t z = 0; z < g.nz; ++z)
    for (int32_t y = 0; y < g.ny; ++y)
      for (int32_t x = 0; x < g.nx; ++x) {
        const size_t i = g.Index(x, y, z);
        // Leaving out what is already hidden keeps the steps apart, so undoing one never brings
        // back a voxel that another removed.
        if (!m_mask.empty() && m_mask[i]) continue;
        const double p[3] = {x + 0.5 - c[0], y + 0.5 - c[1], z + 0.5 - c[2]};
        double q[3];
        r.ApplyTransposed(p, q);
        const double X = q[0] * scene.zoom + cut.width * 0.5, Y = q[1] * scene.zoom + cut.height * 0.5;
        // keepInside turns the choice round, but the depth limit holds either way.
        if (inside(X, Y) != cut.keepInside && q[2] <= reach) out.push_back(static_cast<uint32_t>(i));
      }
  return true;
}

// The inverse of the mapping from pixels to rays, and the same one SelectCut uses: at zoom 2 in a
// port 100 wide, a view x of 10 lands at 70.
void HVolumeRayCaster::ProjectToPort(const HVolumeScene& scene, const double (&p)[3], int32_t width, int32_t height,
                                     double& x, double& y) {
  double q[3];
  Rotation(scene.rotationDeg).ApplyTransposed(p, q);
  x = q[0] * scene.zoom + width * 0.5;
  y = q[1] * scene.zoom + height * 0.5;
}

void HVolumeRayCaster::LiftPreview() {
  for (uint32_t i : m_preview) m_mask[i] = 0;
  m_preview.clear();
}

void HVolumeRayCaster::LayPreview() {
  // Selected again from the stored scene and cut, as an undo or redo changes which voxels are
  // still there to hide.
  if (!m_previewShown || !SelectCut(m_previewScene, m_previewCut, m_preview)) return;
  if (m_mask.empty()) m_mask.assign(m_grid.voxels.size(), 0);
  for (uint32_t i : m_preview) m_mask[i] = 2;
}

bool HVolumeRayCaster::PreviewCut(const HVolumeScene& scene, const HVolumeCut& cut) {
  std::vector<uint32_t> probe;
  LiftPreview();
  m_previewShown = false;
  // Tried on a separate list first, so a bad cut leaves no preview; the previous one is gone by
  // then.
  if (!SelectCut(scene, cut, probe)) return false;
  m_previewShown = true;
  m_previewScene = scene;
  m_previewCut = cut;
  LayPreview();
  return true;
}

void HVolumeRayCaster::DiscardCutPreview() {
  LiftPreview();
  m_previewShown = false;
}

bool HVolumeRayCaster::ApplyCut(const HVolumeScene& scene, const HVolumeCut& cut) {
  std::vector<uint32_t> removed;
  // The preview must go before the selection, or its voxels would count as removed and be missing
  // from the step.
  DiscardCutPreview();
  if (!SelectCut(scene, cut, removed)) return false;
  if (m_mask.empty()) m_mask.assign(m_grid.voxels.size(), 0);
  for (uint32_t i : removed) m_mask[i] = 1;
  // A new cut drops what was undone; the oldest step is merged into the
  // mask for good once the history is full.
  m_history.resize(static_cast<size_t>(m_position));
  // With 16 steps held, the first is forgotten and the position falls to 15, then returns to 16
  // below. The forgotten step's voxels stay marked in the mask and can't be undone.
  if (static_cast<int32_t>(m_history.size()) >= kMaxCutHistory) {
    m_history.erase(m_history.begin());
    --m_position;
  }
  m_history.push_back(std::move(removed));
  ++m_position;
  return true;
}

bool HVolumeRayCaster::UndoCut() {
  if (m_position <= 0) return false;
  // Lifted first, since the preview sets its voxels back to 0 when it goes: a voxel it shares with
  // a redone step would otherwise come back into view later.
  LiftPreview();
  for (uint32_t i : m_history[static_cast<size_t>(--m_position)]) m_mask[i] = 0;
  LayPreview();
  return true;
}

bool HVolumeRayCaster::RedoCut() {
  if (m_position >= static_cast<int32_t>(m_history.size())) return false;
  LiftPreview();
  for (uint32_t i : m_history[static_cast<size_t>(m_position++)]) m_mask[i] = 1;
  LayPreview();
  return true;
}

void HVolumeRayCaster::UndoAllCuts() {
  // Ends at position 0, with the steps still in the history for redo.
  while (UndoCut()) {
  }
}

void HVolumeRayCaster::ClearCuts() {
  // The mask goes as a whole, merged steps and preview included, so the preview needs no lifting.
  m_mask.clear();
  m_history.clear();
  m_position = 0;
  m_preview.clear();
  m_previewShown = false;
}
