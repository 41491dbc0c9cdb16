#pragma once
// The B lines shown: last line in the high half, first line in the low
// half, both in sixteenths of a line. By default the probe's range for the
// scan range and line density, panned by a kept offset; while B and colour
// share their width, the colour box's lines, taken over whenever the box
// moves. The B picture draws these lines alone.
#include <array>
#include <cstdint>

#include "zivudid/application/UltraSys/FeCalc/HFeParamFacade.h"
#include "zivudid/application/UltraSys/Para/HBScanPara.h"
#include "zivudid/application/UltraSys/Para/HDataParameter.h"
#include "zivudid/application/UltraSys/Para/HParaFunctions.h"
#include "zivudid/application/UltraSys/SysCtrl/HFeNotifier.h"

class HBDispLineRange : public HDataParameter {
 public:
  static constexpr int32_t kObjectId = FeNotice::kBDispLineRange, kMailId = FeNotice::kBDispLineRangeMail;
  // Take the colour box's lines over (while the width is shared); the
  // widest range of the density in the data (whole lines); the pan offset
  // (under the B steering's mail id).
  static constexpr int32_t kTakeOverMail = 24430, kWidestMail = 24425, kOffsetMail = HBSteer::kMailId;
  // The scan range the lines are chosen by, 3 its widest.
  static constexpr int32_t kScanRangeId = 3580, kScanRangeMail = 24350;
  explicit HBDispLineRange(HObject* parent);

  void OnMail(HMessage& record) override;
  void Clamp(int32_t&) override {}
  void ResetToDefault() override;
  void Recalculate() override;
  void Apply() override;

  // Lines to sixteenths, each rounded, last in the high half.
  static int32_t Pack(float first, float last);
  float FirstLine() const { return LowSixteenthsToFloat(static_cast<uint32_t>(m_value)); }
  float LastLine() const { return HighSixteenthsToFloat(static_cast<uint32_t>(m_value)); }
  float Offset() const { return m_offset; }

 private:
  static bool SameWidth();
  // The table's entry (whole lines) of a scan range and density.
  uint32_t Entry(int32_t scanRange, int32_t density) const;
  uint32_t Widest(int32_t density) const { return Entry(3, density); }
  void TakeOverColourLines();
  void OnOffsetMail(HMessage& record);
  void Pan(int32_t direction);
  void NoteNarrowed();

  int32_t m_density = 0;
  int32_t m_scanRange = 3;
  int32_t m_direction = 0;
  std::array<uint32_t, HFeParamFacade::kLineRanges> m_table{};
  int32_t m_previousDensity = 0;
  float m_offset = 0.0f;
  bool m_narrowed = true;
  // Set while the colour lines are being taken over: the box's own
  // notice of the change that follows is not taken again.
  bool m_takingOver = false;
};
