#include "zivudid/component/ultrasys/src/algorithm/HImgDisplayRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "zivudid/component/ultrasys/src/algorithm/HMappingImage.h"

namespace {
// Whether every entry of the palette is a gray (the same level in red, green
// and blue, nothing above), and then the levels.
bool GrayLevels(const uint32_t* palette, uint8_t* levels) {
  for (int32_t i = 0; i < 256; ++i) {
    const uint32_t level = palette[i] & 0xFF;
    if (palette[i] != level * 0x010101u) return false;
    levels[i] = static_cast<uint8_t>(level);
  }
  return true;
}

// out[i] = levels[from[i]] in red, green and blue, over n pixels. The levels
// are looked up a byte each and widened to pixels sixteen at a time: a
// quarter of the stores of a 32-bit palette lookup per pixel.
void GrayRun(uint32_t* out, const uint8_t* from, int32_t n, const uint8_t* levels) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 16 <= n; i += 16) {
    __m128i v = _mm_setzero_si128();
    const uint8_t* f = from + i;
    v = _mm_insert_epi16(v, levels[f[0]] | levels[f[1]] << 8, 0);
    v = _mm_insert_epi16(v, levels[f[2]] | levels[f[3]] << 8, 1);
    v = _mm_insert_epi16(v, levels[f[4]] | levels[f[5]] << 8, 2);
    v = _mm_insert_epi16(v, levels[f[6]] | levels[f[7]] << 8, 3);
    v = _mm_insert_epi16(v, levels[f[8]] | levels[f[9]] << 8, 4);
    v = _mm_insert_epi16(v, levels[f[10]] | levels[f[11]] << 8, 5);
    v = _mm_insert_epi16(v, levels[f[12]] | levels[f[13]] << 8, 6);
    v = _mm_insert_epi16(v, levels[f[14]] | levels[f[15]] << 8, 7);
    const __m128i pairs0 = _mm_unpacklo_epi8(v, v), pairs1 = _mm_unpackhi_epi8(v, v);
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_and_si128(_mm_unpacklo_epi16(pairs0, pairs0), rgb));
    _mm_storeu_si128(o + 1, _mm_and_si128(_mm_unpackhi_epi16(pairs0, pairs0), rgb));
    _mm_storeu_si128(o + 2, _mm_and_si128(_mm_unpacklo_epi16(pairs1, pairs1), rgb));
    _mm_storeu_si128(o + 3, _mm_and_si128(_mm_unpackhi_epi16(pairs1, pairs1), rgb));
  }
#endif
  for (; i < n; ++i) out[i] = levels[from[i]] * 0x010101u;
}

// The first byte of [a, b) that is not 0 (b when none is), and the last
// (a - 1 when none is); eight bytes a step over the black around a fan.
int32_t FirstNonZero(const uint8_t* p, int32_t a, int32_t b) {
  for (uint64_t w = 0; a + 8 <= b; a += 8) {
    std::memcpy(&w, p + a, sizeof w);
    if (w != 0) break;
  }
  while (a < b && p[a] == 0) ++a;
  return a;
}

int32_t LastNonZero(const uint8_t* p, int32_t a, int32_t b) {
  for (uint64_t w = 0; b - 8 >= a; b -= 8) {
    std::memcpy(&w, p + b - 8, sizeof w);
    if (w != 0) break;
  }
  while (b > a && p[b - 1] == 0) --b;
  return b - 1;
}

// The part of rect that lies on the target's frame.
HViewRect OnFrame(const HViewRect& rect, const HImgDisplayTarget& target) {
  return HViewRect{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, target.Width()),
                   std::min(rect.bottom, target.Height())};
}
}  // namespace

HImgDisplayRenderer* HImgDisplayRenderer::GetInstance() {
  static HImgDisplayRenderer instance;
  return &instance;
}

void HImgDisplayRenderer::SetTarget(uint32_t* pixels, int32_t width, int32_t height) {
  HOperationSystem::HLockGuard guard(m_lock);
  const bool usable = pixels && width > 0 && height > 0;
  m_memory.pixels = usable ? pixels : nullptr;
  m_memory.width = usable ? width : 0;
  m_memory.height = usable ? height : 0;
  m_target = usable ? &m_memory : nullptr;
  m_knownTarget = nullptr;
}

bool HImgDisplayRenderer::HasTarget() {
  HOperationSystem::HLockGuard hold(m_lock);
  return m_target != nullptr;
}

void HImgDisplayRenderer::SetTarget(HImgDisplayTarget* target) {
  HOperationSystem::HLockGuard guard(m_lock);
  m_target = target;
  // Another frame, or the same one after others drew into it meanwhile:
  // nothing of what it holds is known.
  m_knownTarget = nullptr;
}

template <class Fill>
bool HImgDisplayRenderer::Lend(const HViewRect& rect, Fill fill) {
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_target) return false;
  const HViewRect cut = OnFrame(rect, *m_target);
  if (cut.Width() <= 0 || cut.Height() <= 0) return false;
  int32_t pitch = 0;
  uint32_t* pixels = m_target->Lock(cut, &pitch);
  if (!pixels) return false;
  fill(pixels, pitch, cut);
  m_target->Unlock(cut);
  return true;
}

