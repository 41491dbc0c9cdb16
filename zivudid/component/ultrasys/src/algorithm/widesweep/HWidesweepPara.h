#pragma once
// Everything the wide view (panorama) shares between its capture, its
// stitching, its renderer and the review: the capture geometry and region,
// the panorama, its rulers and colour table, and per view (0 the main view,
// 1 the navigation thumbnail) its rectangle, zoom, angle and pan, with the
// placement the renderer writes back. One instance per process; it has no
// lock of its own: a sweep (imaging thread) and the review's zoom, rotate
// and pan (application thread) never overlap.
//
// Also the two small interfaces of the panorama's stages: the scan converter
// of one captured frame and the progress sink.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace AuxImaging {

struct HAuxPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct HAuxViewPara {
  int32_t x = 0, y = 0, width = 0, height = 0;
  float zoom = 1.0F;
  int32_t angle = 0;
  int32_t panX = 0, panY = 0;
  bool on = false;
};

struct HAuxScale {
  int32_t count = 0;
  std::vector<int16_t> x, y;
  std::vector<int32_t> value;
};

class HAuxImagePara {
 public:
  static constexpr int32_t kMaxPanoramaBytes = 64 * 1024 * 1024;
  static constexpr int32_t kMaxScalePoints = 65536;
  static constexpr int32_t kFrameEntryBytes = 16;
  // The zoom of the main view, from the smallest to the largest.
  static constexpr float kMinZoom = 0.1F, kMaxZoom = 2.0F;
  // The lines the simulated hand slides the probe a frame (the stitching
  // finds the move from the pictures).
  static constexpr int32_t kSweepLinesPerFrame = 8;

  HAuxImagePara();
  virtual ~HAuxImagePara() = default;
  static HAuxImagePara& Instance();
  // Back to the state at construction (tests, and a fresh start of the mode).
  void ResetAll();

  // --- capture geometry (set on entering the mode)
  // Inclusive bounds inside view 0's picture; others are refused.
  void SetRoi(int32_t top, int32_t left, int32_t bottom, int32_t right);
  // Lines first..last of samples dots each.
  void SetLineRange(int32_t first, int32_t last, int32_t dots);
  int32_t RoiWidth() const { return m_RoiRight - m_RoiLeft + 1; }
  int32_t RoiHeight() const { return m_RoiBottom - m_RoiTop + 1; }
  // Where the B picture has its scan in view 0 (it may reach past the
  // view's edges): line firstLine on column left, lastLine on right, sample
  // firstSample on row top and lastSample on row bottom. A frame is then
  // converted as the B picture shows it, so that a pixel of the panorama
  // spans what a pixel of the B picture does. Without one (or after one
  // refused) the frame's lines fill the whole view. Each line of a frame
  // starts with lineLead bytes of header (its number, the frame counter),
  // no echo.
  struct HScanArea {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t firstLine = 0, lastLine = 0, firstSample = 0, lastSample = 0, lineLead = 0;
    bool set = false;
  };
  bool SetScanArea(const HScanArea& area);
  void ClearScanArea() { m_ScanArea = {}; }
  const HScanArea& ScanArea() const { return m_ScanArea; }

  // --- the panorama
  // False (nothing changed) when w x h is not a panorama this can hold.
  bool SetImage(const uint8_t* src, int32_t w, int32_t h);
  // The real-time form: the window of the source at (offX, offY) that the
  // view shows at the scale; the extent stays.
  bool SetImageWindow(const uint8_t* src, int32_t srcW, int32_t srcH, int32_t offX, int32_t offY, float scale);
  // {w, h, w x h bytes} as CopyImage writes it. A blob whose sizes do not
  // match the bytes given changes nothing (false).
  bool SetImageBlob(const uint8_t* blob, size_t bytes);
  const uint8_t* GetImage(int32_t& w, int32_t& h) const;
  // Changes whenever another panorama is held.
  uint32_t ImageSerial() const { return m_imageSerial; }
  // Writes at most 8 + w x h bytes; zeros when no image is held. Answers
  // the bytes written, 0 when out cannot hold them.
  size_t CopyImage(uint8_t* out, size_t capacity) const;
  size_t GetImageBlobSize() const { return static_cast<size_t>(m_ImageWidth) * m_ImageHeight + 8; }
  void ClearPanorama();

  // --- rulers (three)
  void ResizeScale(int32_t count, int32_t row);
  void SetScale(int32_t row, int32_t count, const int16_t* x, const int16_t* y, const int32_t* value);
  int32_t GetScaleCount(int32_t row) const;
  void GetScaleRaw(int32_t row, int16_t* x, int16_t* y, int32_t* value) const;
  // The ruler in view 0's screen coordinates.
  void GetScalePoints(int32_t row, int32_t count, int16_t* x, int16_t* y, int32_t* value) const;

