#pragma once
// The automatic calculation of the spectral display: it follows one
// velocity trace line by line, finds each heart cycle (the systolic peak and
// the minima about it) and marks the last complete cycle on the strip, with
// the cycle's values for the measurements taken from it.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/application/UltraSys/Image/Algm/HDTraceDetector.h"

// Finds cycles in three traces: the upper peak, the lower peak mirrored
// onto the upper side and the dominant peak on the side with more flow.
class HDCycleDetector {
 public:
  static constexpr int32_t kSamples = 2000;

  // A found cycle, in samples back from the newest one, and as the line
  // numbers of its samples (the line that finds a cycle is not stored, so
  // the two counts part).
  struct Result {
    int32_t peakBack = 0, startBack = 0, endBack = 0;
    int64_t peakLine = 0, startLine = 0, endLine = 0;
  };

  // T ms per line; T <= 0 leaves the detector stopped.
  void Start(int32_t period);
  bool Started() const { return m_period > 0; }
  // Line number line's values; true with result when a cycle was found.
  bool Step(int32_t upper, int32_t lower, int32_t dominant, int32_t baseLine, int32_t side, int64_t line,
            Result& result);

  // Whether the upper trace holds at least as much flow as the lower one
  // over the samples kept (both about the base line): the side a dominant
  // cycle lies on.
  bool UpperDominates() const { return m_sumUpper >= m_sumLower; }
  int32_t Threshold() const { return m_threshold; }
  int32_t CycleLength() const { return m_length; }
  int32_t Count() const { return m_count; }

 private:
  void Add(int32_t upper, int32_t lower, int32_t dominant, int32_t baseLine, int64_t line);
  bool Search(const int16_t* x, int32_t& first, int32_t& last) const;
  void Drop(int32_t n);

  std::array<std::vector<int16_t>, 3> m_traces;
  std::vector<int64_t> m_lines;
  int64_t m_sumUpper = 0, m_sumLower = 0;  // about the base line, for the dominant choice
  int32_t m_count = 0;
  int32_t m_previousPeak = 0, m_peak = 1, m_searchStart = 2;
  int32_t m_length = 0, m_threshold = 200;
  int32_t m_period = -1;
};

// The cycle mark the strip shows: from one cycle start to the next.
struct HDCycleMark {
  bool valid = false, shown = false;
  int32_t startColumn = -1, endColumn = -1, length = 0, side = 1;
};

// What the calculation found for the marked cycle, in bins above the base
// line of its trace: peak systolic, end diastolic, time-averaged mean, and
// the pulsatility and resistance indices they give.
struct HDCycleValues {
  bool valid = false;
  int32_t peak = 0, endDiastole = 0;
  double mean = 0, pulsatility = 0, resistance = 0;
  int32_t lines = 0;
  int32_t cycles = 0;  // measured since the start
};

class HDAutoCalcKT30 {
 public:
  virtual ~HDAutoCalcKT30() = default;

  // Starts over with T ms per line, unless held; 0 when held.
  int32_t Initial(int32_t period);
  // One line's trace record at the strip column (area width wide; column
  // -1 when the strip has no track).
  void ProcessPeak(const HDTraceRecord& r, int32_t baseLine, int32_t side, int32_t width, int32_t column);
  void Restart(int32_t period);
  void SetEnabled(bool on) { m_enabled = on; }
  bool Enabled() const { return m_enabled; }
  void SetHold(bool on) { m_hold = on; }
  void SetHoldPosition(int32_t line) { m_holdPosition = line; }
  void SetHoldRange(int32_t first, int32_t last) { m_holdFirst = first, m_holdLast = last; }
  bool IsHeld() const { return m_hold && m_holdPosition >= m_holdFirst && m_holdPosition <= m_holdLast; }
  // A replayed range: a shown mark moves left with the range's start.
  void FollowRange(int32_t first, int32_t last, int32_t period);

  // The strip whose marks the tool shows (4 PW, 5 CW); until it is named
  // nothing is shown, and naming it shows this calculation's state there
  // instead of what an earlier one left.
  void SetKind(int16_t kind);
  const HDCycleMark& Mark() const { return m_mark; }
  const HDCycleMark& LiveMarker() const { return m_live; }
  const HDCycleValues& Values() const { return m_values; }
  // The six values of the live trace: upper, lower and dominant peak, upper,
  // lower and overall mean.
  const std::array<int16_t, 6>& LiveTrace() const { return m_liveTrace; }
  int32_t Side() const { return m_side; }
  const HDCycleDetector& Detector() const { return m_detector; }

 private:
  // The cycle between the last two starts, from the values kept.
  void Measure(int64_t startLine);
  // How many lines on each side of a flow's flank the analysis window's
  // span lifts the trace by (a window of four lines reaches about a line
  // and a half out).
  static constexpr int64_t kSpreadLines = 1;
  // A fade of the gate's blood: up to kFadeLines lines whose flow falls to
  // half or less of the lines on either side, where those hold at least
  // kFadeFloor bins (below, the dips are the noise's own).
  static constexpr int32_t kFadeLines = 3;
  static constexpr int32_t kFadeFloor = 4;
  static void PassOverFades(std::vector<int32_t>& flow);
  // The mark with its values, and the live marker, to the display.
  void ShowMark() const;
  void ShowLive(int32_t baseLine) const;

  HDCycleDetector m_detector;
  // The followed trace of the last lines, in bins above the base line, by
  // line number modulo its size.
  std::vector<int16_t> m_recent = std::vector<int16_t>(HDCycleDetector::kSamples);
  int64_t m_line = 0;
  int64_t m_startLine = -1;
  HDCycleMark m_mark, m_live;
  HDCycleValues m_values;
  std::array<int16_t, 6> m_liveTrace{};
  int32_t m_side = 1;
  bool m_enabled = false, m_hold = false;
  int32_t m_holdPosition = 0, m_holdFirst = 0, m_holdLast = -1;
  int32_t m_rangeFirst = -1, m_rangeLast = -1;
  int32_t m_previousStart = -1, m_previousSweep = 0, m_sweep = 0;
  int32_t m_column = -1;  // the strip's current column
  int32_t m_period = -1;
  int16_t m_kind = 0;
};
