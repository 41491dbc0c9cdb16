#pragma once
// Smoothing of an 8-bit map of angles (code x is x/256 of a turn, so 255
// and 0 are neighbours), as the colour-flow map inside the colour box is:
// values are averaged as unit vectors through cosine and sine tables and
// turned back into an angle, so that a mean across the wrap-around point
// stays there. Value 0 is empty; only pixels with enough non-empty
// neighbours take the vertical mean. Everything is table driven.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The byte cosine and sine of the 256 angle codes (127 cos + 128, rounded
// half up) and the angle code of every (cos, sin) byte pair, index
// cos * 256 + sin; the full turn maps to 255 there.
struct HPhaseTables {
  std::array<uint8_t, 256> cos{};
  std::array<uint8_t, 256> sin{};
  std::vector<uint8_t> angle;
  HPhaseTables();
};

class HCPhaseSmoothAlgm {
 public:
  static constexpr int32_t kWorkBytes = 131072;
  static constexpr int32_t kLevels = 10;

  HCPhaseSmoothAlgm();
  virtual ~HCPhaseSmoothAlgm() = default;

  // Smooths columns x0..x1 of lines y0..y1 of a frame of n lines of L bytes
  // in place; everything outside the work region becomes 0. A frame larger
  // than the work buffers, or a region outside it, is left as it is.
  void SmoothRegion(uint8_t* frame, int32_t L, int32_t n, int32_t x0, int32_t x1, float y0, float y1,
                    bool relativeColumns, int32_t iterations, int32_t level);

  // The steps, on a packed region of width x lines bytes.
  void MarkDense(uint8_t* marks, uint8_t* eligible, const uint8_t* source, int32_t width, int32_t lines) const;
  void PhaseMean5(uint8_t* result, const uint8_t* source, int32_t width, int32_t lines, int32_t iterations);
  void KernelSmooth(uint8_t* destination, const uint8_t* source, int32_t width, int32_t lines, int32_t level);

  const HPhaseTables& Tables() const { return m_tables; }

 private:
  void Layers(const uint8_t* source, size_t bytes);

  HPhaseTables m_tables;
  std::array<uint8_t, 1276> m_fifth{};
  std::vector<uint8_t> m_eligible, m_marks, m_cos, m_sin, m_result;
};
