/*
 * Smooths angle codes by turning each pixel into a cosine and a sine byte, averaging the two
 * separately and reading the angle back from a table. SmoothRegion drives the rest: it packs the
 * region at the start of the frame, runs the vertical mean into m_result and the kernel back into
 * the frame, then spreads the lines out again. Both passes fill the same m_cos and m_sin, so one
 * instance serves one call at a time.
 */
#include "zivudid/application/UltraSys/Image/Algm/HCPhaseSmoothAlgm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t HalfUp(double v) { return static_cast<int32_t>(std::floor(v + 0.5)); }

// The 5 x 5 weights of each level, line by line from two above.
constexpr uint8_t kKernels[HCPhaseSmoothAlgm::kLevels][25] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 0, 40, 96, 40, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 45, 0, 0, 0, 45, 76, 45, 0, 0, 0, 45, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 26, 28, 26, 0, 0, 28, 40, 28, 0, 0, 26, 28, 26, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 26, 26, 26, 0, 0, 26, 48, 26, 0, 0, 26, 26, 26, 0, 0, 0, 0, 0, 0},
    {0, 0, 16, 0, 0, 0, 20, 20, 20, 0, 16, 20, 32, 20, 16, 0, 20, 20, 20, 0, 0, 0, 16, 0, 0},
    {0, 0, 18, 0, 0, 0, 20, 20, 20, 0, 18, 20, 24, 20, 18, 0, 20, 20, 20, 0, 0, 0, 18, 0, 0},
    {0, 10, 10, 10, 0, 0, 20, 20, 20, 0, 8, 20, 20, 20, 8, 0, 20, 20, 20, 0, 0, 10, 10, 10, 0},
    {0, 12, 12, 12, 0, 6, 16, 16, 16, 6, 8, 16, 16, 16, 8, 6, 16, 16, 16, 6, 0, 12, 12, 12, 0},
    {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 16, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10},
};

}  // namespace

HPhaseTables::HPhaseTables() : angle(256 * 256) {
  constexpr double kStep = 0.0245436921875;  // 2 pi / 256
  for (int32_t i = 0; i < 256; ++i) {
    cos[static_cast<size_t>(i)] = static_cast<uint8_t>(HalfUp(std::cos(i * kStep) * 127 + 128));
    sin[static_cast<size_t>(i)] = static_cast<uint8_t>(HalfUp(std::sin(i * kStep) * 127 + 128));
  }
  for (int32_t i = 0; i < 256; ++i)
    for (int32_t j = 0; j < 256; ++j) {
      const int32_t x = i - 128;
      const int32_t y = j - 128;
      double a;
      if (x == 0) {
        // No quotient exists here. When the vectors cancel out, at (128, 128), there is no
        // direction and the code becomes 0, the empty value.
        a = y > 0 ? 1.5707963 : (y < 0 ? 4.7123889 : 0.0);
      } else {
        // atan covers only the right half plane, so the left half is shifted by half a turn and
        // the lower right quarter by a whole one. Code 128 is stored as (1, 128): x is -127, y is
        // 0, and 127.5 rounds up to 128 again.
        a = std::atan(static_cast<double>(y) / x);
        if (x < 0) a += 3.1415926;
        else if (y < 0) a += 6.2831852;
      }
      angle[static_cast<size_t>(i * 256 + j)] = static_cast<uint8_t>(HalfUp(a * 0.5 / 3.1415926 * 255));
    }
}

HCPhaseSmoothAlgm::HCPhaseSmoothAlgm()
    : m_eligible(kWorkBytes), m_marks(kWorkBytes), m_cos(kWorkBytes), m_sin(kWorkBytes), m_result(kWorkBytes) {
  // Five bytes add up to at most 1275, so 1276 entries cover every sum and a lookup replaces the
  // division.
  for (size_t i = 0; i < m_fifth.size(); ++i) m_fifth[i] = static_cast<uint8_t>(i / 5);
}

