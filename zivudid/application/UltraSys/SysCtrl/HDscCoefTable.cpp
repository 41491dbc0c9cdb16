#include "zivudid/application/UltraSys/SysCtrl/HDscCoefTable.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "pal/HLog.h"
#include "src/kernel/HInputQueues.h"
#include "zivudid/application/UltraSys/SysCtrl/HDscCoefParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HFeRegImage.h"

namespace {

std::atomic<int32_t> g_buildState{0};

// Centred display columns.
constexpr int32_t kLeftColumn = -DSC_WIDTH / 2;
constexpr int32_t kRightColumn = DSC_WIDTH / 2 - 1;

}  // namespace

// Columns far outside the picture (a line near the horizontal, a length
// divided by an unset zero) stay far outside it instead of overflowing.
int32_t DscRoundEven(double v) {
  if (!(v > -1e6)) return -1000000;
  if (v > 1e6) return 1000000;
  // Adding and taking away 1.5 x 2^52 leaves the integer nearest v, halves
  // to the even one, for every |v| below 2^51: what nearbyint gives in the
  // default rounding mode, without a call into the maths library for each
  // of the million roundings of a table.
  constexpr double kShift = 6755399441055744.0;
  return static_cast<int32_t>((v + kShift) - kShift);
}

void SetDscWeights(DscCoefEntry& entry, double S, double f) {
  const double exact[4] = {(1 - f) * (1 - S) * 255, f * (1 - S) * 255, (1 - f) * S * 255, f * S * 255};
  int32_t w[4];
  int32_t sum = 0;
  size_t largest = 0;
  for (size_t i = 0; i < 4; ++i) {
    w[i] = std::clamp(DscRoundEven(exact[i]), 0, 255);
    sum += w[i];
    if (w[i] > w[largest]) largest = i;
  }
  w[largest] = std::clamp(w[largest] + 255 - sum, 0, 255);
  entry.w00 = static_cast<uint8_t>(w[0]);
  entry.w01 = static_cast<uint8_t>(w[1]);
  entry.w10 = static_cast<uint8_t>(w[2]);
  entry.w11 = static_cast<uint8_t>(w[3]);
}

// The entry lists are made when first built or published: a controller's B
// table never builds colour entries nor its colour table B ones, and the two
// lists it would never use are 4.6 MB each of zeros at start-up.
HDscCoefTable::HDscCoefTable() { m_rowLast.fill(-401); }

std::vector<DscCoefEntry>& HDscCoefTable::Entries(std::vector<DscCoefEntry>& list) {
  if (list.empty()) list.resize(kEntries);
  return list;
}

int32_t HDscCoefTable::GetBuildState() { return g_buildState.load(); }
void HDscCoefTable::SetBuildState(int32_t state) { g_buildState.store(state); }

bool HDscCoefTable::Build(int32_t kind, int32_t lineCount, float steerAngle, int32_t isColour, int32_t area) {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const float spacing = isColour ? p.m_CSampleSpacing : p.m_BSampleSpacing;
  if (kind >= 0 && kind <= 2 && !(p.m_PixelSize > 0 && spacing > 0)) {
    // Until the front end has measured its samples there is no fan to map:
    // the table is left empty rather than filled from divisions by zero.
    Begin(isColour != 0);
    return true;
  }
  switch (kind) {
    case 0: return BuildSector(lineCount, steerAngle, isColour, area, false);
    case 2: return BuildSector(lineCount, steerAngle, isColour, area, true);
    case 1: return BuildLinear(lineCount, steerAngle, isColour, area);
    default: return true;
  }
}

void HDscCoefTable::Begin(bool isColour) {
  m_target = &Entries(isColour ? m_colour : m_b);
  m_count = 0;
  m_lineCounts.fill(0);
  m_rowRanges.fill(HDscRowSpan{});
  m_rowLast.fill(-401);
}

// The request is only looked at, never taken: the application thread that
// owns the queue handles it once the update is over, and the records behind
// it keep their order.
bool HDscCoefTable::StopRequested() const {
  if (GetBuildState() == 1) return false;
  HStandardUi record;
  return PeekUiInput2(record) && record.itemId == kStopItem && record.action == kStopAction;
}

void HDscCoefTable::Put(int32_t dst, int32_t line, int32_t sample, double S, double f) {
  if (m_count >= kEntries) return;
  DscCoefEntry& e = (*m_target)[static_cast<size_t>(m_count++)];
  e.dst = dst;
  e.line = static_cast<uint16_t>(line);
  e.sample = static_cast<uint16_t>(sample);
  SetDscWeights(e, S, f);
  ++m_lineCounts[static_cast<size_t>(line)];
}

