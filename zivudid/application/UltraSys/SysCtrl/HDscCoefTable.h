#pragma once
// The scan-conversion table of one image area: for every covered pixel of the
// 800 x 480 display picture, the two lines and two samples around it and
// their bilinear weights. One build makes one table (B or colour, one
// steering angle) in the sector (convex, phased) or the linear geometry;
// the coefficient control publishes the result into the engine.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

class HDscCoefTable {
 public:
  // One entry per display pixel at most: a build that would write more (the
  // boundary pixels a sector build puts in two line pairs) stops writing.
  static constexpr int32_t kEntries = DSC_PIXELS;
  // The UI record that asks a running build to stop (rotation of item
  // 0xB010).
  static constexpr int32_t kStopItem = 45072;
  static constexpr int32_t kStopAction = 4;

  // What a build with steering angle 0 for area 0 reports of the geometry.
  struct GeometryReport {
    int32_t kind = 0;  // 0 sector, 1 linear
    float span = 0.0f;
    float width = 0.0f;
  };

  HDscCoefTable();
  virtual ~HDscCoefTable() = default;

  // kind 0 convex, 2 phased, 1 linear; any other kind builds nothing.
  // Answers false when a stop request ended the build early.
  bool Build(int32_t kind, int32_t lineCount, float steerAngle, int32_t isColour, int32_t area);
  bool BuildSector(int32_t lineCount, float steerAngle, int32_t isColour, int32_t area, bool phased);
  bool BuildLinear(int32_t lineCount, float steerAngle, int32_t isColour, int32_t area);

  // Copies into the engine's record of the area; the caller holds the
  // engine's lock.
  void PublishB(int32_t area, int32_t slot);
  void PublishColour(int32_t area);

  const std::vector<DscCoefEntry>& BTable() const { return m_b; }
  const std::vector<DscCoefEntry>& ColourTable() const { return m_colour; }
  // Entries the last build wrote, in total and per line.
  int32_t EntryCount() const { return m_count; }
  const std::array<int32_t, DSC_MAX_LINES>& LineCounts() const { return m_lineCounts; }
  const std::array<HDscRowSpan, DSC_HEIGHT>& RowRanges() const { return m_rowRanges; }
  // Centred columns (-400..399) of the last unsteered sector B build.
  int32_t FootprintLeft(int32_t row) const { return m_footLeft[static_cast<std::size_t>(row)]; }
  int32_t FootprintRight(int32_t row) const { return m_footRight[static_cast<std::size_t>(row)]; }
  const GeometryReport& GetReport() const { return m_report; }

  // Shared with the depth parameter: 0 while the depth lies inside its
  // limits, 1 once it reached one (no stop checks then), 2 after a sector
  // build ran in state 1.
  static int32_t GetBuildState();
  static void SetBuildState(int32_t state);

 private:
  void Begin(bool isColour);
  // The list, with its kEntries entries (zero until written).
  static std::vector<DscCoefEntry>& Entries(std::vector<DscCoefEntry>& list);
  bool StopRequested() const;
  void Put(int32_t dst, int32_t line, int32_t sample, double S, double f);

  std::vector<DscCoefEntry> m_b;
  std::array<int32_t, DSC_MAX_LINES> m_lineCounts{};
  std::array<int32_t, DSC_HEIGHT> m_footLeft{};
  std::array<int32_t, DSC_HEIGHT> m_footRight{};
  std::vector<DscCoefEntry> m_colour;
  std::array<HDscRowSpan, DSC_HEIGHT> m_rowRanges{};
  std::array<int32_t, DSC_HEIGHT> m_rowLast{};
  GeometryReport m_report;
  std::vector<DscCoefEntry>* m_target = nullptr;
  int32_t m_count = 0;
};

// v rounded to the nearest integer, a half to the even one; from a million
// on either side (and for what is not a number) -1000000 or 1000000.
int32_t DscRoundEven(double v);

// The four weights of a pixel at fraction S between two lines and f between
// two samples, in units of 1/255, rounded, with the rounding left-over put on
// the largest so that they add up to 255.
void SetDscWeights(DscCoefEntry& entry, double S, double f);