void HCPhaseSmoothAlgm::Layers(const uint8_t* source, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    m_cos[i] = m_tables.cos[source[i]];
    m_sin[i] = m_tables.sin[source[i]];
  }
}

// Counts the non-empty pixels in a window three columns wide and five lines high, the centre
// twice, and asks for 8 of the possible 16. An empty centre thus needs 8 filled neighbours and a
// filled one 6. Two lines at top and bottom and one column at each side stay ineligible.
void HCPhaseSmoothAlgm::MarkDense(uint8_t* marks, uint8_t* eligible, const uint8_t* source, int32_t width,
                                  int32_t lines) const {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(lines);
  for (size_t i = 0; i < bytes; ++i) marks[i] = source[i] != 0;
  std::memset(eligible, 0, bytes);
  if (lines < 5 || width < 3) return;
  // Running sums of five marks down each column, moved one line at a time.
  std::vector<int32_t> column(static_cast<size_t>(width), 0);
  for (int32_t r = 0; r < 5; ++r)
    for (int32_t c = 0; c < width; ++c) column[static_cast<size_t>(c)] += marks[r * width + c];
  for (int32_t r = 2; r + 2 < lines; ++r) {
    if (r > 2)
      for (int32_t c = 0; c < width; ++c)
        column[static_cast<size_t>(c)] += marks[(r + 2) * width + c] - marks[(r - 3) * width + c];
    for (int32_t c = 1; c + 1 < width; ++c) {
      const int32_t count = column[static_cast<size_t>(c - 1)] + column[static_cast<size_t>(c)] +
                            column[static_cast<size_t>(c + 1)] + marks[r * width + c];
      eligible[r * width + c] = count >= 8;
    }
  }
}

void HCPhaseSmoothAlgm::PhaseMean5(uint8_t* result, const uint8_t* source, int32_t width, int32_t lines,
                                   int32_t iterations) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(lines);
  if (width <= 0 || lines <= 0 || bytes > static_cast<size_t>(kWorkBytes)) return;
  std::memmove(result, source, bytes);
  // Judged once, on the input, so that pixels filled in one iteration can't make their neighbours
  // eligible in the next.
  MarkDense(m_marks.data(), m_eligible.data(), result, width, lines);
  for (int32_t k = 0; k < iterations; ++k) {
    // The sums read only this copy, so result can be overwritten in place and each iteration works
    // on the previous one's values. An empty pixel enters as (255, 128), which is angle 0.
    Layers(result, bytes);
    for (int32_t r = 2; r + 2 < lines; ++r)
      for (int32_t c = 0; c < width; ++c) {
        const int32_t i = r * width + c;
        if (!m_eligible[static_cast<size_t>(i)]) continue;
        int32_t sc = 0, ss = 0;
        for (int32_t d = -2; d <= 2; ++d) {
          sc += m_cos[static_cast<size_t>(i + d * width)];
          ss += m_sin[static_cast<size_t>(i + d * width)];
        }
        result[i] = m_tables.angle[static_cast<size_t>(m_fifth[static_cast<size_t>(sc)]) * 256 +
                                   m_fifth[static_cast<size_t>(ss)]];
      }
  }
}

void HCPhaseSmoothAlgm::KernelSmooth(uint8_t* destination, const uint8_t* source, int32_t width, int32_t lines,
                                     int32_t level) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(lines);
  if (width <= 0 || lines <= 0 || bytes > static_cast<size_t>(kWorkBytes)) return;
  std::memmove(destination, source, bytes);
  if (level <= 0 || level >= kLevels) return;
  Layers(source, bytes);
  const uint8_t* w = kKernels[level];
  for (int32_t r = 2; r + 2 < lines; ++r)
    for (int32_t c = 2; c + 2 < width; ++c) {
      uint32_t sc = 0, ss = 0;
      for (int32_t dr = -2; dr <= 2; ++dr)
        for (int32_t dc = -2; dc <= 2; ++dc) {
          const uint32_t weight = w[(dr + 2) * 5 + dc + 2];
          const size_t at = static_cast<size_t>((r + dr) * width + c + dc);
          sc += weight * m_cos[at];
          ss += weight * m_sin[at];
        }
      // The weights of levels 1 to 9 add up to 256, so the shift divides by their sum and neither
      // index exceeds 255.
      destination[r * width + c] = m_tables.angle[static_cast<size_t>(sc >> 8) * 256 + (ss >> 8)];
    }
}