bool HDscCoefTable::BuildSector(int32_t lineCount, float steerAngle, int32_t isColour, int32_t area, bool phased) {
  const auto started = std::chrono::steady_clock::now();
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const int32_t N = std::clamp<int32_t>(lineCount, 0, DSC_MAX_LINES);
  const double x = steerAngle;
  const double X = p.m_PixelSize;
  double o, m, w, v, u, A;
  int32_t h;
  if (!isColour) {
    o = X / p.m_BSampleSpacing;
    m = p.m_Radii[1] / X;
    w = x == 0 ? m : p.m_Radii[0] / X;
    v = p.m_BStartDepth;
    u = (x == 0 ? p.m_LinePitch[1] : p.m_LinePitch[0]) * (N - 1) * 0.5;
    A = x == 0 ? 0.0 : (x > 0 ? p.m_SteerExtra + x : x - p.m_SteerExtra);
    h = HBeImgParam::GetInstance()->GetSamplesPerLine(area);
  } else {
    o = X / p.m_CSampleSpacing;
    m = w = p.m_Radii[1] / X;
    v = 0;
    u = p.m_CHalfSpan;
    A = 0;
    h = p.m_CSampleCount;
  }
  h = std::min(h, DSC_LINE_PITCH);
  const double e = N > 1 ? 2 * u / (N - 1) : 0.0;
  const double Fx = -m * std::sin(x);
  double D, G, E;
  if (!phased) {
    D = p.m_FaceOffset / X - m * std::cos(x);
    G = (p.m_FaceOffset - p.m_StartCircleShift) / X;
    E = (v + p.m_StartCircleShift) / X;
  } else {
    D = -m * std::cos(x) - v / X;
    E = w;
    G = std::cos(x) * D;
  }
  std::vector<double> theta(static_cast<size_t>(N)), tanTheta(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) {
    const double line = isColour ? i : FrameLineToFaceLine(p, static_cast<float>(i));
    theta[static_cast<size_t>(i)] = line * e - u + A;
    tanTheta[static_cast<size_t>(i)] = std::tan(theta[static_cast<size_t>(i)]);
  }
  Begin(isColour != 0);
  if (x == 0 && area == 0) m_report = {0, static_cast<float>(2 * u), static_cast<float>(2 * m * std::sin(u))};

  // Squared distances to the apex and to the near circle's centre, per row
  // and per column, so the pixel loop needs two roots and one arcsine.
  std::array<double, DSC_HEIGHT> rowApex, rowNear;
  std::array<double, DSC_WIDTH> colApex, colNear;
  for (int32_t k = 0; k < DSC_HEIGHT; ++k) {
    rowApex[static_cast<size_t>(k)] = (k - D) * (k - D);
    rowNear[static_cast<size_t>(k)] = (k - G) * (k - G);
  }
  for (int32_t c = kLeftColumn; c <= kRightColumn; ++c) {
    colApex[static_cast<size_t>(c - kLeftColumn)] = (c - Fx) * (c - Fx);
    colNear[static_cast<size_t>(c - kLeftColumn)] = static_cast<double>(c) * c;
  }
  const bool unsteeredB = !isColour && x == 0;
  const bool steered = x != 0;
  bool completed = true;
  for (int32_t j = 1; j < N; ++j) {
    if (StopRequested()) {
      completed = false;
      break;
    }
    const double t0 = theta[static_cast<size_t>(j - 1)];
    const double inv = 1.0 / (theta[static_cast<size_t>(j)] - t0);
    for (int32_t k = 0; k < DSC_HEIGHT; ++k) {
      const size_t row = static_cast<size_t>(k);
      const int32_t left = std::max(DscRoundEven(tanTheta[static_cast<size_t>(j - 1)] * (k - D) + Fx), kLeftColumn);
      const int32_t right = std::min(DscRoundEven(tanTheta[static_cast<size_t>(j)] * (k - D) + Fx), kRightColumn);
      if (unsteeredB) {
        if (j == 1) m_footLeft[row] = left;
        else if (j == N - 1) m_footRight[row] = right;
      }
      for (int32_t c = left; c <= right; ++c) {
        if (steered && (c < m_footLeft[row] || c > m_footRight[row])) continue;
        const size_t col = static_cast<size_t>(c - kLeftColumn);
        const double R = std::sqrt(colApex[col] + rowApex[row]);
        if (R < w) continue;
        if (std::sqrt(colNear[col] + rowNear[row]) < E) continue;
        const double S = (std::asin((c - Fx) / R) - t0) * inv;
        const double U = (R - w) * o;
        const int32_t s0 = DscRoundEven(U - 0.5);
        // Written so that a fraction that is not a number (lines of equal
        // angle) is refused too.
        if (s0 < 0 || s0 >= h - 1 || !(S >= 0 && S <= 1)) continue;
        Put((c - kLeftColumn) + DSC_WIDTH * k, j - 1, s0, S, U - s0);
      }
    }
  }
  if (GetBuildState() == 1) SetBuildState(2);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  HLOG_DEBUG("DscCoefTable  = %d ms. clc_num_total = %d . \n", static_cast<int>(ms), m_count);
  return completed;
}

