#include "zivudid/application/UltraSys/Image/Algm/HDAutoCalcKT30.h"

#include <algorithm>
#include <cstring>

#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {
enum class Run { None, Found, TooLate };

int16_t Sample(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

// The first position of the smallest value in [from, to]; fallback when
// the range is empty.
int32_t FirstLowest(const int16_t* x, int32_t from, int32_t to, int32_t fallback) {
  if (from > to) return fallback;
  int32_t at = from;
  for (int32_t i = from + 1; i <= to; ++i)
    if (x[i] < x[at]) at = i;
  return at;
}

int32_t Middle(int32_t a, int32_t b, int32_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }
}  // namespace

void HDCycleDetector::Start(int32_t period) {
  m_period = period;
  for (auto& t : m_traces) t.assign(kSamples, 0);
  m_lines.assign(kSamples, 0);
  m_sumUpper = m_sumLower = 0;
  m_count = 0;
  m_previousPeak = 0;
  m_peak = 1;
  m_searchStart = 2;
  m_threshold = 200;
  m_length = period > 0 ? 1000 / period : 0;
}

void HDCycleDetector::Add(int32_t upper, int32_t lower, int32_t dominant, int32_t a, int64_t line) {
  if (m_count >= kSamples) return;
  const auto i = static_cast<size_t>(m_count);
  m_lines[i] = line;
  m_traces[0][i] = Sample(upper);
  m_traces[1][i] = Sample(2 * a - lower);
  m_sumUpper += m_traces[0][i];
  m_sumLower += m_traces[1][i];
  // The side with more flow so far: both sums are about the same base line.
  m_traces[2][i] = Sample(m_sumUpper >= m_sumLower ? dominant : 2 * a - dominant);
  ++m_count;
}

bool HDCycleDetector::Search(const int16_t* x, int32_t& first, int32_t& last) const {
  const int32_t need = std::max(1, static_cast<int32_t>(30.0 / m_period + 0.5));
  int32_t row = 0;
  for (int32_t i = std::max(m_searchStart, 0); i < m_count; ++i) {
    row = x[i] > m_threshold ? row + 1 : 0;
    if (row == need) {
      first = i - need + 1;
      last = std::max(first, first + m_length / 3 - 1);
      return last < m_count - 1;
    }
  }
  return false;
}

void HDCycleDetector::Drop(int32_t n) {
  n = std::clamp(n, 0, m_count);
  if (n == 0) return;
  for (int32_t i = 0; i < n; ++i) {
    m_sumUpper -= m_traces[0][static_cast<size_t>(i)];
    m_sumLower -= m_traces[1][static_cast<size_t>(i)];
  }
  for (auto& t : m_traces) std::memmove(t.data(), t.data() + n, static_cast<size_t>(m_count - n) * sizeof(int16_t));
  std::memmove(m_lines.data(), m_lines.data() + n, static_cast<size_t>(m_count - n) * sizeof(int64_t));
  m_count -= n;
  m_previousPeak -= n;
  m_peak -= n;
  m_searchStart -= n;
}

