#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "src/kernel/HEnvironmentConfig.h"

namespace AuxImaging {

namespace {
// Bands of rows summed into column profiles: enough that a layer lying
// across one band still leaves others to tell the shift by.
constexpr int32_t kRegistrationBands = 8;
constexpr int32_t kMaxSide = 4096;

// Each band's column sums, and the columns the scan fills down the band:
// those with an echo on nine rows in ten or more. A fan's region holds black
// outside the scan, and that black stays where it is while the tissue
// slides.
void ColumnProfiles(const uint8_t* region, int32_t w, int32_t h, int32_t bands, std::vector<int32_t>& out,
                    std::vector<int32_t>& lit) {
  out.assign(static_cast<size_t>(bands) * static_cast<size_t>(w), 0);
  lit.assign(out.size(), 0);
  for (int32_t y = 0; y < h; ++y) {
    const size_t band = static_cast<size_t>(y * bands / h) * static_cast<size_t>(w);
    const uint8_t* in = region + static_cast<size_t>(y) * static_cast<size_t>(w);
    for (int32_t x = 0; x < w; ++x) {
      out[band + static_cast<size_t>(x)] += in[x];
      lit[band + static_cast<size_t>(x)] += in[x] != 0 ? 1 : 0;
    }
  }
}

// The columns of band b that lie in the scan in both regions: from the
// first to the last filled in each; the whole band where either fills none
// (a picture of black compares as it is).
std::pair<int32_t, int32_t> ScannedColumns(const std::vector<int32_t>& a, const std::vector<int32_t>& b, int32_t band,
                                           int32_t w, int32_t h, int32_t bands) {
  const int32_t rows = (band + 1) * h / bands - band * h / bands;
  int32_t low = 0, high = w - 1;
  for (const std::vector<int32_t>* lit : {&a, &b}) {
    const int32_t* c = lit->data() + static_cast<size_t>(band) * static_cast<size_t>(w);
    int32_t first = 0, last = w - 1;
    while (first < w && c[first] * 10 < rows * 9) ++first;
    while (last >= first && c[last] * 10 < rows * 9) --last;
    if (first > last) return {0, w - 1};
    low = std::max(low, first);
    high = std::min(high, last);
  }
  return low <= high ? std::pair{low, high} : std::pair{0, w - 1};
}

// Takes from each column of a profile the mean of the columns about it
// (within low..high): what stays is what the tissue shows, and a brightness
// that is the frame's own (a fan's sides lie deeper down their lines than
// its middle, and so darker, at every place of the sweep) no longer fits
// the frames best where they have not moved.
constexpr int32_t kLevelReach = 16;
void LevelOut(int32_t* profile, int32_t low, int32_t high) {
  if (high <= low) return;
  std::vector<int64_t> sums(static_cast<size_t>(high - low + 2), 0);
  for (int32_t x = low; x <= high; ++x)
    sums[static_cast<size_t>(x - low + 1)] = sums[static_cast<size_t>(x - low)] + profile[x];
  for (int32_t x = low; x <= high; ++x) {
    const int32_t from = std::max(low, x - kLevelReach), to = std::min(high, x + kLevelReach);
    const int64_t total = sums[static_cast<size_t>(to - low + 1)] - sums[static_cast<size_t>(from - low)];
    profile[x] -= static_cast<int32_t>(total / (to - from + 1));
  }
}

// One stitching run of the built-in library. Columns are the panorama's;
// a sweep towards -x widens it on the left, which moves every column the
// sweep had by as much (origin counts the columns so added).
struct Stitcher {
  int32_t roiW = 0, roiH = 0;
  int32_t width = 0, height = 0;
  int32_t lastAt = 0, lastShift = 0;
  // Where the last frame really lies, between columns: each frame is found
  // against the last, so whole columns alone would add up their rounding.
  double lastPlace = 0.0;
  int32_t origin = 0;
  int32_t state = 1;
  bool started = false;
  std::vector<uint8_t> panorama;
  std::vector<uint8_t> previous;  // the last frame stitched
  // The rulers' paths, as last asked for.
  std::vector<int16_t> rulerX[3], rulerY[3];
  std::vector<int32_t> rulerDistance[3];

