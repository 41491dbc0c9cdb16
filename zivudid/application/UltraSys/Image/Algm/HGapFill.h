#pragma once
// Rebuilds a continuous PW sample stream from segments separated by gaps
// (while B or colour lines are fired): both neighbouring segments are wall
// filtered, cut at local extrema, the gap bridged with time-reversed,
// conjugated copies of the signal on either side, and the pieces joined by
// raised-cosine tapers. The output is one segment late.
#include <cstdint>
#include <vector>

class HGapFill {
 public:
  static constexpr int32_t kRecordBytes = 16;
  // Segment plus gap positions one call may carry.
  static constexpr int32_t kMaxPositions = 21070;

  HGapFill();
  virtual ~HGapFill() = default;
  // records: n records of the segment, then room for the gap positions.
  // False on the first call after construction or Reset (the segment is
  // only held) and for a call that breaks the limits; otherwise the first
  // outCount = n + previous gap records are the held segment and its gap,
  // filled.
  bool FillGap(uint8_t* records, int32_t* outCount, int32_t n, int32_t gap);
  void Reset() { m_calls = 0; }

  // Of the last fill: the cut in the previous segment, the cut in the next
  // one, and the taper length N.
  int32_t PrevCut() const { return m_prevCut; }
  int32_t NextCut() const { return m_nextCut; }
  int32_t TaperLength() const { return static_cast<int32_t>(m_window.size()); }

 private:
  struct Segment {
    std::vector<float> i, q;
    std::vector<uint16_t> flags;
  };
  struct Sample {
    float i = 0, q = 0;
    uint16_t flags = 0;
  };
  void LoadParameters();
  static void Read(const uint8_t* records, int32_t n, Segment& out);
  void WallFilter(std::vector<float>& x) const;
  int32_t FindPrevCut(const std::vector<float>& prev, int32_t n) const;
  int32_t FindNextCut(const std::vector<float>& next, int32_t n) const;
  void Fill(const Segment& prev, const Segment& next, int32_t n, std::vector<Sample>& out);

  int32_t m_projection = 40;
  int32_t m_baseOffset = 20, m_extraOffset = 0, m_searchLength = 20, m_distance = 1;
  int32_t m_adaptive = 1, m_halfTaper = 10, m_divisor = 8;
  float m_a[9] = {}, m_b[9] = {};
  std::vector<float> m_proj[6];
  std::vector<float> m_window;
  int32_t m_calls = 0;
  int32_t m_n = 0;
  int32_t m_gap = 0;
  std::vector<uint32_t> m_heldStamps;
  Segment m_held;
  std::vector<Sample> m_carry;
  int32_t m_prevCut = 0, m_nextCut = 0;
  int32_t m_carryLength = 0;
};
