#pragma once
// The views of the time-line strips: the M trace with its time and depth
// axes, and the PW spectrum with its time axis, velocity axis, zero line
// with its unit, velocity labels, parameter area and angle row. The engine
// draws the strips; the views draw what stands around and over them.
//
// Axis flags of the layouts as these views read them. M (time axis group):
// optionA puts the time axis on top, optionC turns the depth labels away
// from the trace, optionD is the time ticks' side, placement puts the depth
// axis on the left. PW (trace axis group): optionA puts the time axis on
// top, scale.value1 non-zero puts the velocity axis on the left,
// scale.value2 and scale.value3 are its left and right offsets; the
// velocity labels always stand on the axis's outer side.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/component/imaging/views/HAMLineSet.h"
#include "zivudid/component/imaging/views/HImageAxes.h"
#include "zivudid/component/imaging/views/HImageParameterItem.h"
#include "zivudid/component/imaging/views/HImageViews.h"
#include "zivudid/component/imaging/views/HMarkParaAreas.h"
#include "zivudid/component/imaging/views/HMultiFuncLib.h"
#include "zivudid/component/imaging/views/HTimeLineScales.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

class HButton;
class HFocusMark;
class HMImgQueryProxy;
class HCMParaArea;
class HSTCGraph;
class HPwImgQueryProxy;
class HCwImgQueryProxy;
class HSinglePtn;

// The dots where the major ticks along one axis cross every tick of the
// other (the time marks over a strip).
class HAxisGrid : public HGraphGroup {
 public:
  static constexpr uint32_t kColor = 0xFEFEFE;
  HAxisGrid(HObject* parent, int32_t id) : HGraphGroup(parent, id, 0, 0) {}
  ~HAxisGrid() override;
  const char* GetClassName() const override { return "HAxisGrid"; }
  // The crossings strictly inside both scales, none on the axis lines.
  void DrawGrid(const HEquidistanceScale& across, const HEquidistanceScale& down, const HRect& area);
  void Clear();
  HSinglePtn* GetPattern() const { return m_pattern; }

 private:
  HSinglePtn* m_pattern = nullptr;
};

// The area of a time-line image: while its frozen trace is reviewed a
// small triangle under the strip stands at the column the player shows.
class H1DImageArea : public HImageArea {
 public:
  // A 7-pixel upward triangle on the bottom rows of a group that high.
  class HCurLineIndicator : public HGraphGroup {
   public:
    static constexpr uint32_t kColour = 0x00F000;
    HCurLineIndicator(HObject* parent, int32_t id, int32_t height, uint32_t colour = kColour);
    const char* GetClassName() const override { return "HCurLineIndicator"; }
    HSinglePtn* GetPattern() const { return m_pattern; }
    // The apex over the player's current column of an area that wide; a
    // trace shorter than the area is drawn flush right.
    void MoveToFrame(const HViewCinePlayer* player, int32_t areaWidth);

   private:
    HSinglePtn* m_pattern;
  };

  H1DImageArea(HObject* parent, int32_t id, const HViewImgQuery* proxy);
  ~H1DImageArea() override;
  void OnMail(HMessage& record) override;
  HCurLineIndicator* GetIndicator() const { return m_indicator; }

 private:
  void ShowCurLineIndicator(bool on);

  HCurLineIndicator* m_indicator = nullptr;
};

// The image areas of the strips: the engine draws into them, the views
// draw nothing of their own over them.
class HMImageArea : public H1DImageArea {
 public:
  using H1DImageArea::H1DImageArea;
  const char* GetClassName() const override { return "HMImageArea"; }
  void RefreshOverlay() override {}
};

class HDImageArea : public H1DImageArea {
 public:
  using H1DImageArea::H1DImageArea;
  const char* GetClassName() const override { return "HDImageArea"; }
  void RefreshOverlay() override {}
};

class HCwImageArea : public H1DImageArea {
 public:
  using H1DImageArea::H1DImageArea;
  const char* GetClassName() const override { return "HCwImageArea"; }
  void RefreshOverlay() override {}
};

