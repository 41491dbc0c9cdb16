#pragma once
// The layout records of the image views: plain values that a display
// format's layouting fills and every view copies whole, so that the view and
// its parts (image area, axes, bars, parameter areas, labels) read only their
// own copy. Positions and sizes are screen pixels; missing layout keys read 0.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/imaging/views/HParaAreaSpecs.h"

// One row of an axis scale table: for a shown span inside (lower, upper) the
// axis puts a tick every step and groups count of them.
struct HDemarcation {
  float lower;
  float upper;
  float step;
  int32_t count;
};
// The rows of a scale table, by span.
using HImageAxisScaleDemarcation = std::vector<HDemarcation>;

// The table every axis layout starts with (13 rows from 0 to 10000).
HImageAxisScaleDemarcation DefaultDemarcationTable();

// Where a view wants its focus marks, from the image's right, left and top
// edges (the marks themselves stand 20 pixels right of these).
struct HFocusMarkLayout {
  int32_t rightOffset = 0;
  int32_t leftOffset = 0;
  int32_t topOffset = 0;
};

// The colour/gray bar pair with its two scale labels.
struct HColorBarLayout {
  HItemLayout barItem;
  HItemLayout grayBar;
  HItemLayout colorBar;
  HValueItemLayout topLabel;
  HValueItemLayout bottomLabel;
  HColorBarLayout();
};

// A shown title with four switches: the M views' line item, and the base of
// a plain axis.
struct HLineItemLayout {
  bool visible = false;
  std::string title;
  bool optionA = false;
  bool optionB = false;
  bool optionC = false;
  bool optionD = false;
};

struct HAxisLayout : HLineItemLayout {
  HImageAxisScaleDemarcation demarcation = DefaultDemarcationTable();
};

// An image axis: placement true puts a depth axis at the image's left edge
// moved by leftOffset, false at its right edge moved by rightOffset; sizeA is
// the length the axis adds to its extent.
struct HImageAxisLayout {
  bool visible = false;
  std::string title;
  bool optionA = false;
  bool optionB = false;
  bool placement = false;
  HImageAxisScaleDemarcation demarcation = DefaultDemarcationTable();
  int32_t rightOffset = 0;
  int32_t leftOffset = 0;
  int32_t reserved = 0;
  int32_t sizeA = 17;
  int32_t sizeB = 14;
  bool optionC = false;
  bool optionD = false;
};

// The head every view layout starts with; a view whose record is not
// visible is not created.
struct HViewLayoutHead {
  bool visible = true;
  std::string name;
  HItemLayout cineBar;
  HViewLayoutHead() { cineBar.visible = true; }
};

// Views with a colour/gray bar pair and a text item after the head.
struct HBarViewLayoutHead : HViewLayoutHead {
  HColorBarLayout colorBar;
  bool colorBarFlag1 = false;
  bool colorBarShown = false;
  HTextItemLayout textItem;
  HBarViewLayoutHead();
};

struct HBImageViewLayout : HBarViewLayoutHead {
  HAxisLayout lateralAxis;
  HImageAxisLayout depthAxis;
  HBParaAreaSpec bParams;
  HColorParaAreaSpec colorParams;
  HZoomParaAreaSpec statusParams;
  bool watchBothBImages = false;
  // Also the dock flag of the view.
  bool showParamAreas = true;
  int32_t markMImageId = 0;
  int32_t markPwImageId = 0;
  int32_t markCwImageId = 0;
  HValueItemLayout angleItem;
  // Colour-map name and percentages: no rows of their own yet.
  HColorMapParaAreaSpec colorMapParams;
  // Just inside the picture's edges, clear of the depth axis's labels.
  HFocusMarkLayout focusMarks{-20, -10, 0};
  HBImageViewLayout();
};

// The M and anatomical M views: a line item and a time axis after the bars.
struct HTimeLineViewLayout : HBarViewLayoutHead {
  HLineItemLayout lineItem;
  HImageAxisLayout timeAxis;
  bool endFlagA = false;
  HTimeLineViewLayout();
};

struct HMImageViewLayout : HTimeLineViewLayout {
  bool endFlagB = false;
  HMProbeParaAreaSpec mParams;
  HMParaAreaSpec mGainParams;
  HColorParaAreaSpec colorParams;
  // A colour M trace's scale is its pulse rate, in kHz.
  HMImageViewLayout() {
    colorParams.velItem.text = "PRF";
    colorParams.velItem.unitText = "k";
  }
};

struct HAMImageViewLayout : HTimeLineViewLayout {
  HAMParaAreaSpec amParams;
  HColorParaAreaSpec colorParams;
  HAMImageViewLayout() { lineItem.optionC = true; }
};

struct HTraceScaleLayout {
  bool visible = true;
  std::string title;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 30;
  int32_t value4 = 1;
  int32_t value5 = -5;
  int32_t value6 = 0;
  HImageAxisScaleDemarcation demarcation = DefaultDemarcationTable();
};

struct HTraceAxisLayout {
  bool visible = true;
  std::string title;
  int32_t mode = 0;
  bool optionA = false;
  bool traceFlag = true;
  HTraceScaleLayout scale;
  bool optionB = false;
};

// The trace views (PW and CW) share everything but their parameter block and
// the angle caption.
template <class Block>
struct HTraceImageViewLayout : HViewLayoutHead {
  HTraceAxisLayout traceAxis;
  HValueItemLayout label1;
  HValueItemLayout label2;
  HValueItemLayout label3;
  Block params;
  HItemLayout grayScale;
  HValueItemLayout angleItem;
  explicit HTraceImageViewLayout(const char* angleText);
};

struct HPwImageViewLayout : HTraceImageViewLayout<HPwParaAreaSpec> {
  HPwImageViewLayout();
};
struct HCwImageViewLayout : HTraceImageViewLayout<HCwParaAreaSpec> {
  HCwImageViewLayout();
};

struct HEcgImageViewLayout : HViewLayoutHead {
  HEcgParaAreaSpec ecgParams;
  HEcgImageViewLayout() { cineBar.visible = false; }
};

struct HPansweepImageViewLayout : HViewLayoutHead {
  HBParaAreaSpec bParams;
  HItemLayout grayScale;
  HWVZoomParaAreaSpec zoomParams;
  HPansweepImageViewLayout() { grayScale.visible = true; }
};

struct HVolumeRenderImageViewLayout : HViewLayoutHead {
  HVolumeRenderParaAreaSpec params;
  HItemLayout grayScale;
  int32_t endFlag = 1;
  HVolumeRenderImageViewLayout() { grayScale.visible = true; }
};

// Places the colour bar, the gray bar and the two labels from the layout
// keys; stacking index n moves them down by n bars.
void SetColorBarGeometry(HColorBarLayout& layout, uint32_t index);
// Places one combined gray-scale item from the layout keys.
void SetGrayScaleGeometry(HItemLayout& item);