void HCPhaseSmoothAlgm::SmoothRegion(uint8_t* frame, int32_t L, int32_t n, int32_t x0, int32_t x1, float y0, float y1,
                                     bool relativeColumns, int32_t iterations, int32_t level) {
  if (!frame || L <= 0 || n <= 0 || static_cast<int64_t>(L) * n > kWorkBytes) return;
  // The frame then holds the box from column 0 on: 100..199 becomes 0..99.
  if (relativeColumns) {
    x1 -= x0;
    x0 = 0;
  }
  // A box outside the frame is not ours to touch.
  if (x0 < 0 || x1 < x0 || x0 >= L || !(y0 >= 0) || !(y1 >= y0) || y1 > static_cast<float>(n - 1)) return;
  const auto line = [frame, L](int32_t i) { return frame + static_cast<size_t>(i) * static_cast<size_t>(L); };
  const int32_t X0 = std::max(x0 - 2, 0);
  const int32_t Y0 = std::max(static_cast<int32_t>(y0 - 2), 0);
  const int32_t Y1 = std::min(static_cast<int32_t>(y1 + 2), n - 1);
  const int32_t top = std::min(static_cast<int32_t>(y0 + 1), n - 1);
  const int32_t bottom = std::max(static_cast<int32_t>(y1 - 1), 0);
  const int32_t bottomFirst = static_cast<int32_t>(y1);
  const auto topMargin = [&](int32_t i) { return i >= Y0 && static_cast<float>(i) < y0 + 1; };
  for (int32_t i = Y0; i <= Y1 && topMargin(i); ++i)
    if (i != top) std::memcpy(line(i), line(top), static_cast<size_t>(L));
  for (int32_t i = bottomFirst; i < Y1; ++i)
    if (i != bottom) std::memcpy(line(i), line(bottom), static_cast<size_t>(L));
  const int32_t w = std::min(L - 1, x1 + 2) - X0 + 1;
  const int32_t h = Y1 - Y0 + 1;
  if (w <= 0 || h <= 0) return;
  // Packing runs inside the frame from the first line down: w is at most L, so a write never
  // reaches a line still to be read, and memmove covers the overlap within a line.
  for (int32_t i = 0; i < h; ++i)
    std::memmove(frame + static_cast<size_t>(i) * static_cast<size_t>(w), line(Y0 + i) + X0, static_cast<size_t>(w));
  PhaseMean5(m_result.data(), frame, w, h, iterations);
  KernelSmooth(frame, m_result.data(), w, h, level);
  const size_t all = static_cast<size_t>(L) * static_cast<size_t>(n);
  std::memset(m_result.data(), 0, all);
  for (int32_t i = 0; i < h; ++i)
    std::memcpy(m_result.data() + static_cast<size_t>(Y0 + i) * static_cast<size_t>(L) + X0,
                frame + static_cast<size_t>(i) * static_cast<size_t>(w), static_cast<size_t>(w));
  std::memcpy(frame, m_result.data(), all);
  // The conditions are those used for the copying above, so that no duplicated line remains in the
  // picture.
  for (int32_t i = Y0; i <= Y1 && topMargin(i); ++i) std::memset(line(i), 0, static_cast<size_t>(L));
  for (int32_t i = bottomFirst; i < Y1; ++i) std::memset(line(i), 0, static_cast<size_t>(L));
}