// The axes of one time-line image: a time axis along the sweep, a value
// axis beside it, and the grid.
class HTimeLineAxis : public HChangeInterestedGraphGroup {
 public:
  // timeMarkChange: the change that switches the image's time marks;
  // speedAxis: the value axis is a spectrum's velocity axis.
  HTimeLineAxis(HObject* parent, int32_t id, const HViewImgQuery* face, int32_t timeMarkChange,
                bool speedAxis = false);
  ~HTimeLineAxis() override;
  const char* GetClassName() const override { return "HTimeLineAxis"; }
  // The sweep lays out the time axis again; the time marks show or clear
  // the grid.
  void OnMail(HMessage& record) override;
  // Lays out every part from the image's present values.
  virtual void RefreshAxes() = 0;
  virtual void LayoutTimeAxis() = 0;
  virtual bool TimeMarksShown() const = 0;
  HHorizontalAxis* GetTimeAxis() const { return m_time; }
  HVerticalAxis* GetValueAxis() const { return m_value; }
  HAxisGrid* GetGrid() const { return m_grid; }

 protected:
  HStripRect ImageRect() const;
  // Time ticks at the strip's bottom (or top) row, no labels.
  void PlaceTimeAxis(float msPerColumn, bool onTop, bool tickSide, bool valueAxisLeft, int32_t lift,
                     int32_t rectHeight);
  void UpdateGrid(bool shown);

  const HViewImgQuery* m_face;
  int32_t m_timeMarkChange;
  HHorizontalAxis* m_time = nullptr;
  HVerticalAxis* m_value = nullptr;
  HAxisGrid* m_grid = nullptr;
};

class HMImageAxis : public HTimeLineAxis {
 public:
  HMImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face, const HMImgQueryProxy* proxy,
              const HMImageViewLayout& layout);
  const char* GetClassName() const override { return "HMImageAxis"; }
  void OnMail(HMessage& record) override;
  void RefreshAxes() override;
  void LayoutTimeAxis() override;
  bool TimeMarksShown() const override;
  void SetLayout(const HMImageViewLayout& layout);
  void LayoutDepthAxis();

 private:
  const HMImgQueryProxy* m_proxy;
  HMImageViewLayout m_layout;
};

// The axes of a spectral strip (PW or CW): time along the sweep, velocity
// beside it in the image's range, the zero line with "cm/s" and the three
// velocity labels.
template <class Proxy, class Layout>
class HSpecImageAxis : public HTimeLineAxis {
 public:
  static constexpr uint32_t kUnitColor = 0xB4B4B4;
  HSpecImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face, const Proxy* proxy, const Layout& layout);
  ~HSpecImageAxis() override;
  const char* GetClassName() const override;
  void OnMail(HMessage& record) override;
  void RefreshAxes() override;
  void LayoutTimeAxis() override;
  bool TimeMarksShown() const override;
  void SetLayout(const Layout& layout);
  void LayoutVelocityAxis();
  // The zero line across the spectrum and "cm/s" beside it.
  void DrawBaseline();
  void SetLabels();
  int32_t GetBaselineY() const { return m_baselineY; }
  HSinglePtn* GetBaseline() const { return m_baseline; }
  HSinglePtn* GetUnitText() const { return m_unit; }
  HValueItem* GetLabel(int32_t index) const { return index >= 0 && index < 3 ? m_labels[index] : nullptr; }

 private:
  bool VelocityOnLeft() const { return m_layout.traceAxis.scale.value1 != 0; }
  HVelocityRun Run() const;

  const Proxy* m_proxy;
  Layout m_layout;
  HSinglePtn* m_baseline = nullptr;
  HSinglePtn* m_unit = nullptr;
  HValueItem* m_labels[3] = {};
  int32_t m_baselineY = -1;
};
using HPwImageAxis = HSpecImageAxis<HPwImgQueryProxy, HPwImageViewLayout>;
using HCwImageAxis = HSpecImageAxis<HCwImgQueryProxy, HCwImageViewLayout>;