  // --- views
  void SetViewRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t view);
  // The panorama in a picture's place (an empty place keeps it where it
  // was).
  void PlaceViews(int32_t x, int32_t y, int32_t width, int32_t height);
  // The navigation thumbnail's place on the screen, and whether it may
  // show at all (an empty place keeps it where it was).
  void SetNaviArea(bool on, int32_t x, int32_t y, int32_t width, int32_t height);
  void SetViewOn(bool on, int32_t view) { m_View[Clamp(view)].on = on; }
  const HAuxViewPara& View(int32_t view) const { return m_View[Clamp(view)]; }
  bool SetZoom(float zoom, int32_t view);
  // Moves view 0 so that its offset is (ox, oy), within the pan limits.
  bool Pan(int32_t ox, int32_t oy);
  // The new absolute angle of view 0 (0..359).
  bool Rotate(int32_t angle);
  float FitZoom(int32_t view);
  void ClampPan(int32_t& ox, int32_t& oy) const;
  void ClampToView(HAuxPoint& p, int32_t view) const;
  bool UpdateNavFrame();
  static void GetRotatedSize(int32_t& rw, int32_t& rh, int32_t w, int32_t h, int32_t angle);
  void MapCorners(HAuxPoint (&corners)[4]) const;
  // The user-interface steps: zoom by a factor (0.1..2.0), fit, 1:1.
  bool ZoomStep(float factor);
  void FitToView();
  void ActualSize();

  // --- colours, status, frame table
  bool SetBlackMap(const uint32_t* map, int32_t len);
  const uint32_t* BlackMap() const { return m_BlackMap; }
  // How the sweep goes at its newest frame (0 held, 1 following, 2 lost):
  // the stitching thread sets it, the application reads it for its prompts.
  void SetStatus(int32_t s) { m_Status.store(s); }
  int32_t GetStatus() const { return m_Status.load(); }
  void SetFrameTableSize(int32_t n);
  int32_t FrameTableSize() const { return m_FrameTableSize; }
  // Entry i of the frame table: the stitched frame's number in the cine
  // and the panorama column it stands at (the rest of the entry is zero).
  bool SetFramePlace(int32_t i, int32_t frame, int32_t x);
  bool GetFramePlace(int32_t i, int32_t& frame, int32_t& x) const;

  // Asks for a redraw of the wide view (the grey-map editor, the review);
  // the wide-view stage installs what does it.
  void Refresh();
  void SetRefresher(std::function<void()> f) { m_refresher = std::move(f); }
  int32_t RefreshCount() const { return m_refreshCount; }

  int32_t m_DotPerLine = 500;
  int32_t m_LineCount = 120;
  int32_t m_RoiLeft = 0, m_RoiTop = 6, m_RoiRight = 799, m_RoiBottom = 546;
  int32_t m_ImageWidth = 0, m_ImageHeight = 0;
  HAuxPoint m_Corner[4];
  int32_t m_ExtentWidth = 0, m_ExtentHeight = 0;
  HAuxPoint m_NavFrame[4];
  float m_FitZoom = 0.1F;
  int32_t m_PlaceX[2] = {0, 0}, m_PlaceY[2] = {0, 0};
  float m_RotOriginX[2] = {0, 0}, m_RotOriginY[2] = {0, 0};
  std::atomic<int32_t> m_Status{1};
  bool m_RealTime = false;
  bool m_NavEnabled = false;
  bool m_ActualSize = false;
  // How far the simulated hand's sweep moves the tissue between two frames
  // (pixels of the converted picture): what the stitching should find.
  double m_SweepStepPx = 25;

 private:
  static int32_t Clamp(int32_t view) { return view == 1 ? 1 : 0; }
  bool HoldImage(int32_t w, int32_t h);
  void TrimExtent(int32_t W, int32_t H);
  bool NavDecision();
  void CurrentOffset(int32_t& ox, int32_t& oy) const;

  std::vector<uint8_t> m_image;
  uint32_t m_imageSerial = 0;
  HAuxScale m_Scale[3];
  std::vector<uint8_t> m_frameTable;
  int32_t m_FrameTableSize = 0;
  uint32_t m_BlackMap[256] = {};
  HAuxViewPara m_View[2];
  HScanArea m_ScanArea;
  std::function<void()> m_refresher;
  int32_t m_refreshCount = 0;
};

// The scan converter of one captured frame: lines of m_DotPerLine samples
// in, a view-0 sized 8-bit picture out.
class HWidesweepDsc {
 public:
  virtual ~HWidesweepDsc() = default;
  virtual void Prepare() = 0;
  virtual void Convert(uint8_t* image, const uint8_t* lines) {
    (void)image;
    (void)lines;
  }
};

class HWidesweepProgress {
 public:
  virtual ~HWidesweepProgress() = default;
  virtual void SetProgress(int32_t kind, float value) = 0;
  virtual void NotifyProgress(int32_t value, int32_t kind) = 0;
};

}  // namespace AuxImaging
