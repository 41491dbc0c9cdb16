/*
 * Enhances an 8-bit gray frame in two strands that meet at the end. EnhanceMain lifts isolated
 * dark pixels, halves the frame and finds line-like structure in it as a mask, a direction and a
 * signed strength; beside that it remaps the smoothed frame's gray values around their mean.
 * StructureProcess then tidies the half-size results, enlarges them, adds the strength to the gray
 * values and smooths along the directions. The stages hand data on through member buffers, so
 * SetPara comes first, then AllocateBuffer, then the two maps and SetInput, then EnhanceMain and
 * GetOutput.
 */
#include "zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "pal/HAssert.h"
#include "pal/HLog.h"

bool EnhReport(const char* text) {
  HLogLine(HLogLevel::Debug, text);
  return false;
}

namespace {

size_t Bytes(int32_t rows, int32_t length) { return static_cast<size_t>(rows) * static_cast<size_t>(length); }

// A copy with two pixels of border on every side, each border pixel
// repeating the nearest image pixel.
template <typename T>
void Pad2(const T* source, int32_t H, int32_t W, T* padded) {
  const int32_t P = W + 4;
  for (int32_t r = 0; r < H + 4; ++r) {
    const T* row = source + Bytes(std::clamp(r - 2, 0, H - 1), W);
    T* out = padded + Bytes(r, P);
    out[0] = out[1] = row[0];
    std::memcpy(out + 2, row, static_cast<size_t>(W) * sizeof(T));
    out[W + 2] = out[W + 3] = row[W - 1];
  }
}

// The cells of each structuring element as (row, column) offsets.
struct Element {
  int32_t count;
  std::array<std::array<int8_t, 2>, 25> cells;
};

Element MakeElement(int32_t type) {
  Element e{0, {}};
  for (int32_t dr = -2; dr <= 2; ++dr)
    for (int32_t dc = -2; dc <= 2; ++dc) {
      const int32_t ar = std::abs(dr), ac = std::abs(dc);
      // Type 1 is a plus of 5 cells, type 2 a 3 x 3 square of 9, type 3 a diamond of 13 and type 4
      // the full 5 x 5 of 25, which sets the array's size.
      const bool in = type == 1   ? ar + ac <= 1
                      : type == 2 ? ar <= 1 && ac <= 1
                      : type == 3 ? ar + ac <= 2
                                  : true;
      if (in) e.cells[static_cast<size_t>(e.count++)] = {static_cast<int8_t>(dr), static_cast<int8_t>(dc)};
    }
  return e;
}

template <typename T>
bool ErodeWith(int32_t type, const T* source, T* destination, int32_t H2, int32_t W2, T* padded) {
  if (!source || !destination || !padded || H2 <= 0 || W2 <= 0 || type < 1 || type > 4)
    return EnhReport(">>>Erode: invalid parameter.\n");
  static const std::array<Element, 4> kElements = {MakeElement(1), MakeElement(2), MakeElement(3), MakeElement(4)};
  const Element& e = kElements[static_cast<size_t>(type - 1)];
  Pad2(source, H2, W2, padded);
  const int32_t P = W2 + 4;
  for (int32_t r = 0; r < H2; ++r)
    for (int32_t c = 0; c < W2; ++c) {
      const T* centre = padded + Bytes(r + 2, P) + c + 2;
      T m = centre[0];
      for (int32_t k = 0; k < e.count; ++k) {
        const auto& d = e.cells[static_cast<size_t>(k)];
        // A cell of the 0/255 mask stays 255 only where the whole element covers 255. For signed
        // strengths the minimum is the most negative value: 5, 0 and -3 give -3, not 0.
        m = std::min(m, centre[d[0] * P + d[1]]);
      }
      destination[Bytes(r, W2) + static_cast<size_t>(c)] = m;
    }
  return true;
}

template <typename T>
bool ZoomInWith(const T* source, int32_t H2, int32_t W2, T* destination, int32_t H, int32_t W, int32_t mode) {
  if (!source || !destination || H2 < 1 || W2 < 1 || H < 1 || W < 1 || (mode != 0 && mode != 1))
    return EnhReport(">>>ZoomIn: invalid parameter.\n");
  HASSERT_TEXT(H2 * 2 == H, "nHeightIn*2 == nHeightOut");
  HASSERT_TEXT(W2 * 2 == W, "nWidthIn*2 == nWidthOut");
  // Never past the output, whatever the sizes say.
  const int32_t rows = std::min(H2, H / 2), cols = std::min(W2, W / 2);
  if (mode == 0) {
    for (int32_t i = 0; i < rows; ++i)
      for (int32_t j = 0; j < cols; ++j) {
        const T v = source[Bytes(i, W2) + static_cast<size_t>(j)];
        T* out = destination + Bytes(2 * i, W) + 2 * j;
        out[0] = out[1] = out[W] = out[W + 1] = v;
      }
    return true;
  }
  // The loop below stops one cell short in each direction because it reads the next row and
  // column, so this fill is what the last input row and column leave in the output.
  std::memset(destination, 0, Bytes(H, W) * sizeof(T));
  for (int32_t i = 0; i + 1 < rows; ++i)
    for (int32_t j = 0; j + 1 < cols; ++j) {
      const T* in = source + Bytes(i, W2) + j;
      const int32_t a = in[0], b = in[1], c = in[W2], d = in[W2 + 1];
      T* out = destination + Bytes(2 * i, W) + 2 * j;
      // Cells 10, 20 over 30, 40 give 10, 15 over 20, 25. The shifts round down for negatives too,
      // so -3 and 0 average to -2.
      out[0] = static_cast<T>(a);
      out[1] = static_cast<T>((a + b) >> 1);
      out[W] = static_cast<T>((a + c) >> 1);
      out[W + 1] = static_cast<T>((a + b + c + d) >> 2);
    }
  return true;
}

}  // namespace