bool HImgDisplayRenderer::CopyFrame(uint32_t* out, int32_t width, int32_t height) {
  if (!out || width <= 0 || height <= 0) return false;
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_target) return false;
  const HViewRect cut = OnFrame(HViewRect{0, 0, width, height}, *m_target);
  if (cut.Width() <= 0 || cut.Height() <= 0) return false;
  int32_t pitch = 0;
  const uint32_t* pixels = m_target->Lock(cut, &pitch);
  if (!pixels) return false;
  for (int32_t y = 0; y < cut.Height(); ++y)
    std::memcpy(out + static_cast<size_t>(y) * width, pixels + static_cast<size_t>(y) * pitch,
                static_cast<size_t>(cut.Width()) * sizeof(uint32_t));
  // Read, not written: no row of the frame changed.
  const std::vector<int32_t> none(static_cast<size_t>(cut.Height()), 0);
  m_target->UnlockRows(cut, none.data(), none.data());
  return true;
}

void HImgDisplayRenderer::Clear(const HViewRect& rect, const HViewRect& keep) {
  Lend(rect, [&](uint32_t* pixels, int32_t pitch, const HViewRect& cut) {
    for (int32_t y = cut.top; y < cut.bottom; ++y) {
      const bool rowKept = y >= keep.top && y < keep.bottom;
      uint32_t* out = pixels + static_cast<size_t>(y - cut.top) * pitch;
      for (int32_t x = cut.left; x < cut.right; ++x)
        if (!rowKept || x < keep.left || x >= keep.right) out[x - cut.left] = 0;
    }
  });
}

void HImgDisplayRenderer::Blit(const uint32_t* pixels, const HViewRect& screen, int32_t rowLength) {
  if (!m_enabled || !pixels || rowLength < screen.Width()) return;
  const bool drawn = Lend(screen, [&](uint32_t* out, int32_t pitch, const HViewRect& cut) {
    for (int32_t y = cut.top; y < cut.bottom; ++y)
      std::memcpy(out + static_cast<size_t>(y - cut.top) * pitch,
                  pixels + static_cast<size_t>(y - screen.top) * rowLength + (cut.left - screen.left),
                  static_cast<size_t>(cut.Width()) * sizeof(uint32_t));
  });
  if (drawn) ++m_rendered;
}

void HImgDisplayRenderer::DrawQuarterTurned(const uint8_t* picture, int32_t pitch, const uint32_t* palette,
                                            const HViewRect& screen, const HViewRect& drawn, const HViewRect& zoom,
                                            bool flipH, bool flipV, bool clockwise, uint32_t* pixels,
                                            int32_t framePitch) {
  // Each screen pixel's offset from the window's middle turned back by the
  // quarter, then mirrored back, is its offset in the (scaled) window.
  const double cx = (screen.Width() - 1) / 2.0, cy = (screen.Height() - 1) / 2.0;
  const double sx = static_cast<double>(zoom.Width()) / screen.Width();
  const double sy = static_cast<double>(zoom.Height()) / screen.Height();
  for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
    uint32_t* out = pixels + static_cast<size_t>(y - drawn.top) * framePitch;
    const double v = y - screen.top - cy;
    for (int32_t x = drawn.left; x < drawn.right; ++x) {
      const double u = x - screen.left - cx;
      double px = clockwise ? v : -v, py = clockwise ? -u : u;
      if (flipH) px = -px;
      if (flipV) py = -py;
      const auto col = static_cast<int32_t>(std::floor((px + cx + 0.5) * sx));
      const auto row = static_cast<int32_t>(std::floor((py + cy + 0.5) * sy));
      out[x - drawn.left] = col < 0 || col >= zoom.Width() || row < 0 || row >= zoom.Height()
                                ? palette[0]
                                : palette[picture[static_cast<size_t>(zoom.top + row) * pitch + zoom.left + col]];
    }
  }
}

