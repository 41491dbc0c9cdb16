#pragma once
// The application's door to the auxiliary (wide-view) image: its zoom,
// rotation and pan, and the redraw request to the imaging thread that draws
// it after every change that alters the picture. Application thread only.
#include <cstdint>

class HAuxImgInterface {
 public:
  static constexpr float kMinZoom = 0.1f;
  static constexpr float kMaxZoom = 2.0f;

  static HAuxImgInterface& GetInstance();
  virtual ~HAuxImgInterface() = default;

  // Zoom 1, applied, the pan where it is; redrawn. Answers 1.
  float ResetZoom();
  // The zoom times factor, held to 0.1 .. 2.0 and applied; redrawn when it
  // changed.
  void ZoomBy(float factor, float& zoom);
  // The angle plus degrees, the remainder of 360 keeping its sign; redrawn
  // when it changed.
  void RotateBy(int32_t degrees, int32_t& angle);
  // The pan moved to (x, y); out the negated new pan. (0, 0) does nothing.
  void PanTo(int32_t x, int32_t y, int32_t& outX, int32_t& outY);
  // The line count of a line range; the point count the front end uploads.
  void SetLineRange(int32_t first, int32_t last, int32_t points);

  float GetZoom() const { return m_zoom; }
  int32_t GetAngle() const { return m_angle; }
  int32_t GetPanX() const { return m_panX; }
  int32_t GetPanY() const { return m_panY; }
  int32_t GetLineCount() const { return m_lines; }
  int32_t GetPointCount() const { return m_points; }
  bool IsZoomApplied() const { return m_zoomApplied; }
  void SetZoom(float zoom) { m_zoom = zoom; }
  void SetAngle(int32_t angle) { m_angle = angle; }

  // The redraw request (tests count it instead).
  using RedrawFn = void (*)();
  static RedrawFn SetRedraw(RedrawFn redraw);
  // The picture as it was at the start (tests).
  void Reset();

 private:
  HAuxImgInterface() = default;
  static void Redraw();

  float m_zoom = 1.0f;
  int32_t m_angle = 0;
  int32_t m_panX = 0, m_panY = 0;
  int32_t m_lines = 0, m_points = 0;
  bool m_zoomApplied = false;
};
