#pragma once
// The distance scales drawn along a B image: the depth axis beside it (or
// across it when the image is turned), and the spall axis down its middle
// for the spall caliper. Both work out where depth 0 and the displayed depth
// land on the screen through the view's coordinate converter, so rotation,
// flips and zoom move the scale with the picture. Labels are centimetres.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/component/imaging/views/HEquidistanceScale.h"
#include "zivudid/component/imaging/views/HChangeInterestedViews.h"
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRegion.h"

class HBCImgQueryProxy;
class HCoordiConvert;
class HPainterFont;
class HSinglePtn;

constexpr uint32_t AXIS_TICK_COLOR = 0xFFFFFF;

// A text's glyphs as points of a pattern, the pen at the line's top-left.
void AppendAxisText(HSinglePtn& pattern, HPainterFont& font, int32_t x, int32_t y, const std::string& text);

// One axis: ticks on a line (x of a vertical axis, y of a horizontal one),
// long and labelled every period-th, short between. The side byte set puts
// them left of (or above) the line; the style's side flip turns that round.
// Ticks and labels are point patterns over the axis rectangle, so the image
// beneath shows between them.
class HAxis : public HGraphGroup {
 public:
  HAxis(HObject* parent, int32_t id, bool vertical);
  ~HAxis() override;
  const char* GetClassName() const override { return "HAxis"; }
  void Show() override;
  void Hide() override;
  // A hidden axis stays hidden when its view is shown again.
  bool CanShow() override { return m_visible && HGraphGroup::CanShow(); }

  void SetLine(int32_t line) { m_line = static_cast<int16_t>(line); }
  int32_t GetLine() const { return m_line; }
  void SetSide(uint8_t side) { m_side = side; }
  uint8_t GetSide() const { return m_side; }
  const HAxisSpec& GetSpec() const { return m_spec; }
  void SetSpec(const HAxisSpec& spec) { m_spec = spec; }
  const HEquidistanceScale& GetScale() const { return m_scale; }
  void SetScale(const HEquidistanceScale& scale) { m_scale = scale; }
  // Screen rectangle the ticks and labels may cover.
  const HRect& GetAxisRect() const { return m_axisRect; }
  void SetAxisRect(const HRect& rect) { m_axisRect = rect; }
  // Screen rectangles of other images beside this one (the strips of a
  // time-line display): no tick stands in them; the labels go to the side
  // of the line where fewer would stand in them, and those are left out.
  void SetKeepClear(std::vector<HRect> rects) { m_keepClear = std::move(rects); }
  const std::vector<HRect>& GetKeepClear() const { return m_keepClear; }
  // Lays the present scale's ticks and labels into the patterns.
  virtual void DrawScale();
  void SetTickColor(uint32_t color);
  bool IsVertical() const { return m_vertical; }
  bool IsShownFlag() const { return m_visible; }
  HSinglePtn* GetTickPattern() const { return m_ticks; }
  HSinglePtn* GetLabelPattern() const { return m_labels; }

 protected:
  // Where a tick stands on the line.
  void ToPoint(const HEquidistanceScale::HScale& tick, int32_t& x, int32_t& y) const;
  virtual void TickGlyph(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick) const;
  virtual bool DrawsLabels() const { return true; }
  // Ticks and labels run towards smaller coordinates.
  bool TowardsLow() const { return (m_side != 0) != m_spec.sideFlip; }

 private:
  void DestroyPatterns();
  // A tick's label text and where it stands on the given side; false when
  // the tick gets none.
  bool LabelFor(const HEquidistanceScale::HScale& tick, bool towardsLow, std::string& text, HRect& rect) const;
  void DrawLabel(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick, bool towardsLow) const;
  bool IsKeptClear(const HRect& r) const;

  bool m_vertical;
  bool m_visible = false;
  int16_t m_line = 0;
  uint8_t m_side = 0;
  uint32_t m_color = AXIS_TICK_COLOR;
  HAxisSpec m_spec;
  HEquidistanceScale m_scale;
  HRect m_axisRect;
  std::vector<HRect> m_keepClear;
  HSinglePtn* m_ticks = nullptr;
  HSinglePtn* m_labels = nullptr;
};

class HVerticalAxis : public HAxis {
 public:
  HVerticalAxis(HObject* parent, int32_t id) : HAxis(parent, id, true) {}
  const char* GetClassName() const override { return "HVerticalAxis"; }
};

// The velocity axis of a spectrum: its zero line gets the long tick of a
// major value and never a label (the unit stands there).
class HDSpeedAxis : public HVerticalAxis {
 public:
  HDSpeedAxis(HObject* parent, int32_t id) : HVerticalAxis(parent, id) {}
  const char* GetClassName() const override { return "HDSpeedAxis"; }
  void DrawScale() override { DrawScaleWithZero(); }
  void DrawScaleWithZero();
};

