/*
 * Gives the layout records their starting values and turns layout keys into bar rectangles.
 * Constructors run base first, so a derived record adds to or overrides what its base has set. The
 * two geometry functions are a separate step on a finished record: they write positions, and for
 * the colour bar also label colours and alignment, and touch no visible flag themselves. Bar sizes
 * come wholly from the built-in set or wholly from the file, and one key decides which.
 */
#include "zivudid/component/imaging/views/HViewLayoutRecords.h"

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
// Scale-label colours are the program's own, not the skin's.
constexpr uint32_t kBarLabelForeColor = 11515125;
// The unit after an angle value: the font's degree glyph.
constexpr char kDegreeGlyph[] = "\x0C";

void SetAngleItem(HValueItemLayout& item, const char* text) {
  item.visible = true;
  item.text = text;
  item.unitText = kDegreeGlyph;
  item.width = 100;
  item.height = 20;
}

// The sizes the bars fall back to when the layout file does not give them.
struct BarSizes {
  int32_t colorWidth = 11;
  int32_t grayWidth = 5;
  int32_t barHeight = 128;
  int32_t labelWidth = 36;
  int32_t labelHeight = 20;
};

// The values fill BarSizes by position, so the keys must keep the order of its members. There is
// no fallback per key: one that is missing puts 0 in its member.
BarSizes BarSizesFromFile() {
  return {Layout("COLOR_BAR_WIDTH"), Layout("GRAY_BAR_WIDTH"), Layout("COLOR_BAR_HEIGHT"),
          Layout("COLOR_BAR_LABEL_WIDTH"), Layout("COLOR_BAR_LABEL_HEIGHT")};
}
}  // namespace

// The rows join without gaps, each upper bound being the next row's lower. A span of 3 lies in (2,
// 4): a tick every 0.2, and a group of 5 ticks covers 1.
HImageAxisScaleDemarcation DefaultDemarcationTable() {
  return {{0, 1, 0.05f, 4},         {1, 2, 0.1f, 5},        {2, 4, 0.2f, 5},         {4, 10, 0.5f, 4},
          {10, 20, 1, 5},           {20, 40, 2, 5},         {40, 100, 5, 4},         {100, 200, 10, 5},
          {200, 400, 20, 5},        {400, 1000, 50, 4},     {1000, 2000, 100, 5},    {2000, 4000, 200, 5},
          {4000, 10000, 500, 4}};
}

// The foreColor set here lasts only until SetColorBarGeometry replaces it with the layout key's
// value.
HColorBarLayout::HColorBarLayout() {
  for (HValueItemLayout* label : {&topLabel, &bottomLabel}) {
    label->visible = true;
    label->foreColor = kBarLabelForeColor;
    label->backColor = 0;
  }
}

HBarViewLayoutHead::HBarViewLayoutHead() {
  colorBar.barItem.visible = colorBar.grayBar.visible = colorBar.colorBar.visible = true;
  textItem.shown = true;
}

HBImageViewLayout::HBImageViewLayout() {
  depthAxis.visible = true;
  depthAxis.rightOffset = Layout("DEPTH_AXIS_R_OFFSET");
  depthAxis.leftOffset = Layout("DEPTH_AXIS_L_OFFSET");
  depthAxis.sizeA = 5;
  depthAxis.optionD = true;
  SetAngleItem(angleItem, Translate("Angle"));
}

HTimeLineViewLayout::HTimeLineViewLayout() {
  lineItem.visible = lineItem.optionD = true;
  timeAxis.visible = timeAxis.optionB = timeAxis.optionC = timeAxis.optionD = true;
}

// Defined here and not in the header, so the PW and CW constructors below are what instantiate it;
// a further Block needs its instantiation in this source file too.
template <class Block>
HTraceImageViewLayout<Block>::HTraceImageViewLayout(const char* angleText) {
  label2.text = "/";
  grayScale.visible = true;
  SetAngleItem(angleItem, angleText);
}

// The CW caption keeps its trailing blank and is not translated.
HPwImageViewLayout::HPwImageViewLayout() : HTraceImageViewLayout<HPwParaAreaSpec>(Translate("Angle")) {}
HCwImageViewLayout::HCwImageViewLayout() : HTraceImageViewLayout<HCwParaAreaSpec>("Angle ") {}

void SetColorBarGeometry(HColorBarLayout& layout, uint32_t index) {
  const BarSizes s = Layout("COLOR_BAR_WIDTH") == 0 ? BarSizes{} : BarSizesFromFile();
  const int32_t left = Layout("COMBO_BAR_LEFT");
  const uint32_t labelColor = static_cast<uint32_t>(Layout("COLOR_BAR_LABEL_COLOR"));
  // A pair takes two labels, the bar and a gap of 5. With the built-in sizes that is 2 * 20 + 128
  // + 5 = 173, so index 1 starts 173 pixels below index 0.
  const int32_t stride = 2 * s.labelHeight + s.barHeight + 5;
  const int16_t top = static_cast<int16_t>(Layout("COMBO_BAR_TOP") + static_cast<int32_t>(index) * stride);
  layout.colorBar.Place(left, top + s.labelHeight, s.colorWidth, s.barHeight);
  layout.grayBar.Place(left + s.colorWidth, top + s.labelHeight, s.grayWidth, s.barHeight);
  layout.topLabel.Place(left, top, s.labelWidth, s.labelHeight);
  layout.topLabel.vAlign = 2;
  layout.bottomLabel.Place(left, top + s.labelHeight + s.barHeight, s.labelWidth, s.labelHeight);
  layout.bottomLabel.vAlign = 0;
  for (HValueItemLayout* label : {&layout.topLabel, &layout.bottomLabel}) {
    label->foreColor = labelColor;
    label->hAlign = 0;
  }
}

// With the built-in sizes the item is 11 + 5 = 16 wide and 128 high and starts 20 below
// COMBO_BAR_TOP, level with the bars of stacking index 0.
void SetGrayScaleGeometry(HItemLayout& item) {
  // This one falls back on the gray width, not the colour width.
  const BarSizes s = Layout("GRAY_BAR_WIDTH") == 0 ? BarSizes{} : BarSizesFromFile();
  const int32_t top = Layout("COMBO_BAR_TOP");
  item.Place(Layout("COMBO_BAR_LEFT"), top + s.labelHeight, s.colorWidth + s.grayWidth, s.barHeight);
}
