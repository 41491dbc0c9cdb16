#pragma once
// Parameter-area descriptions: what a parameter area beside an image shows
// and where - its caption, its height, and each row's cell, caption, unit and
// decimals. Plain values: the views' layout records embed them, the areas
// copy them and from then on only fill in values.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/imaging/views/HItemLayouts.h"

// Row cells follow the parameter column's width (the layout key
// PARAM_AREA_DOCK_WIDTH); a half or third cell is what is left after the
// 7-pixel separators, and never less than nothing.
int32_t ParaItemWidth();
int32_t ParaItemHalfWidth();
int32_t ParaItemThirdWidth();

struct HItemSpecRecord {
  static constexpr int32_t kRowHeight = 22;

  bool visible = false;
  std::string name;
  std::vector<HItemLayout> separators;
  std::string separatorText;
  int32_t width = 70;
  int32_t totalHeight = 0;
  int32_t contentHeight;
  bool hasTitle;
  bool hasFooter;
  HItemLayout title;
  HItemLayout footer;

  HItemSpecRecord(int32_t content, bool withTitle, bool withFooter);
  void Relayout();
  void ShowTitle(bool show) {
    hasTitle = show;
    Relayout();
  }
  void ShowFooter(bool show) {
    hasFooter = show;
    Relayout();
  }
  // titleFlag 1: the rows start under the caption.
  void SplitRowInTwo(HValueItemLayout& left, HValueItemLayout& right, int32_t row, int32_t titleFlag);
  void SplitRowInThree(HValueItemLayout& a, HValueItemLayout& b, HValueItemLayout& c, int32_t row,
                       int32_t titleFlag);
  void PlaceFullRow(HValueItemLayout& item, int32_t row, int32_t titleFlag);
};

struct HAMParaAreaSpec : HItemSpecRecord {
  HValueItemLayout gainItem, spareItem;
  HAMParaAreaSpec();
};

struct HBParaAreaSpec : HItemSpecRecord {
  HValueItemLayout frequencyItem, depthItem, gainItem, drItem, frameRateItem, spareItem;
  int32_t selector = 0;
  HBParaAreaSpec();
};

struct HColorParaAreaSpec : HItemSpecRecord {
  HValueItemLayout gainItem, frequencyItem, wallFilterItem, spareItem, velItem;
  int32_t selector = 0;
  HColorParaAreaSpec();
};

struct HCwMarkParaAreaSpec : HItemSpecRecord {
  HValueItemLayout svdItem;
  HCwMarkParaAreaSpec();
};

struct HCwParaAreaSpec : HItemSpecRecord {
  HValueItemLayout blankItem, gItem, wfItem, svdItem, prfItem;
  HCwParaAreaSpec();
};

struct HDeliverParaViewSpec : HItemSpecRecord {
  HValueItemLayout startItem, painsStartItem, modeItem, waterItem, diamItem, painsFreqItem, painsStrengthItem,
      settingTempItem, realTempItem;
  HDeliverParaViewSpec();
};

struct HEcgParaAreaSpec : HItemSpecRecord {
  HEcgParaAreaSpec();
};

struct HMParaAreaSpec : HItemSpecRecord {
  HValueItemLayout gainItem;
  HTextItemLayout textItem;
  HValueItemLayout drItem, spareItem, vfItem;
  bool selector = false;
  HMParaAreaSpec();
};

struct HMProbeParaAreaSpec : HItemSpecRecord {
  HValueItemLayout frequencyItem, depthItem, gainItem, drItem, spareItem, vfItem;
  int32_t selector = 0;
  HMProbeParaAreaSpec();
};

struct HPwMarkParaAreaSpec : HItemSpecRecord {
  HValueItemLayout svdItem, svItem;
  HPwMarkParaAreaSpec();
};

struct HPwParaAreaSpec : HItemSpecRecord {
  HValueItemLayout frequencyItem, gainItem, wallFilterItem, svdItem, svItem, velItem;
  HPwParaAreaSpec();
};

// The volume descriptions carry the names their values are shown with.
struct HVolumeNames {
  std::string volumeKindNames[3];
  std::string qualityNames[5];
  std::string scanShapeNames[2];
  HVolumeNames();
};

struct HVolumePreviewParaAreaSpec : HItemSpecRecord, HVolumeNames {
  HValueItemLayout valueItem1, cItem, bItem, mItem, valueItem2, valueItem3;
  HVolumePreviewParaAreaSpec();
};

struct HVolumeRenderParaAreaSpec : HItemSpecRecord, HVolumeNames {
  HValueItemLayout valueItem1, cItem, bItem, mItem, valueItem3, valueItem2, valueItem4, zItem;
  HVolumeRenderParaAreaSpec();
};

struct HWVZoomParaAreaSpec : HItemSpecRecord {
  HValueItemLayout zoomItem;
  HWVZoomParaAreaSpec();
};

struct HZoomParaAreaSpec : HItemSpecRecord {
  HValueItemLayout zoomItem, tunovaItem;
  int32_t selector = 0;
  HZoomParaAreaSpec();
};

// The B view's colour-map block (map name and percentages); it has no rows
// of its own yet, only its caption-less frame and selector.
struct HColorMapParaAreaSpec : HItemSpecRecord {
  int32_t selector = 0;
  HColorMapParaAreaSpec() : HItemSpecRecord(0, false, false) {}
};
