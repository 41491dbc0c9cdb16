#pragma once
// The scan-conversion inputs of the 8 image areas. Written on the
// application thread only (the image facades and the post-parameter
// records); the coefficient control reads them under the engine's lock.
#include <array>
#include <cstdint>

// Lengths share one physical unit and are divided by m_PixelSize; angles are
// radians. Geometries: 0 convex sector, 1 linear, 2 phased sector, any
// other value builds no table.
struct DscAreaParam {
  uint8_t m_bChanged = 0;
  uint8_t m_bTransChanged = 0;
  uint8_t m_bDirty = 0;
  int32_t m_BGeometry = 0;
  int32_t m_CGeometry = 0;
  float m_BRadius = 284.415588f;
  float m_CRadius = 284.415588f;
  float m_BHalfSpan = 0.63495266f;
  float m_CHalfSpan = 0.63495266f;
  float m_BWidth = 0.0f;
  float m_CWidth = 0.0f;
  float m_BSpare = 0.0f;
  float m_BSteerAngle = 0.0f;
  float m_CSteerAngle = 0.0f;
  int16_t m_BLineCount = 256;
  int16_t m_CLineCount = 256;
  int16_t m_CSampleCount = 256;
  int32_t m_TransValue1 = 0;
  int32_t m_TransValue2 = 0;
  float m_ZoomY = 1.0f;
  float m_ZoomX = 1.0f;
  float m_Scale = 1.0f;
  float m_Rotation = 0.0f;
  uint8_t m_bMirrorH = 0;
  uint8_t m_bMirrorV = 0;
  uint8_t m_bKeepZoomWindow = 0;
  float m_FacadeValue = 0.0f;
  float m_PixelSize = 0.0f;
  float m_SpareLength = 0.0f;
  float m_BSampleSpacing = 0.0f;
  float m_CSampleSpacing = 0.0f;
  float m_FaceOffset = 0.0f;
  float m_Radii[3] = {};      // steered start radius, apex distance, -
  float m_LinePitch[3] = {};  // steered pitch, unsteered pitch, -
  float m_SpareTriple[3] = {};
  float m_BStartDepth = 0.0f;
  float m_CStartDepth = 0.0f;
  int32_t m_Spare32 = 0;
  float m_SteerExtra = 0.0f;
  float m_StartCircleShift = 0.0f;
  // Where the frame's first and last B line lie among the m_BLineCount
  // lines across the face: the scan zoom fires its lines across its box
  // alone. Not above the first: the frame's lines span the face.
  float m_BFrameLines[2] = {};
  // The scan zoom's box on the scan image (pixels: left, top, right,
  // bottom): the picture shows it filled out, and the display zoom works
  // inside it. All 0 when there is none.
  int32_t m_ScanWindow[4] = {};
};

class HDscCoefParam {
 public:
  static constexpr int32_t kAreas = 8;

  static HDscCoefParam* GetInstance();
  virtual ~HDscCoefParam() = default;

  // Every area back to its starting values.
  void Reset();
  // The area's record (area 0..7); any other id gets a scratch record that no
  // area reads, so a stray id never writes outside the records.
  DscAreaParam& Area(int32_t area);

  bool IsChanged(int32_t area) { return Area(area).m_bChanged != 0; }
  void SetChanged(int32_t area, bool changed) { Area(area).m_bChanged = changed ? 1 : 0; }
  void SetTransChanged(int32_t area, bool changed) { Area(area).m_bTransChanged = changed ? 1 : 0; }
  void SetDirty(int32_t area, bool dirty) { Area(area).m_bDirty = dirty ? 1 : 0; }
  void SetScale(int32_t area, float scale);
  // Area 0's display scale as last set (what the shared image record shows).
  float GetReportedScale() const { return m_reportedScale; }

 private:
  HDscCoefParam() { Reset(); }
  std::array<DscAreaParam, kAreas> m_areas{};
  DscAreaParam m_scratch;
  float m_reportedScale = 1.0f;
};

// The colour box as its parameters keep it (lines of the displayed B lines,
// display points of mmPerPoint from the top) in the lines and samples of the
// colour scan, which the colour converter takes. The colour lines span the
// B lines' width.
// A B line of the face (lines of m_BLineCount across it) as a line of the
// area's frame, and back.
float FaceLineToFrameLine(const DscAreaParam& p, float line);
float FrameLineToFaceLine(const DscAreaParam& p, float line);

void DisplayBoxToColourScan(int32_t imgIndex, float mmPerPoint, float& firstLine, float& lastLine, int32_t& nearSample,
                            int32_t& farSample);