void CalcEnhGrayMap(double g, uint8_t* map) {
  for (int32_t i = 0; i < 256; ++i)
    for (int32_t k = 0; k < 256; ++k) {
      // i is the pixel and k the frame mean. Below 2 * k the line has slope g through (k, k); from
      // there a second line runs from (2k, (1 + g)k) to (255, 255), so the two join without a
      // step. With g = 1.5 and k = 100, pixel 120 gives 130 and 200 gives 250. The divisor is at
      // least 1, as its branch has 2 * k <= i <= 255 and 2 * k is even.
      const double v = i < 2 * k ? (1 - g) * k + g * i : ((255 - (g + 1) * k) * i + (g - 1) * 255 * k) / (255 - 2 * k);
      map[i * 256 + k] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}

void CalcEnhAddGradMap(double a, uint8_t* map) {
  for (int32_t i = 0; i < 256; ++i)
    for (int32_t s = -128; s < 128; ++s) {
      // Negative strengths weigh 0.3 of positive ones: with a = 1 and i = 100, s = 10 gives 110
      // and s = -10 gives 97. The column is s + 128, the same offset StructureProcess uses to
      // read.
      const double v = s < 0 ? a * 0.3 * s + i : a * s + i;
      map[i * 256 + s + 128] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
}

bool HBImgEnhAlgm::SetPara(const HBImgEnhPara* para, int32_t rows, int32_t rowLength) {
  if (!para || rows <= 0 || rowLength <= 0) return EnhReport(">>>SetPara: invalid parameter.\n");
  // The pointer is kept, not a copy, so the parameters must outlive EnhanceMain. A changed pixel
  // count needs AllocateBuffer again before SetInput will take a frame.
  m_para = para;
  m_h = rows;
  m_w = rowLength;
  return true;
}

bool HBImgEnhAlgm::AllocateBuffer() {
  if (m_h <= 0 || m_w <= 0) return EnhReport(">>>AllocateBuffer: Memory allocation failure!\n");
  const size_t n = Bytes(m_h, m_w);
  const size_t padded = Bytes(m_h + 4, m_w + 4);
  try {
    for (std::vector<uint8_t>* b : {&m_input, &m_half, &m_smoothed, &m_mask, &m_fullMask, &m_erodedMask,
                                    &m_direction, &m_fullDirection, &m_tissue, &m_output})
      b->assign(n, 0);
    for (std::vector<int8_t>* b : {&m_strength, &m_fullStrength, &m_erodedStrength}) b->assign(n, 0);
    m_maskPad.assign(padded, 0);
    m_strengthPad.assign(padded, 0);
    m_magnitude.assign(n, 0);
    // Zeroed along with the rest, so maps loaded earlier are lost and must be set again after this
    // call.
    m_grayMap.assign(ENH_MAP_BYTES, 0);
    m_addGradMap.assign(ENH_MAP_BYTES, 0);
  } catch (const std::bad_alloc&) {
    return EnhReport(">>>AllocateBuffer: Memory allocation failure!\n");
  }
  return true;
}

bool HBImgEnhAlgm::SetGrayMap(const uint8_t* map) {
  if (!map || m_grayMap.size() != ENH_MAP_BYTES) return EnhReport(">>>SetGrayMap: invalid parameter.\n");
  std::memcpy(m_grayMap.data(), map, ENH_MAP_BYTES);
  return true;
}

bool HBImgEnhAlgm::SetAddGradMap(const uint8_t* map) {
  if (!map || m_addGradMap.size() != ENH_MAP_BYTES) return EnhReport(">>>SetAddGradMap: invalid parameter.\n");
  std::memcpy(m_addGradMap.data(), map, ENH_MAP_BYTES);
  return true;
}

bool HBImgEnhAlgm::SetInput(const uint8_t* frame) {
  if (!frame || m_input.empty() || m_input.size() != Bytes(m_h, m_w))
    return EnhReport(">>>SetInput: invalid parameter.\n");
  std::memcpy(m_input.data(), frame, m_input.size());
  return true;
}

bool HBImgEnhAlgm::GetOutput(uint8_t* destination) const {
  if (!destination || m_output.empty() || m_output.size() != Bytes(m_h, m_w))
    return EnhReport(">>>GetOutput: invalid parameter.\n");
  std::memcpy(destination, m_output.data(), m_output.size());
  return true;
}

bool HBImgEnhAlgm::EnhanceMain() {
  if (!m_para || m_input.empty() || m_input.size() != Bytes(m_h, m_w))
    return EnhReport(">>>EnhanceMain: invalid parameter.\n");
  const int32_t H2 = m_h / 2, W2 = m_w / 2;
  SmoothMinPoints(m_input.data(), m_smoothed.data(), m_h, m_w);
  if (!ZoomOut(m_smoothed.data(), m_h, m_w, m_half.data(), H2, W2, 0)) return EnhReport(">>>EnhanceMain: zoom out error!\n");
  if (!StructureRecognition(m_half.data(), m_mask.data(), m_direction.data(), m_strength.data(), H2, W2,
                            m_para->structureFactor))
    return EnhReport(">>>EnhanceMain: structure recognition error!\n");
  if (!TissueProcess(m_smoothed.data(), m_tissue.data(), m_h, m_w))
    return EnhReport(">>>EnhanceMain: tissue process error!\n");
  // Changes m_mask and m_direction in place, so they no longer hold what StructureRecognition
  // found once this returns.
  if (!StructureProcess(m_tissue.data(), m_output.data(), m_h, m_w, m_mask.data(), m_direction.data(),
                        m_strength.data(), H2, W2, m_para->erosionType))
    return EnhReport(">>>EnhanceMain: structure process error!\n");
  return true;
}

bool HBImgEnhAlgm::SmoothMinPoints(const uint8_t* source, uint8_t* destination, int32_t H, int32_t W) {
  if (!source || !destination || H <= 0 || W <= 0) return EnhReport(">>>SmoothMinPoints: invalid parameter.\n");
  std::memcpy(destination, source, Bytes(H, W));
  if (H < 3 || W < 3) return true;
  // Only a centre that is the smallest of its nine changes, and the sort is
  // then worth doing. The least of each sample and its two neighbours along
  // the line, kept for the three lines round the one in hand, answers that
  // for a whole line at a time: the centre is the smallest exactly when it
  // is not above the least of the three.
  std::vector<uint8_t> least(Bytes(3, W));
  const auto rowMin = [&](int32_t r) {
    const uint8_t* s = source + Bytes(r, W);
    // Three slots are reused in turn: line r + 1 takes the slot of line r - 2, which is no longer
    // needed. Columns 0 and W - 1 stay unset and are not read.
    uint8_t* out = least.data() + Bytes(r % 3, W);
    for (int32_t c = 1; c + 1 < W; ++c) out[c] = std::min(std::min(s[c - 1], s[c]), s[c + 1]);
  };
  rowMin(0);
  rowMin(1);
  for (int32_t r = 1; r + 1 < H; ++r) {
    rowMin(r + 1);
    const uint8_t* above = least.data() + Bytes((r - 1) % 3, W);
    const uint8_t* here = least.data() + Bytes(r % 3, W);
    const uint8_t* below = least.data() + Bytes((r + 1) % 3, W);
    const uint8_t* line = source + Bytes(r, W);
    for (int32_t c = 1; c + 1 < W; ++c) {
      // The test and the sort read the source, so a replaced pixel does not influence its
      // neighbours. An equal neighbour still lets the centre through, and a flat patch sorts to
      // its own value.
      if (line[c] > std::min(std::min(above[c], here[c]), below[c])) continue;
      // The centre is the least of the nine, so the sixth of the nine is
      // the fifth of its eight neighbours: sorted by a fixed network.
      const uint8_t* p = line + c;
      uint8_t v0 = p[-W - 1], v1 = p[-W], v2 = p[-W + 1], v3 = p[-1], v4 = p[1], v5 = p[W - 1], v6 = p[W],
              v7 = p[W + 1];
      const auto order = [](uint8_t& a, uint8_t& b) {
        const uint8_t low = std::min(a, b);
        b = std::max(a, b);
        a = low;
      };
      order(v0, v2), order(v1, v3), order(v4, v6), order(v5, v7);
      order(v0, v4), order(v1, v5), order(v2, v6), order(v3, v7);
      order(v0, v1), order(v2, v3), order(v4, v5), order(v6, v7);
      order(v2, v4), order(v3, v5);
      order(v1, v4), order(v3, v6);
      order(v1, v2), order(v3, v4), order(v5, v6);
      // A centre of 5 among 10, 20, 30, 40, 50, 60, 70 and 80 becomes 50.
      destination[Bytes(r, W) + static_cast<size_t>(c)] = v4;
    }
  }
  return true;
}

bool HBImgEnhAlgm::ZoomOut(const uint8_t* source, int32_t H, int32_t W, uint8_t* destination, int32_t H2, int32_t W2,
                           int32_t mode) {
  if (!source || !destination || H < 1 || W < 1 || H2 <= 0 || W2 < 1 || (mode != 0 && mode != 1))
    return EnhReport(">>>ZoomOut: invalid parameter.\n");
  HASSERT_TEXT(H / 2 == H2, "nHeightIn/2 == nHeightOut");
  HASSERT_TEXT(W / 2 == W2, "nWidthIn/2 == nWidthOut");
  const int32_t rows = std::min(H2, H / 2), cols = std::min(W2, W / 2);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < cols; ++j) {
      // Of the pixels 10, 20 over 30, 40, mode 0 keeps the lower right 40 and mode 1 the mean 25.
      // An odd last row or column is dropped.
      const uint8_t* in = source + Bytes(2 * i, W) + 2 * j;
      destination[Bytes(i, W2) + static_cast<size_t>(j)] =
          mode == 0 ? in[W + 1] : static_cast<uint8_t>((in[0] + in[1] + in[W] + in[W + 1]) >> 2);
    }
  return true;
}

bool HBImgEnhAlgm::ZoomIn(const uint8_t* source, int32_t H2, int32_t W2, uint8_t* destination, int32_t H, int32_t W,
                          int32_t mode) {
  return ZoomInWith(source, H2, W2, destination, H, W, mode);
}

bool HBImgEnhAlgm::ZoomIn(const int8_t* source, int32_t H2, int32_t W2, int8_t* destination, int32_t H, int32_t W,
                          int32_t mode) {
  return ZoomInWith(source, H2, W2, destination, H, W, mode);
}

bool HBImgEnhAlgm::Erode(int32_t type, const uint8_t* source, uint8_t* destination, int32_t H2, int32_t W2,
                         uint8_t* padded) {
  return ErodeWith(type, source, destination, H2, W2, padded);
}

bool HBImgEnhAlgm::Erode(int32_t type, const int8_t* source, int8_t* destination, int32_t H2, int32_t W2,
                         int8_t* padded) {
  return ErodeWith(type, source, destination, H2, W2, padded);
}

bool HBImgEnhAlgm::StructureRecognition(const uint8_t* half, uint8_t* mask, uint8_t* direction, int8_t* strength,
                                        int32_t H2, int32_t W2, double factor) {
  // The factor test is negated so that a NaN is refused too.
  if (!half || !mask || !direction || !strength || H2 <= 0 || W2 <= 0 || !(factor >= 0) ||
      Bytes(H2 + 4, W2 + 4) > m_maskPad.size() || Bytes(H2, W2) > m_magnitude.size())
    return EnhReport(">>>StructureRecognition: invalid parameter.\n");
  const size_t n = Bytes(H2, W2);
  std::memset(mask, 0, n);
  std::memset(direction, 0, n);
  std::memset(strength, 0, n);
  int32_t* magnitude = m_magnitude.data();
  std::memset(magnitude, 0, n * sizeof(int32_t));
  uint8_t* P = m_maskPad.data();
  Pad2(half, H2, W2, P);
  const int32_t S = W2 + 4;
  int32_t total = 0;
  for (int32_t r = 0; r < H2; ++r)
    for (int32_t c = 0; c < W2; ++c) {
      const uint8_t* p = P + Bytes(r + 2, S) + c + 2;
      const auto at = [p, S](int32_t dr, int32_t dc) { return static_cast<int32_t>(p[dr * S + dc]); };
      const int32_t C2 = 2 * at(0, 0);
      // Each response takes a line through the centre with total weight 4 and subtracts weight 4
      // on one side of it, so flat areas give 0. Responses 1 to 3 and 4 to 6 share their lines,
      // the falling diagonal, the vertical and the rising diagonal, and differ in the side
      // compared.
      const int32_t L1 = at(-1, -1) + at(1, 1) + C2;
      const int32_t L2 = at(-1, 0) + at(1, 0) + C2;
      const int32_t L3 = at(-1, 1) + at(1, -1) + C2;
      const int32_t R[6] = {
          L1 - 2 * (at(-2, 1) + at(-1, 2)),
          L2 - 2 * at(0, 2) - at(-1, 2) - at(1, 2),
          L3 - 2 * (at(2, 1) + at(1, 2)),
          L1 - 2 * (at(2, -1) + at(1, -2)),
          L2 - 2 * at(0, -2) - at(-1, -2) - at(1, -2),
          L3 - 2 * (at(-2, -1) + at(-1, -2)),
      };
      int32_t lo = R[0], hi = R[0], loLabel = 1, hiLabel = 1;
      for (int32_t k = 1; k < 6; ++k) {
        if (R[k] < lo) lo = R[k], loLabel = k + 1;
        if (R[k] > hi) hi = R[k], hiLabel = k + 1;
      }
      // Responses lie in -1020..1020, so the shift gives -128..127 and the halved strength fits
      // int8_t. A vertical line of 100 on 60 gives 400 - 240 = 160, then magnitude 20 and strength
      // 10.
      const int32_t mn = lo >> 3, mx = hi >> 3;
      const bool maxWins = std::abs(mx) >= std::abs(mn);
      const int32_t v = maxWins ? mx : mn;
      const int32_t label = maxWins ? hiLabel : loLabel;
      const size_t i = Bytes(r, W2) + static_cast<size_t>(c);
      strength[i] = static_cast<int8_t>(v >> 1);
      magnitude[i] = std::abs(v);
      total += magnitude[i];
      // Labels 4 to 6 fold onto 1 to 3 because the side no longer matters, just the line's
      // direction.
      direction[i] = static_cast<uint8_t>(label <= 3 ? label : label - 3);
    }
  // The threshold follows the frame: a mean magnitude of 8 with factor 1.5 marks cells from 12 up.
  // A flat frame has threshold 0, so its cells are all marked but carry strength 0.
  const double t = static_cast<double>(total) / static_cast<double>(n) * factor;
  for (size_t i = 0; i < n; ++i)
    if (static_cast<double>(magnitude[i]) >= t) mask[i] = 255;
  return true;
}

bool HBImgEnhAlgm::TissueProcess(const uint8_t* source, uint8_t* destination, int32_t H, int32_t W) const {
  if (!source || !destination || H <= 0 || W <= 0 || m_grayMap.size() != ENH_MAP_BYTES)
    return EnhReport(">>>TissueProcess: invalid parameter.\n");
  const size_t n = Bytes(H, W);
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += source[i];
  const int32_t m = static_cast<int32_t>(static_cast<double>(sum) / static_cast<double>(n) + 0.5);
  // Points at the column of the frame mean, so the loop steps by pixel value in rows of 256: with
  // mean 100, pixel 120 reads map[120 * 256 + 100].
  const uint8_t* G = m_grayMap.data() + std::clamp(m, 0, 255);
  for (size_t i = 0; i < n; ++i) destination[i] = G[static_cast<size_t>(source[i]) * 256];
  return true;
}

bool HBImgEnhAlgm::StructureProcess(const uint8_t* tissue, uint8_t* output, int32_t H, int32_t W, uint8_t* mask,
                                    uint8_t* direction, const int8_t* strength, int32_t H2, int32_t W2,
                                    int32_t erosionType) {
  if (!tissue || !output || !mask || !direction || !strength || H <= 0 || W <= 0 || H2 <= 0 || W2 <= 0 ||
      Bytes(H, W) > m_output.size() || Bytes(H2, W2) > m_erodedMask.size() || m_addGradMap.size() != ENH_MAP_BYTES)
    return EnhReport(">>>StructureProcess: invalid parameter.\n");
  const size_t n = Bytes(H, W);
  std::memset(output, 0, n);
  const auto cell = [W2](int32_t r, int32_t c) { return Bytes(r, W2) + static_cast<size_t>(c); };
  if (H2 >= 5 && W2 >= 5) {
    // Cell by cell in order: each cell sees what the cells before it
    // cleared or set.
    for (int32_t r = 2; r <= H2 - 3; ++r)
      for (int32_t c = 2; c <= W2 - 3; ++c) {
        int32_t all = 0, inner = 0;
        for (int32_t dr = -2; dr <= 2; ++dr) {
          const uint8_t* m = mask + cell(r + dr, c);
          const int32_t middle = m[-1] + m[0] + m[1];
          all += m[-2] + middle + m[2];
          if (dr >= -1 && dr <= 1) inner += middle;
        }
        // The ring is the 16 outer cells of the 5 x 5 window. An empty ring means that whatever
        // sits in the 3 x 3 middle is isolated, and it is cleared even when all nine cells are
        // set. Otherwise 1275 is 5 * 255, so a middle with at least five cells set fills its
        // centre.
        const int32_t ring = all - inner;
        if (ring == 0) {
          for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc) mask[cell(r + dr, c + dc)] = 0;
        } else if (inner >= 1275) {
          mask[cell(r, c)] = 255;
        }
      }
    // The vote of each cell's 5 x 5 window, in order, each cell seeing the
    // votes written before it. The window's count slides along the line:
    // a column leaves, a column comes, and the cell just decided is
    // counted again with its new direction.
    const auto code = [&](size_t i) { return (direction[i] & mask[i]) & 3; };
    for (int32_t r = 2; r <= H2 - 3; ++r) {
      int32_t count[4] = {0, 0, 0, 0};
      for (int32_t dr = -2; dr <= 2; ++dr)
        for (int32_t dc = 0; dc < 5; ++dc) ++count[code(cell(r + dr, dc))];
      for (int32_t c = 2; c <= W2 - 3; ++c) {
        // Strict comparisons let the lower direction win a tie. A window with no marked cell
        // yields 1, which stays hidden because the centre's mask is 0.
        int32_t winner = 1;
        if (count[1] < count[2]) winner = 2;
        if (count[winner] < count[3]) winner = 3;
        const size_t centre = cell(r, c);
        // The old code must leave the count before the direction changes; afterwards code() would
        // return the new one and the counts would drift.
        --count[code(centre)];
        direction[centre] = static_cast<uint8_t>(winner);
        ++count[code(centre)];
        if (c == W2 - 3) break;
        for (int32_t dr = -2; dr <= 2; ++dr) {
          --count[code(cell(r + dr, c - 2))];
          ++count[code(cell(r + dr, c + 3))];
        }
      }
    }
  }
  const size_t half = Bytes(H2, W2);
  if (erosionType >= 1 && erosionType <= 4) {
    Erode(erosionType, mask, m_erodedMask.data(), H2, W2, m_maskPad.data());
    Erode(erosionType, strength, m_erodedStrength.data(), H2, W2, m_strengthPad.data());
  } else {
    // Other types skip erosion but still fill the buffers, since the enlarging below reads from
    // them.
    std::memcpy(m_erodedMask.data(), mask, half);
    std::memcpy(m_erodedStrength.data(), strength, half);
  }
  // Mask and direction are repeated, not interpolated: averaging directions 1 and 3 would give 2,
  // a different line. Strength is a quantity, so it is interpolated.
  ZoomIn(m_erodedMask.data(), H2, W2, m_fullMask.data(), H, W, 0);
  ZoomIn(direction, H2, W2, m_fullDirection.data(), H, W, 0);
  ZoomIn(m_erodedStrength.data(), H2, W2, m_fullStrength.data(), H, W, 1);
  const uint8_t* A = m_addGradMap.data();
  for (size_t i = 0; i < n; ++i) {
    // The mask is 0 or 255, so the AND yields either 0 or the strength's own bits; the cast brings
    // the sign back, and -10 (0xF6) stays -10.
    const int32_t s = static_cast<int8_t>(static_cast<uint8_t>(m_fullStrength[i]) & m_fullMask[i]);
    output[i] = A[static_cast<size_t>(tissue[i]) * 256 + static_cast<size_t>(s + 128)];
  }
  // Indexed by direction code, matching the lines in StructureRecognition; entry 0 is not read
  // because code 0 is skipped.
  static constexpr int32_t kAlong[4][2][2] = {
      {{0, 0}, {0, 0}}, {{-1, -1}, {1, 1}}, {{-1, 0}, {1, 0}}, {{-1, 1}, {1, -1}}};
  for (int32_t r = 1; r + 1 < H; ++r)
    for (int32_t c = 1; c + 1 < W; ++c) {
      const size_t i = Bytes(r, W) + static_cast<size_t>(c);
      const int32_t code = (m_fullMask[i] & m_fullDirection[i]) & 3;
      if (code == 0) continue;
      const auto& d = kAlong[code];
      // The smoothing works in place, so the neighbour above has had its turn already while the
      // one below has not.
      const int32_t a = output[static_cast<size_t>(static_cast<int64_t>(i) + d[0][0] * W + d[0][1])];
      const int32_t b = output[static_cast<size_t>(static_cast<int64_t>(i) + d[1][0] * W + d[1][1])];
      // Neighbours 100 and 120 with centre 130 give (100 + 120 + 260) >> 2 = 120.
      output[i] = static_cast<uint8_t>(std::clamp((a + b + 2 * output[i]) >> 2, 0, 255));
    }
  return true;
}
