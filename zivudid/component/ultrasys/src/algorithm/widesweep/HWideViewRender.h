#pragma once
// Draws the wide view's two views (0 the main view, 1 the navigation
// thumbnail) from the shared wide-view parameters: the 8-bit panorama
// zoomed, rotated about its centre, placed by the pan and cut to the view,
// then coloured through the wide view's colour table with its overlays (the
// newest frame's outline while the sweep runs, the navigation rectangle on
// the thumbnail), and handed to the output. Runs on the wide-view stage's
// thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/widesweep/HWidesweepPara.h"

namespace AuxImaging {

// Where a view's colour picture goes: rows of rowLength pixels for the
// screen rectangle [left, right) x [top, bottom).
class HWideViewOutput {
 public:
  virtual ~HWideViewOutput() = default;
  virtual void Show(const uint32_t* pixels, int32_t left, int32_t top, int32_t right, int32_t bottom,
                    int32_t rowLength) = 0;
};

class HWideViewRender {
 public:
  static constexpr uint32_t kNavBorder = 0x555555, kNavFrame = 0x00FF00;
  static constexpr int32_t kSpareRows = 10;

  // Draws through the parameters and the output (neither owned).
  HWideViewRender(HAuxImagePara& para, HWideViewOutput& output) : m_para(para), m_output(output) {}
  // newData false only colours again and draws the overlays.
  void Render(int32_t view, bool newData);
  void ClearViews();

  // The view's pictures as last made (tests and saving).
  const std::vector<uint8_t>& View8(int32_t view) const { return m_view8[Idx(view)]; }
  const std::vector<uint32_t>& View32(int32_t view) const { return m_view32[Idx(view)]; }
  static uint32_t StatusColour(int32_t status);

  // The sampling steps on their own (rows of src from the top, w x h).
  static uint8_t SampleBilinear(const uint8_t* src, int32_t w, int32_t h, double px, double py);
  static void ZoomBilinear(uint8_t* dst, int32_t zw, int32_t zh, const uint8_t* src, int32_t w, int32_t h, float z);
  static void RotateSample(uint8_t* dst, int32_t rw, int32_t rh, const uint8_t* src, int32_t w, int32_t h, double a);

 private:
  struct Cache {
    float zoom = -1.0F;
    std::vector<uint8_t> zoomed;
    int32_t zoomWidth = 0, zoomHeight = 0;
    int32_t angle = 720;
    std::vector<uint8_t> rotated;
    int32_t rotWidth = 0, rotHeight = 0;
    uint32_t serial = 0;
  };
  static int32_t Idx(int32_t view) { return view == 1 ? 1 : 0; }
  void DecideShown();
  bool ZoomRotate(int32_t v, const uint8_t* pano, int32_t w, int32_t h, int32_t& x, int32_t& y, int32_t& rw,
                  int32_t& rh);
  void Place(int32_t w, int32_t h, int32_t v, int32_t& x, int32_t& y) const;
  void ClipCopy(int32_t x, int32_t y, int32_t rw, int32_t rh, int32_t v);
  void Colourize(int32_t v);
  void ShowBlack(int32_t v);
  bool OverShownMainView(int32_t v) const;
  void Hand(int32_t v);
  void DrawLine(HAuxPoint a, HAuxPoint b, int32_t v, uint32_t colour);
  void DrawCorners(uint32_t colour);
  void DrawNavFrame();

  HAuxImagePara& m_para;
  HWideViewOutput& m_output;
  std::vector<uint8_t> m_view8[2];
  std::vector<uint32_t> m_view32[2];
  Cache m_cache[2];
  bool m_shown[2] = {false, false};
};

}  // namespace AuxImaging
