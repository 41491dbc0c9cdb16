#pragma once
// The rotatable cross cursors some drawers draw as guide lines or gauges,
// and the centimetre graduation of the intima-media gauge.
#include <cstdint>
#include <vector>

#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/framework/simulator/HRegion.h"

class HInGroupPtn;

class HCrossCursor {
 public:
  explicit HCrossCursor(const HRect& region) : m_region(region) {}
  virtual ~HCrossCursor() = default;
  // The region the lines run to the border of; the lines follow at once.
  void SetRegion(const HRect& region) {
    m_region = region;
    ComputeLines();
  }
  // The pattern the cross draws into: its drawer's, not owned.
  void SetPattern(HInGroupPtn* pattern) { m_pattern = pattern; }
  // Which of the two lines Show draws.
  void SetLineFlags(bool first, bool second) {
    m_firstShown = first;
    m_secondShown = second;
  }
  // The pattern erased and each line whose flag is set drawn into it,
  // dashed 8 on, 7 off.
  void Show();
  // Erases what the cross drew; the pattern stays with its drawer.
  void ClearPattern();
  // Degrees clockwise on the screen, kept within 0..359.
  virtual void SetAngle(int32_t angle);
  void Rotate(int32_t delta) {
    if (delta != 0) SetAngle(m_angle + delta);
  }
  void SetCentre(int32_t x, int32_t y);
  // Both at once, the lines worked out once.
  void SetAngleAndCentre(int32_t angle, int32_t x, int32_t y);
  virtual void ComputeLines();
  int16_t GetAngle() const { return m_angle; }
  HPoint GetCentre() const { return m_centre; }
  const HLine& GetFirstLine() const { return m_first; }
  const HLine& GetSecondLine() const { return m_second; }
  // Where the ray from the centre at the angle leaves the region.
  static HPoint BorderPoint(HPoint centre, int32_t angle, const HRect& region);

 protected:
  HRect m_region;
  HLine m_first, m_second;
  HPoint m_centre;
  int16_t m_angle = 0;
  HInGroupPtn* m_pattern = nullptr;
  bool m_firstShown = true, m_secondShown = true;
};

// A long line along the angle with a short cross line, both centred on the
// centre; ends beyond the region stop at its border.
class HJointCursor : public HCrossCursor {
 public:
  explicit HJointCursor(const HRect& region, int32_t first = 200, int32_t second = 10) : HCrossCursor(region), m_firstLength(first), m_secondLength(second) {
    ComputeLines();
  }
  void ComputeLines() override;
  void SetLengths(int32_t first, int32_t second) {
    m_firstLength = first;
    m_secondLength = second;
    ComputeLines();
  }

 private:
  int32_t m_firstLength, m_secondLength;
};

// Positions along the gauge's first line, in pixels from the centre on
// either side: the long ticks every centimetre, the short ones between.
struct HImtGraduation {
  std::vector<float> longTicks;
  std::vector<float> shortTicks;
};
// No ticks for a scale that is 0 or no number: there is no centimetre to
// mark, and dividing by it would run away.
HImtGraduation ImtGraduation(float mmPerPixel);