// The velocity scale of a spectral strip as its image gives it now: the two
// ends in cm/s and whether the spectrum is turned over.
struct HSpecStripScale {
  float upper = 0, lower = 0;
  bool inverted = false;
};
using HSpecScaleSource = std::function<HSpecStripScale()>;

// The automatic calculation over a spectral strip (PW or CW) while it is on:
// the marked cycle between two lines, the live marker on the followed trace
// at the sweep's column, and the values measured on the last cycle found,
// in the strip's velocity. It follows the calculation on the idle ticks.
class HSpecAutoCalcView : public HGraphGroup {
 public:
  static constexpr uint32_t kColor = 0xFFFF00;
  // The image tool's strip kinds.
  static constexpr int16_t kPwStrip = 4, kCwStrip = 5;
  HSpecAutoCalcView(HObject* parent, int32_t id, const HViewImgQuery* face, int16_t strip, HSpecScaleSource scale);
  ~HSpecAutoCalcView() override;
  const char* GetClassName() const override { return "HSpecAutoCalcView"; }
  void OnMail(HMessage& record) override;
  // Redraws what moved since the last time (everything when forced).
  void Update(bool force);
  // The rows of a measured cycle: its bins in cm/s by the strip's velocity
  // range (upper - lower over 256 bins; flow away from the probe below
  // zero), the heart rate from the cycle's length; none when not measured.
  static std::vector<std::string> ValueTexts(const HSpecCycleMark& mark, float upper, float lower);
  int16_t GetStrip() const { return m_strip; }
  HSinglePtn* GetMarkLines() const { return m_lines; }
  HSinglePtn* GetLiveMarker() const { return m_live; }
  HSinglePtn* GetValues() const { return m_values; }
  const std::vector<std::string>& GetTexts() const { return m_texts; }

 private:
  HStripRect Strip() const;
  // The strip row of a bin of the turned spectrum (bin 255 at the top of
  // the upright strip).
  int32_t RowOf(const HStripRect& r, int32_t bin) const;
  void DrawMark(const HSpecCycleMark& mark);
  void DrawLive(const HSpecLiveMarker& live);

  const HViewImgQuery* m_face;
  int16_t m_strip;
  HSpecScaleSource m_scale;
  HSinglePtn* m_lines = nullptr;
  HSinglePtn* m_live = nullptr;
  HSinglePtn* m_values = nullptr;
  std::vector<std::string> m_texts;
  uint32_t m_serial = 0;
  bool m_drawn = false;
  HSpecCycleMark m_mark;
};

// The PW values beside the spectrum; the adjustable rows take the pointer
// only while the image is live.
class HPwParaArea : public HParaArea {
 public:
  static constexpr int32_t kGainFunction = IMG_FUNC_GAIN_PW;
  static constexpr int32_t kFrequencyFunction = 53484;
  static constexpr int32_t kVelocityFunction = 53465;
  static constexpr int32_t kGateSizeFunction = FUNC_PW_SAMPLE_VOLUME;
  static constexpr int32_t kWallFilterFunction = 53495;

  HPwParaArea(HObject* parent, int32_t id, const HPwImgQueryProxy* proxy, const HPwParaAreaSpec& spec,
              HDockGraphGroup* dock);
  ~HPwParaArea() override;
  const char* GetClassName() const override { return "HPwParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  HImageParameterItem* GetGainItem() const { return m_gain; }
  HImageParameterItem* GetFrequencyItem() const { return m_frequency; }
  HImageParameterItem* GetVelocityItem() const { return m_velocity; }
  HImageParameterItem* GetGateSizeItem() const { return m_gateSize; }
  HImageParameterItem* GetWallFilterItem() const { return m_wallFilter; }
  HValueItem* GetGatePosItem() const { return m_gatePos; }

 private:
  void ApplyLiveAccess();

  HPwParaAreaSpec m_pwSpec;
  const HPwImgQueryProxy* m_proxy;
  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_frequency = nullptr;
  HImageParameterItem* m_velocity = nullptr;
  HValueItem* m_gatePos = nullptr;
  HImageParameterItem* m_gateSize = nullptr;
  HImageParameterItem* m_wallFilter = nullptr;
};

// The CW values beside the spectrum: gain, frequency, pulse rate (which the
// scale sets), wall filter and gate depth; the adjustable rows take the
// pointer only while the image is live.
class HCwParaArea : public HParaArea {
 public:
  static constexpr int32_t kGainFunction = 53287;
  static constexpr int32_t kFrequencyFunction = 53485;
  static constexpr int32_t kScaleFunction = 53466;
  static constexpr int32_t kWallFilterFunction = 53496;

