#pragma once
// The panorama's view: the stitched picture's area with up to three curved
// scales along the paths the wide-view engine lays through the panorama
// (under the skin, the middle, the bottom), each a polyline with a tick
// every centimetre of path and a longer one every fifth. The scales follow
// the view's zoom, rotation and pan and its scale switch. Beside it the B
// values the panorama was swept with and, while it is zoomed, its zoom.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"

class HImageParameterItem;
class HSinglePtn;
class HValueItem;
class HWVImgQueryProxy;

// One curved scale drawn on an area.
class HCurveScale {
 public:
  static constexpr uint32_t kColour = 0xAFB4F5;
  // The box around the curve is this much wider on every side, room for
  // the ticks.
  static constexpr int32_t kMargin = 8;
  static constexpr int32_t kLongTick = 8, kShortTick = 4;
  // Ticks every kTickSpan (in the distance's unit times the scale value).
  static constexpr float kTickSpan = 10.0F;

  explicit HCurveScale(HGraphObject* area) : m_area(area) {}
  ~HCurveScale();
  HCurveScale(const HCurveScale&) = delete;
  HCurveScale& operator=(const HCurveScale&) = delete;

  // A new curve (points relative to the area) drawn again; the same curve
  // as before draws nothing.
  void SetCurve(int32_t count, const int16_t* x, const int16_t* y, const int32_t* distance, float scale);
  void Clear();
  void SetShown(bool on);
  bool IsShown() const { return m_shown; }
  HSinglePtn* GetPattern() const { return m_pattern; }
  const std::vector<int16_t>& GetTickPoints() const { return m_ticks; }
  // How often the curve was drawn.
  int32_t DrawCount() const { return m_draws; }

  // The indexes of the points that carry ticks: every scale's span of
  // distance, from the first point on; none when fewer than two result.
  static std::vector<int16_t> TickPoints(const std::vector<int32_t>& distance, float scale);
  // Half of a tick of half-length l across the chord (dx, dy).
  static void TickHalf(double dx, double dy, double l, double& hx, double& hy);

 private:
  void Draw();
  void DrawTicks();

  HGraphObject* m_area;
  HSinglePtn* m_pattern = nullptr;
  std::vector<int16_t> m_x, m_y;
  std::vector<int32_t> m_distance;
  float m_scale = 0;
  std::vector<int16_t> m_ticks;
  bool m_shown = false;
  int32_t m_draws = 0;
};

// The panorama's image area: its scales while the image's scale switch is
// on, fed from the image's traces as shown.
class HPansweepImageArea : public HImageArea {
 public:
  static constexpr int32_t kScales = 3;
  HPansweepImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  ~HPansweepImageArea() override;
  const char* GetClassName() const override { return "HPansweepImageArea"; }
  void OnMail(HMessage& record) override;
  void RefreshOverlay() override;
  HCurveScale* GetScale(int32_t i) const { return i >= 0 && i < kScales ? m_scales[i].get() : nullptr; }

 private:
  void Feed(int32_t i);
  const HWVImgQueryProxy* m_wide;
  std::unique_ptr<HCurveScale> m_scales[kScales];
};

// The B values of the sweep: frequency, depth, gain, dynamic range, frame
// rate (and image processing, hidden by default). The panorama is frozen,
// so its rows never take the pointer.
class HWVParaArea : public HParaArea {
 public:
  static constexpr int32_t kFrequencyFunction = 53267, kDepthFunction = IMG_TOUCH_DEPTH, kGainFunction = IMG_FUNC_GAIN,
                           kDynamicFunction = IMG_FUNC_DYNAMIC, kIpFunction = 53463;
  HWVParaArea(HObject* parent, int32_t id, const HWVImgQueryProxy* proxy, const HBParaAreaSpec& spec,
              HDockGraphGroup* dock);
  ~HWVParaArea() override;
  const char* GetClassName() const override { return "HWVParaArea"; }
  void RefreshValues() override;
  HImageParameterItem* GetDepthItem() const { return m_depth; }
  HValueItem* GetFrameRateItem() const { return m_frameRate; }

 private:
  const HWVImgQueryProxy* m_proxy;
  HBParaAreaSpec m_wvSpec;
  HImageParameterItem *m_frequency = nullptr, *m_depth = nullptr, *m_gain = nullptr, *m_dynamic = nullptr,
                      *m_ip = nullptr;
  HValueItem* m_frameRate = nullptr;
};

// The panorama's zoom while it is zoomed: the square of its zoom factor. It
// joins the parameter column only then, and tells the view so.
class HWVZoomParaArea : public HParaArea {
 public:
  HWVZoomParaArea(HObject* parent, int32_t id, const HWVImgQueryProxy* proxy, const HWVZoomParaAreaSpec& spec,
                  HDockGraphGroup* dock);
  ~HWVZoomParaArea() override;
  const char* GetClassName() const override { return "HWVZoomParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  HValueItem* GetZoomItem() const { return m_zoom; }
  bool IsInColumn() const { return m_inColumn; }

 private:
  void UpdatePresence();
  const HWVImgQueryProxy* m_proxy;
  HWVZoomParaAreaSpec m_zoomSpec;
  HDockGraphGroup* m_dock;
  HValueItem* m_zoom = nullptr;
  bool m_inColumn = false;
};

class HPansweepImageView : public HLayoutImageView<HPansweepImageViewLayout> {
 public:
  HPansweepImageView(HObject* parent, int32_t id, const HPansweepImageViewLayout& layout, int32_t imageId);
  const char* GetClassName() const override { return "HPansweepImageView"; }
  HImageArea* CreateImageArea() override;
  // The sweep's values, then the zoom's area below them.
  void DockDecorations(HDockGraphGroup* dock) override;
  // The zoom area joining the column takes the values' footer away.
  void OnChildNotify(HChildMessage& record) override;
  HWVParaArea* GetParaArea() const { return m_area; }
  HWVZoomParaArea* GetZoomArea() const { return m_zoomArea; }

 private:
  const HWVImgQueryProxy* m_wide;
  HWVParaArea* m_area = nullptr;
  HWVZoomParaArea* m_zoomArea = nullptr;
};