bool HDCycleDetector::Step(int32_t upper, int32_t lower, int32_t dominant, int32_t a, int32_t side, int64_t line,
                           Result& result) {
  if (!Started()) return false;
  const int32_t T = m_period;
  const int32_t shortest = 100 / T, longest = 2000 / T, gap = 30 / T;
  if (m_count - m_searchStart < shortest && m_count < kSamples) {
    Add(upper, lower, dominant, a, line);
    return false;
  }
  const int16_t* x = m_traces[static_cast<size_t>(side == 2 ? 1 : side == 3 ? 2 : 0)].data();
  int32_t first = 0, last = 0;
  if (!Search(x, first, last)) {
    // Two seconds without a run above the threshold take it down by one.
    if (m_count - m_searchStart != longest && m_count != kSamples) {
      Add(upper, lower, dominant, a, line);
      return false;
    }
    --m_threshold;
    if (!Search(x, first, last)) {
      // Full, and below every value held: no window can end before the
      // newest sample any more, so the search starts over.
      if (m_count == kSamples && m_threshold < -32768) Start(T);
      return false;
    }
  }
  int32_t P = first;
  for (int32_t i = first; i <= last; ++i)
    if (x[i] >= x[P]) P = i;
  // Width at half height above the lowest value of the rise.
  const int32_t lowest = FirstLowest(x, std::max(P - m_length / 4 + 1, 0) + 1, P, P);
  const int32_t h = x[lowest] + (x[P] - x[lowest]) / 2;
  int32_t back = P, forward = -1;
  for (int32_t j = P - 1; j > 0; --j)
    if (x[j] <= h) {
      back = j;
      break;
    }
  for (int32_t j = P + 1; j < m_count; ++j)
    if (x[j] <= h) {
      forward = j;
      break;
    }
  const int32_t W = forward >= 0 ? forward - back + 1 : P - back + 1;

  const int32_t previous = m_peak;
  m_previousPeak = previous;
  m_searchStart = gap + W + last;
  m_peak = P;
  m_length = std::clamp(P - previous + 1, shortest, std::max(shortest, longest));
  int32_t top = x[P];
  int64_t sum = 0;
  for (int32_t i = previous + 1; i <= P; ++i) top = std::max<int32_t>(top, x[i]);
  for (int32_t i = previous; i <= P; ++i) sum += x[i];
  m_threshold = (top + static_cast<int32_t>(sum / (P - previous + 1))) / 2;

  bool found = false;
  if (P - previous >= shortest) {
    const int32_t u = first > previous ? first : previous + 1;
    const int32_t l = first - W > previous ? first - W : previous + 1;
    const int32_t S = FirstLowest(x, l + 1, u, u);
    const int32_t v = std::max(S - gap, previous);
    const int32_t E = FirstLowest(x, previous + 1, v, v);
    result = Result{};
    result.peakBack = m_count - P - 1;
    result.startBack = m_count - S - 1;
    result.endBack = m_count - E - 1;
    result.peakLine = m_lines[static_cast<size_t>(P)];
    result.startLine = m_lines[static_cast<size_t>(S)];
    result.endLine = m_lines[static_cast<size_t>(E)];
    found = true;
  }
  Drop(m_previousPeak);
  return found;
}

void HDAutoCalcKT30::PassOverFades(std::vector<int32_t>& flow) {
  const auto n = static_cast<int32_t>(flow.size());
  for (int32_t k = 1; k + 1 < n; ++k) {
    // The longest fade first, so that a fade's first line is not taken for
    // the flow before it.
    for (int32_t j = std::min(kFadeLines, n - 1 - k); j >= 1; --j) {
      const int32_t bound = std::min(flow[static_cast<size_t>(k - 1)], flow[static_cast<size_t>(k + j)]);
      if (bound < kFadeFloor) continue;
      const auto first = flow.begin() + k, last = first + j;
      if (std::all_of(first, last, [bound](int32_t v) { return 2 * v <= bound; })) {
        std::fill(first, last, bound);
        k += j - 1;
        break;
      }
    }
  }
}