  // Widens the panorama to hold columns from..from + roiW - 1 (from may be
  // negative); false when it would pass its most columns.
  bool Hold(int32_t& from) {
    const int32_t left = std::min(from, 0), right = std::max(from + roiW, width);
    if (right - left > HWidesweepLibrary::kMaxPanoramaWidth) return false;
    if (left == 0 && right == width) return true;
    std::vector<uint8_t> wider(static_cast<size_t>(right - left) * static_cast<size_t>(roiH), 0);
    for (int32_t r = 0; r < height; ++r)
      std::memcpy(wider.data() + static_cast<size_t>(r) * (right - left) - left,
                  panorama.data() + static_cast<size_t>(r) * width, static_cast<size_t>(width));
    panorama.swap(wider);
    width = right - left;
    height = roiH;
    origin -= left;
    lastAt -= left;
    lastPlace -= left;
    from -= left;
    return true;
  }

  // Each row of the frame from its first echo to its last: the black
  // beside a fan's scan is no tissue, and leaves what the sweep put there.
  void Paste(const uint8_t* block, int32_t at) {
    for (int32_t r = 0; r < roiH; ++r) {
      const uint8_t* row = block + static_cast<size_t>(r) * roiW;
      int32_t first = 0, last = roiW - 1;
      while (first < roiW && row[first] == 0) ++first;
      while (last > first && row[last] == 0) --last;
      if (first <= last)
        std::memcpy(panorama.data() + static_cast<size_t>(r) * width + at + first, row + first,
                    static_cast<size_t>(last - first + 1));
    }
    lastAt = at;
  }