  HCwParaArea(HObject* parent, int32_t id, const HCwImgQueryProxy* proxy, const HCwParaAreaSpec& spec,
              HDockGraphGroup* dock);
  ~HCwParaArea() override;
  const char* GetClassName() const override { return "HCwParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  HImageParameterItem* GetPrfItem() const { return m_prf; }
  HImageParameterItem* GetFrequencyItem() const { return m_frequency; }
  HImageParameterItem* GetWallFilterItem() const { return m_wallFilter; }

 private:
  void ApplyLiveAccess();

  HCwParaAreaSpec m_cwSpec;
  const HCwImgQueryProxy* m_proxy;
  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_frequency = nullptr;
  HImageParameterItem* m_prf = nullptr;
  HImageParameterItem* m_wallFilter = nullptr;
  HValueItem* m_gatePos = nullptr;
};

// The M values beside the trace: gain, dynamic range and sweep speed; the
// probe area adds the frequency and the depth.
class HMParaArea : public HParaArea {
 public:
  static constexpr int32_t kFrequencyFunction = IMG_TOUCH_FREQUENCY;
  static constexpr int32_t kDepthFunction = IMG_TOUCH_DEPTH;
  static constexpr int32_t kGainFunction = 53288;
  static constexpr int32_t kDynamicFunction = 53357;
  static constexpr int32_t kSpeedFunction = 53361;

  HMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HMParaAreaSpec& spec,
             HDockGraphGroup* dock);
  ~HMParaArea() override;
  const char* GetClassName() const override { return "HMParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  HImageParameterItem* GetFrequencyItem() const { return m_frequency; }
  HImageParameterItem* GetDepthItem() const { return m_depth; }
  HImageParameterItem* GetGainItem() const { return m_gain; }
  HImageParameterItem* GetDynamicItem() const { return m_dynamic; }
  HImageParameterItem* GetSpeedItem() const { return m_speed; }

 protected:
  HMParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HMProbeParaAreaSpec& spec,
             HDockGraphGroup* dock);

 private:
  // The M area's rows; the probe area's add the frequency and the depth.
  template <class Spec>
  void BuildRows(const Spec& spec);
  void ApplyLiveAccess();

  const HMImgQueryProxy* m_proxy;
  HImageParameterItem* m_frequency = nullptr;
  HImageParameterItem* m_depth = nullptr;
  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_dynamic = nullptr;
  HImageParameterItem* m_speed = nullptr;
};

class HMProbeParaArea : public HMParaArea {
 public:
  HMProbeParaArea(HObject* parent, int32_t id, const HMImgQueryProxy* proxy, const HMProbeParaAreaSpec& spec,
                  HDockGraphGroup* dock)
      : HMParaArea(parent, id, proxy, spec, dock) {}
  const char* GetClassName() const override { return "HMProbeParaArea"; }
};

class HMImageView : public HLayoutImageView<HMImageViewLayout> {
 public:
  HMImageView(HObject* parent, int32_t id, const HMImageViewLayout& layout, int32_t imageId);
  ~HMImageView() override;
  const char* GetClassName() const override { return "HMImageView"; }
  void OnMail(HMessage& record) override;
  // The TGC curve closes itself (4047).
  void OnChildMail(HChildMessage& record) override;
  // The M probe area, then the M area.
  void DockDecorations(HDockGraphGroup* dock) override;
  HImageArea* CreateImageArea() override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  const HMImgQueryProxy* GetMProxy() const { return m_mProxy; }
  HMImageAxis* GetAxis() const { return m_axis; }
  HMProbeParaArea* GetProbeParaArea() const { return m_probeArea; }
  HMParaArea* GetParaArea() const { return m_area; }
  // Only in colour M, while the image shows its values.
  HCMParaArea* GetColorMParaArea() const { return m_colorMArea; }
  HFocusMark* GetFocusMark() const { return m_focusMark; }
  HSTCGraph* GetTgcGraph() const { return m_tgcGraph; }