void HImgDisplayRenderer::Render(const uint8_t* picture, const HViewRect& zoom, const HViewRect& screen,
                                 const uint32_t* palette, int32_t pitch, bool flipH, bool flipV, float, bool,
                                 bool, int32_t quarterTurns) {
  if (!m_enabled || !picture || !palette || pitch < DSC_WIDTH) return;
  const int32_t turns = (quarterTurns % 4 + 4) % 4;
  // Half a turn is both mirrors about the middle.
  if (turns == 2) {
    flipH = !flipH;
    flipV = !flipV;
  }
  const bool across = turns == 1 || turns == 3;
  HOperationSystem::HLockGuard guard(m_lock);
  if (!m_target) return;
  const int32_t zl = std::clamp(zoom.left, 0, DSC_WIDTH);
  const int32_t zt = std::clamp(zoom.top, 0, DSC_HEIGHT);
  const int32_t zw = std::clamp(zoom.right, zl, DSC_WIDTH) - zl;
  const int32_t zh = std::clamp(zoom.bottom, zt, DSC_HEIGHT) - zt;
  const int32_t sw = screen.Width();
  const int32_t sh = screen.Height();
  if (zw <= 0 || zh <= 0 || sw <= 0 || sh <= 0) return;
  const HViewRect drawn = OnFrame(screen, *m_target);
  if (drawn.Width() <= 0 || drawn.Height() <= 0) return;
  int32_t framePitch = 0;
  uint32_t* pixels = m_target->Lock(drawn, &framePitch);
  if (!pixels) return;
  // Every row takes the same picture columns: worked out once, not with a
  // division per pixel.
  const int32_t width = drawn.Width();
  m_columns.resize(static_cast<size_t>(width));
  // A flipped picture reads its window from the other edge: the screen's
  // first column (row) shows the window's last one.
  for (int32_t x = drawn.left; x < drawn.right; ++x) {
    const auto at = static_cast<int32_t>(static_cast<int64_t>(x - screen.left) * zw / sw);
    m_columns[static_cast<size_t>(x - drawn.left)] = zl + (flipH ? zw - 1 - at : at);
  }
  const int32_t* columns = m_columns.data();
  // Unscaled and unmirrored across, the columns follow one another: each
  // row is one run of the picture through the palette (the common live
  // view, and the cheaper loop).
  const bool run = !flipH && zw == sw && !across;
  const bool gray = run && GrayLevels(palette, m_gray.data());
  // Which rows' stretches are known to hold the first colour outside them.
  const size_t rows = static_cast<size_t>(m_target->Height());
  m_left.resize(rows);
  m_right.resize(rows);
  m_rowKnown.resize(rows);
  const uint64_t writes = m_target->WritesSoFar();
  const bool keep = run && writes != 0 && m_target == m_knownTarget && writes == m_knownWrites &&
                    drawn.left == m_knownFrom && drawn.right == m_knownTo && palette[0] == m_knownColour;
  if (!keep) std::fill(m_rowKnown.begin(), m_rowKnown.end(), uint8_t{0});
  m_changedLeft.resize(static_cast<size_t>(drawn.Height()));
  m_changedRight.resize(static_cast<size_t>(drawn.Height()));
  if (across) {
    DrawQuarterTurned(picture, pitch, palette, screen, drawn, HViewRect{zl, zt, zl + zw, zt + zh}, flipH, flipV,
                      turns == 1, pixels, framePitch);
    for (int32_t y = drawn.top; y < drawn.bottom; ++y) {
      m_changedLeft[static_cast<size_t>(y - drawn.top)] = drawn.left;
      m_changedRight[static_cast<size_t>(y - drawn.top)] = drawn.right;
    }
  }
  for (int32_t y = across ? drawn.bottom : drawn.top; y < drawn.bottom; ++y) {
    const auto at = static_cast<int32_t>(static_cast<int64_t>(y - screen.top) * zh / sh);
    const uint8_t* row = picture + static_cast<size_t>(zt + (flipV ? zh - 1 - at : at)) * pitch;
    uint32_t* out = pixels + static_cast<size_t>(y - drawn.top) * framePitch;
    int32_t from = 0, to = width;  // the part of the row drawn
    if (run) {
      // Where this picture's row is not 0, and what is drawn: that and
      // what the last one left there.
      const uint8_t* bytes = row + columns[0];
      const int32_t a = FirstNonZero(bytes, 0, width), b = a < width ? LastNonZero(bytes, a, width) + 1 : a;
      const auto r = static_cast<size_t>(y);
      if (m_rowKnown[r]) {
        from = std::min(a < b ? a : width, m_left[r]);
        to = std::max(a < b ? b : 0, m_right[r]);
      }
      m_left[r] = a < b ? a : width;
      m_right[r] = a < b ? b : 0;
      m_rowKnown[r] = 1;
    }
    m_changedLeft[static_cast<size_t>(y - drawn.top)] = drawn.left + from;
    m_changedRight[static_cast<size_t>(y - drawn.top)] = drawn.left + to;
    if (from >= to) continue;
    if (run && gray) {
      GrayRun(out + from, row + columns[0] + from, to - from, m_gray.data());
    } else if (run) {
      const uint8_t* in = row + columns[0];
      for (int32_t i = from; i < to; ++i) out[i] = palette[in[i]];
    } else {
      for (int32_t i = 0; i < width; ++i) out[i] = palette[row[columns[i]]];
    }
  }
  m_knownWrites = m_target->UnlockRows(drawn, m_changedLeft.data(), m_changedRight.data());
  m_knownTarget = m_target;
  m_knownFrom = drawn.left;
  m_knownTo = drawn.right;
  m_knownColour = palette[0];
  // A scaled or mirrored picture keeps nothing known: it is drawn whole.
  if (!run) std::fill(m_rowKnown.begin(), m_rowKnown.end(), uint8_t{0});
  ++m_rendered;
  // The whole picture also goes to the shared block, when one is set up
  // and its reader took the last picture.
  HMappingImage& shared = HMappingImage::GetInstance();
  if (pitch == DSC_WIDTH && shared.View()) {
    shared.KeepPictureSize(DSC_WIDTH, DSC_HEIGHT);
    shared.WritePicture(picture, palette, DSC_PIXELS);
  }
}
