#pragma once
// The time-gain curve shown over the image's edge while the TGC sliders
// move: eight published levels (0..255) spread over the image's depth as a
// profile, drawn as a curve beside two short axes. It closes itself: once
// no new levels came for its timeout it asks its view, by child mail 4047,
// to take it away, and asks again on every later tick until the view does.
// Application thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HSTCGraph : public HGraphGroup {
 public:
  static constexpr int32_t kObjectId = 3907;
  static constexpr int32_t kCloseMail = 4047;
  static constexpr int32_t kLevels = 8;
  // Ticks of 10 ms without new levels before the curve asks to close.
  static constexpr uint16_t kTimeoutTicks = 150;
  static constexpr uint32_t kAxisColour = 0xB4B4B4;
  static constexpr uint32_t kTickColour = 0x000002;
  static constexpr uint32_t kCurveColour = 0xFEFEFE;

  // vertical: the curve runs down the graph (the depth down the image);
  // reversed: the levels run from the far end; oriented: a lying curve is
  // drawn from the right with its value axis at the right edge. levels:
  // the first eight levels, or none.
  HSTCGraph(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height, bool vertical, bool reversed,
            bool oriented = true, uint16_t timeout = kTimeoutTicks, const uint8_t* levels = nullptr);
  ~HSTCGraph() override;
  const char* GetClassName() const override { return "HSTCGraph"; }
  // The tick mail counts towards the timeout; the depth-gain's published
  // levels (data: eight bytes) replot the curve.
  void OnMail(HMessage& record) override;

  // Spreads n levels over the curve's length; nothing when the curve is
  // shorter than n.
  void SetProfile(const uint8_t* levels, int32_t n);
  const std::vector<uint8_t>& GetProfile() const { return m_profile; }
  bool IsVertical() const { return m_vertical; }
  bool IsReversed() const { return m_reversed; }
  uint16_t GetTickCount() const { return m_ticks; }
  const HSinglePtn* GetCurve() const { return m_curve; }

 private:
  void Bisect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  void Replot();
  void DrawAxes();

  uint16_t m_timeout;
  uint16_t m_ticks = 0;
  int32_t m_length;
  bool m_vertical, m_reversed, m_oriented;
  std::vector<uint8_t> m_profile;
  HSinglePtn* m_axes = nullptr;
  HSinglePtn* m_tickMarks = nullptr;
  HSinglePtn* m_curve = nullptr;
};

// The depth-gain levels a view last saw for its image: the curve shows when
// they move, not for the levels the image starts with or is given again (a
// start, another exam: the sliders stand where they stood).
class HTgcLevelsSeen {
 public:
  // True when the levels differ from the ones seen before; never for the
  // first levels or for none.
  bool Moved(const uint8_t* levels);

 private:
  std::array<uint8_t, HSTCGraph::kLevels> m_levels{};
  bool m_known = false;
};
