/*
 * Turns one envelope code a column into a connected run of screen points. Codes are scaled to
 * heights above the area's base row, neighbouring heights are joined by vertical runs, and
 * CurveWriter turns each height into a screen row and appends the point. Two mark buffers carry
 * the run from one column to the next, so the columns must be taken in order.
 */
#include "zivudid/component/measure/presets/HEnvelopeCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class CurveWriter {
 public:
  CurveWriter(HEnvelopeCurveArgs& args, int32_t height)
      : m_args(args),
        m_base(args.inverted ? args.areaTop : args.areaBottom - 1),
        m_baseline(args.areaBottom - static_cast<int32_t>(static_cast<float>(args.baselineCode) *
                                                           (static_cast<float>(height) / 256.0f)) -
                   1) {}
  // Heights off the baseline stand one row further out, clear of it.
  int32_t Row(int32_t height) const {
    if (m_args.inverted) {
      const int32_t row = m_base + height;
      return row > m_baseline ? row + 1 : row;
    }
    // With rows 0 to 256 and baseline code 64, the baseline is row 192: height 64 stays there,
    // while height 65 goes from row 191 to 190.
    const int32_t row = m_base - height;
    return row < m_baseline ? row - 1 : row;
  }
  void Put(int32_t x, int32_t height) {
    if (m_written < m_args.capacity) m_args.points[m_written++] = HPoint(x, Row(height));
  }
  int32_t Written() const { return m_written; }

 private:
  HEnvelopeCurveArgs& m_args;
  int32_t m_base, m_baseline;
  int32_t m_written = 0;
};

}  // namespace

void BuildEnvelopeCurvePoints(HEnvelopeCurveArgs& args) {
  const int32_t n = args.count;
  const int32_t h = args.areaBottom - args.areaTop - 1;
  // A height below 1 would also give the clamps further down an upper bound under their lower one.
  if (n < 1 || h < 1 || !args.xs || !args.codes || (!args.points && args.capacity > 0)) return;
  int32_t first = 0;
  while (first < n && args.codes[first] < 0) ++first;
  if (first == n) return;
  const float scale = static_cast<float>(h) / 256.0f;
  // Codes outside 0..255 are held to the area's rows.
  auto heightOf = [h](int32_t code) { return std::clamp(h * code / 256, 0, h - 1); };
  CurveWriter out(args, h);
  const int32_t start = std::clamp(static_cast<int32_t>(std::lround(args.codes[first] * scale)), 0, h - 1);
  // The marks of the column before the current one, by height.
  std::vector<uint8_t> previous(static_cast<size_t>(h), 0), current(static_cast<size_t>(h), 0);
  int32_t p = start;
  for (int32_t k = first + 1; k < n; ++k) {
    const int32_t q = heightOf(args.codes[k]);
    // From 10 to 15 the middle is 12: the earlier column takes 10 to 12 and the later one 13 to
    // 15, so no height is marked twice.
    const int32_t a = (p + q) / 2;
    auto mark = [](std::vector<uint8_t>& column, int32_t from, int32_t to) {
      for (int32_t m = from; m <= to; ++m) column[static_cast<size_t>(m)] = 1;
    };
    if (p < q) {
      mark(previous, p, a);
      mark(current, a + 1, q);
    } else if (q < p) {
      mark(current, q, a);
      mark(previous, a + 1, p);
    } else {
      mark(previous, p, p);
      mark(current, q, q);
    }
    for (int32_t m = 0; m < h; ++m)
      if (previous[static_cast<size_t>(m)]) out.Put(args.xs[k], m);
    previous.swap(current);
    std::fill(current.begin(), current.end(), 0);
    p = q;
  }
  out.Put(args.xs[n - 1],
          std::clamp(static_cast<int32_t>(static_cast<float>(args.codes[n - 1]) * scale), 0, h - 1));
  args.count = out.Written();
  // This must stay last: with a single sample, codes[0] is also the last code read just above.
  args.codes[0] = static_cast<int16_t>(out.Row(start));
}