  // 1 when the frame was put on.
  int32_t Take(const uint8_t* frame) {
    int32_t at = 0, shift = 0;
    double place = 0.0;
    if (started) {
      // At most half a region a frame either way, so that what is compared
      // always overlaps by half.
      bool sure = false;
      double fraction = 0.0;
      shift = RegisterSweepShift(previous.data(), frame, roiW, roiH, roiW / 2, lastShift, &sure, &fraction);
      if (!sure) {
        // A frame that fits nowhere is left out; the next is found against
        // the last one that did, once the hand slows down.
        state = 2;
        return 0;
      }
      state = shift == 0 ? 0 : 1;
      place = lastPlace + shift + fraction;
      at = static_cast<int32_t>(std::lround(place));
    }
    // Full: the rest of the sweep has nowhere to go.
    const int32_t before = at;
    if (!Hold(at)) return 0;
    place += at - before;
    Paste(frame, at);
    lastPlace = place;
    previous.assign(frame, frame + static_cast<size_t>(roiW) * static_cast<size_t>(roiH));
    lastShift = shift;
    started = true;
    return 1;
  }
};

Stitcher* Of(intptr_t handle) { return reinterpret_cast<Stitcher*>(handle); }

intptr_t dllGetInstance() { return reinterpret_cast<intptr_t>(new (std::nothrow) Stitcher()); }

void dllDestroyInstance(intptr_t handle) { delete Of(handle); }

int32_t dllInitial(intptr_t handle, int32_t roiW, int32_t roiH, const uint8_t*, int32_t, int32_t, float, int32_t,
                   int32_t, float) {
  Stitcher* s = Of(handle);
  if (!s || roiW <= 1 || roiH <= 0 || roiW > kMaxSide || roiH > kMaxSide) return 0;
  *s = Stitcher();
  s->roiW = roiW;
  s->roiH = roiH;
  return 1;
}

int32_t dllWidesweep(intptr_t handle, int32_t* next, const uint8_t* frame, int32_t frames) {
  Stitcher* s = Of(handle);
  if (!s || !next || !frame || s->roiW <= 0 || *next >= frames) return 0;
  ++*next;
  return s->Take(frame);
}

const uint8_t* dllGetWidesweepData(intptr_t handle, int32_t* w, int32_t* h, int32_t* column, int32_t* row) {
  Stitcher* s = Of(handle);
  if (!s || !w || !h || s->panorama.empty()) return nullptr;
  *w = s->width;
  *h = s->height;
  if (column) *column = s->lastAt;
  if (row) *row = s->origin;
  return s->panorama.data();
}

// The built-in stitching finds shifts along the skin only, so the sweep's
// path is straight: ruler i runs along a row of the panorama (just under
// the skin, the middle, just above the bottom), a point every kRulerStep
// columns and one on the last, its distances the columns walked.
constexpr int32_t kRulerStep = 8;
constexpr int32_t kRulerInset = 4;
int32_t dllGetScale(intptr_t handle, const int16_t** x, const int16_t** y, const int32_t** distance, int32_t* count,
                    int32_t index) {
  Stitcher* s = Of(handle);
  if (count) *count = 0;
  if (!s) return 0;
  if (index < 0 || index > 2 || !x || !y || !distance || !count || s->width <= 1 || s->height <= 2 * kRulerInset)
    return 1;
  const int32_t rows[3] = {kRulerInset, s->height / 2, s->height - 1 - kRulerInset};
  std::vector<int16_t>& xs = s->rulerX[index];
  std::vector<int16_t>& ys = s->rulerY[index];
  std::vector<int32_t>& ds = s->rulerDistance[index];
  xs.clear();
  ys.clear();
  ds.clear();
  for (int32_t c = 0;; c = std::min(c + kRulerStep, s->width - 1)) {
    xs.push_back(static_cast<int16_t>(c));
    ys.push_back(static_cast<int16_t>(rows[index]));
    ds.push_back(c);
    if (c == s->width - 1) break;
  }
  *x = xs.data();
  *y = ys.data();
  *distance = ds.data();
  *count = static_cast<int32_t>(xs.size());
  return 1;
}

int32_t dllGetRealWidesweepInfo(intptr_t handle, int32_t* left, int32_t* top, int32_t* right, int32_t* bottom,
                                int32_t* flag) {
  Stitcher* s = Of(handle);
  if (!s || !left || !top || !right || !bottom || !flag || !s->started) return 0;
  *left = s->lastAt;
  *top = 0;
  *right = s->lastAt + s->roiW - 1;
  *bottom = s->roiH - 1;
  *flag = s->state;
  return 1;
}

void* const kBuiltInEntries[HWidesweepLibrary::kEntries] = {
    reinterpret_cast<void*>(&dllGetInstance),      reinterpret_cast<void*>(&dllDestroyInstance),
    reinterpret_cast<void*>(&dllInitial),          reinterpret_cast<void*>(&dllWidesweep),
    reinterpret_cast<void*>(&dllGetWidesweepData), reinterpret_cast<void*>(&dllGetScale),
    reinterpret_cast<void*>(&dllGetRealWidesweepInfo)};
}  // namespace

int32_t RegisterSweepShift(const uint8_t* prev, const uint8_t* next, int32_t w, int32_t h, int32_t maxShift,
                           int32_t hint, bool* sure, double* fraction) {
  if (sure) *sure = false;
  if (fraction) *fraction = 0.0;
  if (!prev || !next || w <= 1 || h <= 0) return 0;
  maxShift = std::clamp(maxShift, 0, w - 1);
  const int32_t bands = std::min(kRegistrationBands, h);
  std::vector<int32_t> before, after, litBefore, litAfter;
  ColumnProfiles(prev, w, h, bands, before, litBefore);
  ColumnProfiles(next, w, h, bands, after, litAfter);
  std::vector<std::pair<int32_t, int32_t>> scanned(static_cast<size_t>(bands));
  for (int32_t b = 0; b < bands; ++b) {
    scanned[static_cast<size_t>(b)] = ScannedColumns(litBefore, litAfter, b, w, h, bands);
    const auto [low, high] = scanned[static_cast<size_t>(b)];
    const size_t row = static_cast<size_t>(b) * static_cast<size_t>(w);
    LevelOut(before.data() + row, low, high);
    LevelOut(after.data() + row, low, high);
  }
  // Shifts without overlap keep a mean of -1: no fit to interpolate from.
  std::vector<double> means, meanAt(static_cast<size_t>(2 * maxShift + 1), -1.0);
  int32_t best = 0;
  int64_t bestSum = -1, bestOverlap = 1;
  for (int32_t s = -maxShift; s <= maxShift; ++s) {
    // next's column x shows prev's column x + s; both within the scan.
    int64_t sum = 0, overlap = 0;
    for (int32_t b = 0; b < bands; ++b) {
      const auto [low, high] = scanned[static_cast<size_t>(b)];
      const int32_t from = std::max(low, low - s), to = std::min(high, high - s);
      const size_t row = static_cast<size_t>(b) * static_cast<size_t>(w);
      for (int32_t x = from; x <= to; ++x)
        sum += std::abs(before[row + static_cast<size_t>(x + s)] - after[row + static_cast<size_t>(x)]);
      overlap += std::max(0, to - from + 1);
    }
    // A shift that leaves nothing of the scan to compare is no fit.
    if (overlap == 0) continue;
    means.push_back(static_cast<double>(sum) / static_cast<double>(overlap));
    meanAt[static_cast<size_t>(s + maxShift)] = means.back();
    // Means compared without rounding: sum / overlap against the best's.
    const int64_t lhs = sum * bestOverlap, rhs = bestSum * overlap;
    if (bestSum < 0 || lhs < rhs || (lhs == rhs && std::abs(s - hint) < std::abs(best - hint))) {
      best = s;
      bestSum = sum;
      bestOverlap = overlap;
    }
  }
  // The differences rise about linearly on either side of a shift between
  // two columns: the two lines through the neighbours meet there.
  if (fraction && bestSum > 0 && best > -maxShift && best < maxShift) {
    const double m0 = meanAt[static_cast<size_t>(best + maxShift)];
    const double left = meanAt[static_cast<size_t>(best + maxShift - 1)];
    const double right = meanAt[static_cast<size_t>(best + maxShift + 1)];
    const double rise = std::max(left, right) - m0;
    if (left >= 0 && right >= 0 && rise > 0) *fraction = std::clamp((left - right) / (2.0 * rise), -0.5, 0.5);
  }
  if (sure && maxShift >= 1 && bestSum >= 0) {
    const double bestMean = static_cast<double>(bestSum) / static_cast<double>(bestOverlap);
    auto middle = means.begin() + static_cast<std::ptrdiff_t>(means.size() / 2);
    std::nth_element(means.begin(), middle, means.end());
    *sure = bestMean < 0.5 * *middle;
  }
  return best;
}

HWidesweepLibrary& HWidesweepLibrary::Instance() {
  static HWidesweepLibrary* library = new HWidesweepLibrary("");  // outlives the wide-view thread
  return *library;
}

HWidesweepLibrary::HWidesweepLibrary(const std::string& name) { Bind(name); }

HWidesweepLibrary::~HWidesweepLibrary() { DestroyInstance(); }

bool HWidesweepLibrary::Load() {
  const char* name = HEnvironmentConfig::Instance().GetValue(kKey);
  const std::string wanted = name ? name : "";
  if (wanted != m_name) Bind(wanted);
  return Bound();
}

void HWidesweepLibrary::Bind(const std::string& name) {
  DestroyInstance();
  m_name = name;
  // The name selects a stitching built into the program; nothing else is
  // taken, and no code is ever loaded from a file the setting names.
  const bool builtIn = name == kBuiltInWidesweepName;
  for (int32_t i = 0; i < kEntries; ++i) m_entries[i] = builtIn ? kBuiltInEntries[i] : nullptr;
  EnsureInstance();
}

bool HWidesweepLibrary::EnsureInstance() {
  if (m_instance == 0 && m_entries[kGetInstance]) m_instance = Get<HSweepGetInstance>(kGetInstance)();
  return m_instance != 0;
}

void HWidesweepLibrary::DestroyInstance() {
  if (m_instance != 0 && m_entries[kDestroyInstance]) Get<HSweepDestroyInstance>(kDestroyInstance)(m_instance);
  m_instance = 0;
}

}  // namespace AuxImaging