 private:
  void PassToAreas(HMessage& record, bool probeOnly);
  // Made anew, or taken away outside colour M.
  void EnsureColorMArea();
  void UpdateFocusMark();
  void RefreshColorLegend();

  const HMImgQueryProxy* m_mProxy = nullptr;
  HMImageAxis* m_axis = nullptr;
  HMProbeParaArea* m_probeArea = nullptr;
  HMParaArea* m_area = nullptr;
  HCMParaArea* m_colorMArea = nullptr;
  HDockGraphGroup* m_paramDock = nullptr;
  HFocusMark* m_focusMark = nullptr;
  HSTCGraph* m_tgcGraph = nullptr;
  HTgcLevelsSeen m_tgcSeen;
};

// The axes of the anatomical M strips, one set per active sampling line at
// that line's strip: time along the strip at the trace's line period, depth
// down it along the line's length, the grid, and a line under the strip of
// the current sampling line.
class HAMImageAxis : public HChangeInterestedGraphGroup {
 public:
  static constexpr int32_t kLines = 3;
  HAMImageAxis(HObject* parent, int32_t id, const HViewImgQuery* face, const HAMImageViewLayout& layout);
  ~HAMImageAxis() override;
  const char* GetClassName() const override { return "HAMImageAxis"; }
  // The sweep lays out the time axes and the grids again; the time marks
  // the grids; a changed line set every part.
  void OnMail(HMessage& record) override;
  void SetLayout(const HAMImageViewLayout& layout);
  void Rebuild();
  void RebuildTimeAxes();
  void RebuildDepthAxes();
  void RebuildGrids();
  void DrawStripMarks();
  HHorizontalAxis* GetTimeAxis(int32_t line) const { return Valid(line) ? m_time[line] : nullptr; }
  HVerticalAxis* GetDepthAxis(int32_t line) const { return Valid(line) ? m_depth[line] : nullptr; }
  HAxisGrid* GetGrid(int32_t line) const { return Valid(line) ? m_grids[line] : nullptr; }
  HSinglePtn* GetStripMarks() const { return m_marks; }
  // The strip of line i on the screen; empty when the line has none.
  HStripRect StripOf(int32_t line) const;

 private:
  static bool Valid(int32_t line) { return line >= 0 && line < kLines; }
  HStripRect ImageRect() const;
  void CreateTimeAxis(int32_t line, const HStripRect& strip);
  void CreateDepthAxis(int32_t line, const HStripRect& strip);

  const HViewImgQuery* m_face;
  const HAMImgQuery* m_am;
  HAMImageViewLayout m_layout;
  HHorizontalAxis* m_time[kLines] = {};
  HVerticalAxis* m_depth[kLines] = {};
  HAxisGrid* m_grids[kLines] = {};
  HSinglePtn* m_marks = nullptr;
};

// The anatomical M values beside the strips: the gain of the B picture the
// trace is taken from, and the sweep speed when the layout shows its row.
// The rows take the pointer only while the image is live.
class HAMParaArea : public HParaArea {
 public:
  static constexpr int32_t kGainFunction = IMG_FUNC_GAIN, kSpeedFunction = HMParaArea::kSpeedFunction;
  HAMParaArea(HObject* parent, int32_t id, const HViewImgQuery* face, const HAMParaAreaSpec& spec,
              HDockGraphGroup* dock);
  ~HAMParaArea() override;
  const char* GetClassName() const override { return "HAMParaArea"; }
  void OnMail(HMessage& record) override;
  void RefreshValues() override;
  HImageParameterItem* GetGainItem() const { return m_gain; }
  HImageParameterItem* GetSpeedItem() const { return m_speed; }