bool HDscCoefTable::BuildLinear(int32_t lineCount, float steerAngle, int32_t isColour, int32_t area) {
  const DscAreaParam& p = HDscCoefParam::GetInstance()->Area(area);
  const int32_t N = std::clamp<int32_t>(lineCount, 0, DSC_MAX_LINES);
  const double x = steerAngle;
  const double X = p.m_PixelSize;
  double v, W, Wp, l, shift;
  int32_t h;
  if (!isColour) {
    v = p.m_BStartDepth;
    W = p.m_BWidth;
    l = p.m_BSampleSpacing;
    h = HBeImgParam::GetInstance()->GetSamplesPerLine(area);
    // Without an unsteered pitch there is nothing to scale the width by.
    Wp = (x == 0 || p.m_LinePitch[1] == 0) ? W : W * p.m_LinePitch[0] / p.m_LinePitch[1];
    shift = x > 0 ? (W - Wp) * 0.5 : (x < 0 ? (W - Wp) * -0.5 : 0.0);
  } else {
    v = p.m_CStartDepth;
    W = Wp = p.m_CWidth;
    l = p.m_CSampleSpacing;
    h = p.m_CSampleCount;
    shift = -std::sin(x) * v / l;
  }
  h = std::min(h, DSC_LINE_PITCH);
  const bool rowSampled = GetFeRegImage().DscRowSampled();
  const double pitch = N > 1 ? Wp / (N - 1) : 0.0;
  const double o = X / l;
  const int32_t leftLimit = static_cast<int32_t>(399.5 - W / 2);
  const int32_t rightLimit = N > 1 ? static_cast<int32_t>((N - 1) * (W / (N - 1)) - W / 2 + 399.5) : 0;
  std::vector<double> P(static_cast<size_t>(N));
  for (int32_t i = 0; i < N; ++i) {
    const double line = isColour ? i : FrameLineToFaceLine(p, static_cast<float>(i));
    P[static_cast<size_t>(i)] = line * pitch - Wp / 2 + 399.5 + shift;
  }
  const double Q = -std::cos(x) * v / X;
  const double tanX = std::tan(x);
  const double cosX = std::cos(x);
  if (x == 0 && area == 0) m_report = {1, 0.0f, static_cast<float>(Wp)};
  Begin(isColour != 0);
  const int32_t kmax = std::min(static_cast<int32_t>(479 * cosX), DSC_HEIGHT - 1);
  for (int32_t j = 0; j + 1 < N; ++j) {
    if (StopRequested()) return false;
    const double Pj = P[static_cast<size_t>(j)];
    const double Pn = P[static_cast<size_t>(j + 1)];
    for (int32_t k = 0; k <= kmax; ++k) {
      const size_t row = static_cast<size_t>(k);
      const double lateral = (k - Q) * tanX;
      int32_t left = DscRoundEven(lateral + Pj);
      int32_t right = DscRoundEven(lateral + Pn + 1);
      if (left <= m_rowLast[row]) left = m_rowLast[row] + 1;
      left = std::max({left, leftLimit, 0});
      right = std::min({right, rightLimit, DSC_WIDTH - 1});
      const double F = rowSampled ? k : (k - Q) / cosX * o;
      const int32_t s0 = static_cast<int32_t>(std::floor(F));
      if (F < 0 || F >= h - 1) continue;
      // Weights along the samples; the row-sampled B picture takes each row
      // from its own sample and blends only across lines.
      const double f = (rowSampled && !isColour) ? 0.0 : F - s0;
      for (int32_t c = left; c <= right; ++c) {
        const double S = (c - lateral - Pj) / (Pn - Pj);
        if (!(S >= 0 && S <= 1)) continue;
        if (m_rowRanges[row].last < m_rowRanges[row].first) m_rowRanges[row].first = static_cast<int16_t>(c);
        Put(c + DSC_WIDTH * k, j, s0, S, f);
        m_rowRanges[row].last = static_cast<int16_t>(c);
        m_rowLast[row] = c;
      }
    }
  }
  return true;
}

void HDscCoefTable::PublishB(int32_t area, int32_t slot) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  engine->SetBScanTable(area, Entries(m_b).data(), kEntries, slot);
  engine->SetBLineCounts(area, m_lineCounts.data(), slot);
}

void HDscCoefTable::PublishColour(int32_t area) {
  HBeImgParam* engine = HBeImgParam::GetInstance();
  engine->SetColorScanTable(area, Entries(m_colour).data(), kEntries);
  engine->SetColorLineCounts(area, m_lineCounts.data());
  engine->SetColorRowRanges(area, m_rowRanges.data());
}