void HDAutoCalcKT30::Measure(int64_t start) {
  const int64_t previous = m_startLine;
  m_startLine = start;
  const auto size = static_cast<int64_t>(m_recent.size());
  if (previous < 0 || start <= previous || m_line - previous > size) return;
  const auto at = [&](int64_t line) { return m_recent[static_cast<size_t>(line % size)]; };
  // Each line's trace is the fastest flow anywhere in the analysis window,
  // which spans a few lines: a rising flank reads the later flow, a falling
  // one the earlier, so the trace stands wider than the flow by about a
  // line on each side. The lowest of each line and its neighbours takes
  // that back for the mean; the lines kept beyond the cycle's ends serve as
  // neighbours.
  const int64_t oldest = std::max<int64_t>(m_line - size, 0), newest = m_line - 1;
  // The cycle's starts lie on the rise of its peaks, so the lowest value
  // between them is the one just before the next rise: the end diastole.
  // A speckle null drops a single line's trace far below the slow flow
  // around it, which no flow does in one line: the lowest is taken of each
  // line's middle value with its neighbours. A fade of the gate's blood,
  // its echoes cancelling for a few lines, drops the trace to the noise:
  // those lines stand at the flow around them.
  const int64_t from = std::max<int64_t>(previous - kFadeLines - 1, oldest);
  const int64_t to = std::min<int64_t>(start + kFadeLines + 1, newest);
  std::vector<int32_t> held;
  for (int64_t i = from; i <= to; ++i) held.push_back(at(i));
  PassOverFades(held);
  const auto flow = [&](int64_t line) { return held[static_cast<size_t>(line - from)]; };
  int32_t peak = at(previous), lowest = INT32_MAX;
  int64_t total = 0;
  for (int64_t i = previous; i <= start; ++i) {
    peak = std::max<int32_t>(peak, at(i));
    lowest = std::min<int32_t>(lowest, i > from && i < to ? Middle(flow(i - 1), flow(i), flow(i + 1)) : flow(i));
    int32_t narrowest = at(i);
    for (int64_t j = std::max(i - kSpreadLines, oldest); j <= std::min(i + kSpreadLines, newest); ++j)
      narrowest = std::min<int32_t>(narrowest, at(j));
    total += narrowest;
  }
  HDCycleValues& c = m_values;
  c.valid = true;
  c.peak = peak;
  c.endDiastole = lowest;
  c.mean = static_cast<double>(total) / static_cast<double>(start - previous + 1);
  c.pulsatility = c.mean > 0 ? (c.peak - c.endDiastole) / c.mean : 0;
  c.resistance = c.peak > 0 ? static_cast<double>(c.peak - c.endDiastole) / c.peak : 0;
  c.lines = static_cast<int32_t>(start - previous);
  ++c.cycles;
}

void HDAutoCalcKT30::ShowMark() const {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  if (!tool) return;
  HSpecCycleMark shown;
  shown.valid = m_mark.valid && m_mark.shown;
  shown.startColumn = m_mark.startColumn;
  shown.endColumn = m_mark.endColumn;
  shown.length = m_mark.length;
  shown.side = m_side;  // the values' side, with or without a mark
  shown.measured = m_values.valid;
  shown.peak = m_values.peak;
  shown.endDiastole = m_values.endDiastole;
  shown.lines = m_values.lines;
  shown.linePeriod = m_period;
  shown.mean = m_values.mean;
  shown.pulsatility = m_values.pulsatility;
  shown.resistance = m_values.resistance;
  tool->DrawCycleMark(m_kind, shown);
}

void HDAutoCalcKT30::ShowLive(int32_t baseLine) const {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  if (!tool) return;
  HSpecLiveMarker marker;
  marker.valid = m_live.valid;
  marker.column = m_column;
  marker.firstColumn = m_live.startColumn;
  marker.lastColumn = m_live.endColumn;
  marker.side = m_side;
  marker.baseLine = baseLine;
  std::copy(m_liveTrace.begin(), m_liveTrace.end(), marker.trace);
  tool->DrawLiveMarker(m_kind, marker);
}

void HDAutoCalcKT30::SetKind(int16_t kind) {
  if (kind == m_kind) return;
  m_kind = kind;
  ShowMark();
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->DrawLiveMarker(m_kind, HSpecLiveMarker{});
}

int32_t HDAutoCalcKT30::Initial(int32_t period) {
  if (m_hold) return 0;
  m_period = period;
  m_previousStart = -1;
  m_previousSweep = 0;
  m_mark = HDCycleMark{};
  m_values = HDCycleValues{};
  m_line = 0;
  m_startLine = -1;
  m_detector.Start(period);
  // Nothing is live before the next line.
  m_live = HDCycleMark{};
  ShowMark();
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->DrawLiveMarker(m_kind, HSpecLiveMarker{});
  return 1;
}

