#pragma once
// The colour legend beside an image: a gray bar with the gray map and, while
// the image has a colour mode on, a colour bar with the colour map, with the
// two ends of the colour scale printed above and below. A lone bar takes the
// room of both when the two lie side by side or one above the other.
#include <cstdint>
#include <optional>

#include "zivudid/component/imaging/views/HViewImgQuery.h"
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HRectView.h"

class HValueItem;

// Where a bar asks for its map: mail mailId with param to objectId answers
// 256 colours (0x00RRGGBB), or none.
struct HMapSource {
  int32_t objectId = 0;
  int32_t mailId = 0;
  int16_t param = 0;
  int32_t flag = 0;
};

// The parameter a click on a bar steps, by what the bar shows: the colour
// flow's map (by the image's object id and its colour mode) or the grey or
// tint map (by the image kind; a PW image by its tissue mode). 0: none, the
// click does nothing.
int32_t ColourFlowBarParam(int32_t imageId, int32_t colourMode);
int32_t PseudoColorBarParam(int32_t imageKind, int32_t tissueMode);

// One bar of the legend, drawn top to bottom from the map's last entry to
// its first; without a map it draws nothing. A left click steps the map it
// shows to the next one, a right click to the one before.
class HColorMapBar : public HRectView {
 public:
  enum Kind : int16_t { kPseudoColour = 0, kColourFlow = 1 };
  HColorMapBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HColorMapBar"; }
  void SetSource(const HMapSource& source) { m_source = source; }
  const HMapSource& GetSource() const { return m_source; }
  // The image whose map a click steps; without one clicks do nothing.
  void SetStepTarget(const HViewImgQuery* proxy, Kind kind) {
    m_proxy = proxy;
    m_kind = kind;
  }
  int32_t GetMapParamId() const;
  void ReloadMap();
  bool HasMap() const { return m_hasMap; }
  uint32_t MapEntry(int32_t i) const { return m_map[i & 255]; }
  void Paint(HPainter& painter) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void OnTouchDown(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

 private:
  void StepMap(uint16_t operation);
  // A left press let go (button or touch): the next map.
  void ReleaseLeft();

  HMapSource m_source;
  uint32_t m_map[256] = {};
  bool m_hasMap = false;
  const HViewImgQuery* m_proxy = nullptr;
  Kind m_kind = kPseudoColour;
  bool m_leftPressed = false;
};

// The map entry a bar's pixel row shows: the top row the last entry, the
// bottom one the first, entries / height of them per row.
int32_t MapBarEntry(int32_t row, int32_t height, int32_t entries);

struct HBarRect {
  int32_t x, y, width, height;
  bool operator==(const HBarRect&) const = default;
};

// The rectangle a lone bar takes: the two bars joined when they share a
// column or a row and touch; none otherwise.
std::optional<HBarRect> MergedBarRect(const HBarRect& gray, const HBarRect& colour);

// Colour-map name classes: 3 for D..., 2 for P..., 5 for Q..., 1 for VR...,
// 4 for VV..., else 0.
int32_t ColorMapKind(const char* name);

class HComboColorBar : public HGraphGroup {
 public:
  // The legend's part of a view layout: the bar layout and its two switches.
  struct Layout {
    HColorBarLayout bars;
    bool colorBarFlag1 = false;
    bool colorBarShown = false;
  };

  HComboColorBar(HObject* parent, int32_t id, const HViewImgQuery* proxy, const Layout& layout);
  ~HComboColorBar() override;
  const char* GetClassName() const override { return "HComboColorBar"; }
  void OnMail(HMessage& record) override;

  void ApplyLayout(const Layout& layout);
  void RefreshBars();
  void SetGraySource(const HMapSource& source);
  void SetColorSource(const HMapSource& source);
  void UpdateScaleLabels();

  HColorMapBar* GetGrayBar() const { return m_grayBar; }
  HColorMapBar* GetColorBar() const { return m_colorBar; }
  HValueItem* GetTopLabel() const { return m_topLabel; }
  HValueItem* GetBottomLabel() const { return m_bottomLabel; }
  // Whether a label is meant to be seen (it may still wait for its screen).
  bool IsTopLabelVisible() const { return m_topVisible; }
  bool IsBottomLabelVisible() const { return m_bottomVisible; }

 private:
  void BuildBars();
  void ShowGrayBarOnly();
  void ShowColorBarOnly();
  // The lone bar of one kind: merged with the other's room unless the
  // layout keeps each bar in its own.
  void ShowOneBar(HColorMapBar*& keep, const HItemLayout& own, const HMapSource& source, HColorMapBar*& drop);
  void PlaceBar(HColorMapBar*& bar, const HBarRect& rect, const HMapSource& source);
  void EnsureLabel(HValueItem*& label, const HValueItemLayout& layout);
  void ShowLabels(bool show);
  void ShowLabel(HValueItem* label, bool& visible, bool show);
  int32_t ColorKind() const { return m_proxy ? m_proxy->GetColorKind() : 0; }

  Layout m_layout;
  HColorMapBar* m_grayBar = nullptr;
  HColorMapBar* m_colorBar = nullptr;
  HMapSource m_graySource;
  HMapSource m_colorSource;
  HValueItem* m_topLabel = nullptr;
  HValueItem* m_bottomLabel = nullptr;
  bool m_topVisible = false;
  bool m_bottomVisible = false;
  const HViewImgQuery* m_proxy;
};