 private:
  void ApplyLiveAccess();

  const HViewImgQuery* m_face;
  HImageParameterItem* m_gain = nullptr;
  HImageParameterItem* m_speed = nullptr;
};

// The anatomical M image's view: the strips' area with its newest-column
// marks, the axes of every strip and the AM values.
class HAMImageView : public HLayoutImageView<HAMImageViewLayout> {
 public:
  HAMImageView(HObject* parent, int32_t id, const HAMImageViewLayout& layout, int32_t imageId);
  ~HAMImageView() override;
  void OnMail(HMessage& record) override;
  void DockDecorations(HDockGraphGroup* dock) override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  HAMImageAxis* GetAxis() const { return m_axis; }
  HAMParaArea* GetParaArea() const { return m_paraArea; }

 private:
  void BuildParaArea();
  void EnsureAxis();
  // Points the bar the layout made at the strip's own map.
  void UpdateColorBar();

  HDockGraphGroup* m_dock = nullptr;
  HAMParaArea* m_paraArea = nullptr;
  HAMImageAxis* m_axis = nullptr;
};

class HPwImageView : public HLayoutImageView<HPwImageViewLayout> {
 public:
  static constexpr int32_t kAngleFunction = IMG_TOUCH_ANGLE;
  // The on-screen update button does what the panel's update key does.
  static constexpr int32_t kUpdateButtonId = 1381;
  HPwImageView(HObject* parent, int32_t id, const HPwImageViewLayout& layout, int32_t imageId);
  ~HPwImageView() override;
  const char* GetClassName() const override { return "HPwImageView"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void DockDecorations(HDockGraphGroup* dock) override;
  HImageArea* CreateImageArea() override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  const HPwImgQueryProxy* GetPwProxy() const { return m_pwProxy; }
  HPwImageAxis* GetAxis() const { return m_axis; }
  HPwParaArea* GetParaArea() const { return m_paraArea; }
  HImageParameterItem* GetAngleItem() const { return m_angle; }
  HButton* GetUpdateButton() const { return m_update; }
  HSpecAutoCalcView* GetAutoCalcShow() const { return m_autoCalc; }
  // Angles beyond 60 degrees either way show in the row's warning colour.
  static bool IsAngleWarning(int32_t angle) { return angle > 60 || angle < -60; }

 private:
  void UpdateAngle();
  void BuildParaArea();

  const HPwImgQueryProxy* m_pwProxy = nullptr;
  HDockGraphGroup* m_dock = nullptr;
  HPwParaArea* m_paraArea = nullptr;
  HPwImageAxis* m_axis = nullptr;
  HImageParameterItem* m_angle = nullptr;
  HButton* m_update = nullptr;
  HSpecAutoCalcView* m_autoCalc = nullptr;
};

// The CW strip's view: the spectrum's area and the automatic calculation
// over it, in the CW image's velocity scale.
class HCwImageView : public HLayoutImageView<HCwImageViewLayout> {
 public:
  HCwImageView(HObject* parent, int32_t id, const HCwImageViewLayout& layout, int32_t imageId);
  ~HCwImageView() override;
  const char* GetClassName() const override { return "HCwImageView"; }
  void OnMail(HMessage& record) override;
  HImageArea* CreateImageArea() override;
  void CreateDecorations() override;
  void RefreshDecorations() override;
  void DestroyDecorations() override;
  const HCwImgQueryProxy* GetCwProxy() const { return m_cwProxy; }
  HCwImageAxis* GetAxis() const { return m_axis; }
  HCwParaArea* GetParaArea() const { return m_paraArea; }
  HSpecAutoCalcView* GetAutoCalcShow() const { return m_autoCalc; }
  void DockDecorations(HDockGraphGroup* dock) override;

 private:
  void BuildParaArea();

  const HCwImgQueryProxy* m_cwProxy = nullptr;
  HDockGraphGroup* m_dock = nullptr;
  HCwParaArea* m_paraArea = nullptr;
  HCwImageAxis* m_axis = nullptr;
  HSpecAutoCalcView* m_autoCalc = nullptr;
};