void HDAutoCalcKT30::Restart(int32_t period) {
  m_hold = false;
  Initial(period);
}

void HDAutoCalcKT30::FollowRange(int32_t first, int32_t last, int32_t period) {
  const bool firstCall = m_rangeFirst < 0;
  const int32_t shift = first - m_rangeFirst;
  const bool resized = last - first != m_rangeLast - m_rangeFirst;
  m_rangeFirst = first;
  m_rangeLast = last;
  if (firstCall || resized || shift < 0) {
    Restart(period);
    return;
  }
  if (!m_mark.shown) return;
  m_mark.startColumn -= shift;
  m_mark.endColumn -= shift;
  if (m_mark.endColumn < 0) m_mark = HDCycleMark{};
  ShowMark();
}

void HDAutoCalcKT30::ProcessPeak(const HDTraceRecord& r, int32_t baseLine, int32_t side, int32_t width,
                                 int32_t column) {
  const int32_t* v = r.value;
  m_liveTrace = {Sample(v[HDTraceRecord::kUpperPeak]),  Sample(v[HDTraceRecord::kLowerPeak]),
                 Sample(v[HDTraceRecord::kDominantPeak]), Sample(v[HDTraceRecord::kUpperMean]),
                 Sample(v[HDTraceRecord::kLowerMean]),  Sample(v[HDTraceRecord::kMean])};
  m_side = side >= 1 && side <= 3 ? side : 1;
  if (HRealImgTool* tool = HRealImgTool::GetInstance()) tool->SetLiveTrace(m_kind, m_liveTrace.data(), column);
  if (!m_enabled) return;
  // A held replay keeps its cycle; the marker follows the replayed columns.
  if (IsHeld()) {
    if (column >= 0) {
      m_column = column;
      m_live = HDCycleMark{true, true, 0, column, 0, m_side};
      ShowLive(baseLine);
    }
    return;
  }
  // The sweep reaching the mark's start draws over the marked cycle.
  if (column == 0) ++m_sweep;
  if (m_mark.shown && column == m_mark.startColumn) {
    m_mark = HDCycleMark{};
    ShowMark();
  }
  m_column = column;
  if (column >= 0) {
    m_live = HDCycleMark{true, true, 0, m_sweep <= 1 ? column : width - 1, 0, m_side};
    ShowLive(baseLine);
  }
  // The dominant side's values are that side's own trace: a quiet line's
  // dominant peak may lie on the other side's noise, which is no flow of
  // this cycle.
  const bool upper = m_side == 1 || (m_side == 3 && m_detector.UpperDominates());
  const int32_t followed = upper ? v[HDTraceRecord::kUpperPeak] - baseLine : baseLine - v[HDTraceRecord::kLowerPeak];
  m_recent[static_cast<size_t>(m_line % HDCycleDetector::kSamples)] = Sample(followed);
  ++m_line;
  HDCycleDetector::Result found;
  if (!m_detector.Step(v[HDTraceRecord::kUpperPeak], v[HDTraceRecord::kLowerPeak], v[HDTraceRecord::kDominantPeak],
                       baseLine, m_side, m_line - 1, found))
    return;
  Measure(found.startLine);
  if (column < 0 || width <= 0) {
    ShowMark();
    return;
  }
  // The start's column counted in lines, so that the mark lies where the
  // cycle was drawn.
  const auto back = static_cast<int32_t>(std::min<int64_t>(m_line - 1 - found.startLine, INT32_MAX));
  int32_t start = column - back, sweep = m_sweep;
  if (start < 0) start += width, --sweep;
  if (back <= width && m_previousStart >= 0 && sweep == m_previousSweep && start > m_previousStart)
    m_mark = HDCycleMark{true, true, m_previousStart, start, start - m_previousStart + 1, m_side};
  m_previousStart = start;
  m_previousSweep = sweep;
  ShowMark();
}