class HHorizontalAxis : public HAxis {
 public:
  HHorizontalAxis(HObject* parent, int32_t id) : HAxis(parent, id, false) {}
  const char* GetClassName() const override { return "HHorizontalAxis"; }
};

// What the depth scale of an image is, before it is clipped to an axis.
struct HDepthRun {
  bool vertical = true;
  // Screen coordinate (along the run) of depth 0 and of the displayed depth.
  double zero = 0;
  double end = 0;
  // Millimetres per pixel and the physical depth of depth 0.
  double mmPerPixel = 0;
  double zeroMm = 0;
};

// The base of the image axes: a group over one B image that recomputes its
// scales on demand and on every depth change.
class HImageAxis : public HChangeInterestedGraphGroup {
 public:
  HImageAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
             const HBImageViewLayout& layout);
  const char* GetClassName() const override { return "HImageAxis"; }
  void OnMail(HMessage& record) override;
  virtual void RefreshScale() = 0;

  // Where the depth scale runs on the screen; false when the image gives no
  // scale (no geometry yet).
  static bool FindDepthRun(const HBCImgQueryProxy* proxy, HCoordiConvert* converter, HDepthRun& run);
  // Clips a run to [low, high] of the image; false when it lies wholly
  // outside. first/last and the signed pixels per centimetre come back.
  static bool ClipRun(const HDepthRun& run, int32_t low, int32_t high, int32_t& first, int32_t& last,
                      float& perCm);

 protected:
  // The vertical depth scale on the line x: scale and style set on axis,
  // true when it is to be shown in rect.
  bool ScaleVertical(HAxis* axis, int32_t lineX);
  // Sets the rectangle when it moved, then draws the ticks.
  static void PlaceAndDraw(HAxis* axis, const HRect& rect);

  const HBCImgQueryProxy* m_proxy;
  HCoordiConvert* m_converter;
  HBImageViewLayout m_layout;
};

class HBImageAxis : public HImageAxis {
 public:
  HBImageAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
              const HBImageViewLayout& layout);
  ~HBImageAxis() override;
  const char* GetClassName() const override { return "HBImageAxis"; }
  void RefreshScale() override;
  void SetLayout(const HBImageViewLayout& layout);
  void UpdateHorizontalAxis();
  void UpdateVerticalAxis();
  HHorizontalAxis* GetHorizontalAxis() const { return m_horizontal; }
  HVerticalAxis* GetVerticalAxis() const { return m_vertical; }

 private:
  void RebuildAxes();
  // The shown strips beside this B image: of the images the layout pairs
  // with it and of the anatomical M images.
  std::vector<HRect> StripRects() const;
  HRect VerticalAxisRect() const;
  HRect HorizontalAxisRect() const;

  HHorizontalAxis* m_horizontal = nullptr;
  HVerticalAxis* m_vertical = nullptr;
};

// Small green crosses down the image's middle with a larger marker at the
// middle of the visible span; no labels.
class HSpallAxis : public HAxis {
 public:
  static constexpr uint32_t kColor = 0x00FF00;
  static constexpr uint32_t kMarkerColor = 0xEEFF00;
  HSpallAxis(HObject* parent, int32_t id);
  ~HSpallAxis() override;
  const char* GetClassName() const override { return "HSpallAxis"; }
  void DrawScale() override;
  void Show() override;
  void Hide() override;
  HSinglePtn* GetMarker() const { return m_marker; }

 protected:
  void TickGlyph(HSinglePtn& pattern, const HEquidistanceScale::HScale& tick) const override;
  bool DrawsLabels() const override { return false; }

 private:
  HSinglePtn* m_marker = nullptr;
};

class HBSpallAxis : public HImageAxis {
 public:
  HBSpallAxis(HObject* parent, int32_t id, const HBCImgQueryProxy* proxy, HCoordiConvert* converter,
              const HBImageViewLayout& layout);
  ~HBSpallAxis() override;
  const char* GetClassName() const override { return "HBSpallAxis"; }
  void OnChildNotify(HChildMessage& record) override;
  void RefreshScale() override { UpdateSpallAxis(); }
  void SetLayout(const HBImageViewLayout& layout);
  void SetShown(bool shown);
  bool IsShownFlag() const { return m_shown; }
  void UpdateSpallAxis();
  // The axis line x and the first tick's pixel.
  void GetFirstTick(int16_t& x, int16_t& y) const;
  HSpallAxis* GetSpallAxis() const { return m_axis; }

 private:
  void RebuildSpallAxis();
  HRect SpallAxisRect() const;

  HSpallAxis* m_axis = nullptr;
  bool m_shown = false;
  int32_t m_firstTick = 0;
  HRect m_clip;
};
