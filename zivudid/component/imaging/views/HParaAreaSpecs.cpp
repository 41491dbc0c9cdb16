/*
 * Builds the layout values for the parameter areas, with each area's constructor describing one
 * area. The base constructor runs first: it stores the content height and the title and footer
 * flags, and Relayout turns them into a total height and the caption and footer cells. The derived
 * constructor then sets its caption and places its rows, either with Full at a pixel height or
 * with a split by row number followed by Caption2. Column width, colours and translated captions
 * are read at that moment and stored. A later Relayout renews caption and footer but leaves rows
 * and separators where they are.
 */
#include "zivudid/component/imaging/views/HParaAreaSpecs.h"

#include <algorithm>

#include "graphics/src/HCharsetCodec.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/component/imaging/views/HVolumeParameterToStr.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"

namespace {
// Pixels between the cells of a split row; halves and thirds take it off the width before
// dividing.
constexpr int32_t kSeparatorWidth = 7;
constexpr int32_t kRow = HItemSpecRecord::kRowHeight;
// Whether the B and M-probe frequency rows say "Frequency#01" or "Freq".
constexpr int32_t kProjectOptionFreqFigure = 5;

enum Caption : uint8_t { kAsWritten, kTranslated };

const char* CaptionText(const char* text, Caption how) { return how == kTranslated ? Translate(text) : text; }

// Gives a cell one row's height and the normal colours. Text and visibility stay as they were, so
// a placed cell still needs Full or Caption2 to show anything.
void PlaceCell(HItemLayout& item, int32_t x, int32_t y, int32_t width) {
  item.Place(x, y, width, kRow);
  item.foreColor = ParamItemNormalForeColor();
  item.backColor = ParamItemNormalBackColor();
}

// A full-width row at y, shown.
HValueItemLayout& Full(HValueItemLayout& item, int32_t y, const char* caption, Caption how) {
  // y is in pixels and already counts the caption row: 22 is the first row of a titled area, 0
  // that of an untitled one. The item is returned so that a caller can chain one more setting,
  // such as unit, decimals or width.
  PlaceCell(item, 0, y, ParaItemWidth());
  item.visible = true;
  item.text = CaptionText(caption, how);
  return item;
}

// For cells that a split has already placed: sets what the split leaves open and does not touch
// the position.
void Caption2(HValueItemLayout& item, const char* caption, Caption how) {
  item.visible = true;
  item.text = CaptionText(caption, how);
}

// The option is read while a description is being built, so one built earlier keeps its caption
// when the option changes.
const char* BFrequencyCaption() {
  return HProjectOption::GetInstance().GetValue(kProjectOptionFreqFigure) != 0 ? "Frequency#01" : "Freq";
}

// Rows count from 0. Row 1 lies at 44 with titleFlag 1 and at 22 with any other value.
int32_t RowY(int32_t row, int32_t titleFlag) { return kRow * (titleFlag == 1 ? row + 1 : row); }

// The probe rows that the B and the M-probe areas share, in one order.
void PlaceProbeRows(HValueItemLayout& frequency, HValueItemLayout& depth, HValueItemLayout& gain,
                    HValueItemLayout& dr) {
  // On screen the order is frequency, DR, gain, then depth at 110. The row at 88 is left free for
  // the caller: the B area puts its frame rate there, the M-probe area its VF.
  Full(frequency, 22, BFrequencyCaption(), kTranslated);
  Full(depth, 110, "Depth", kTranslated);
  Full(gain, 66, "Gain", kTranslated);
  Full(dr, 44, "DR", kTranslated);
}

// The volume areas' B and C percentages share one split row.
void SplitVolumeBC(HItemSpecRecord& spec, HValueItemLayout& b, HValueItemLayout& c, int32_t row) {
  // B gets the left cell and C the right one. The row number is counted below the caption, so row
  // 1 means y 44.
  spec.SplitRowInTwo(b, c, row, 1);
  Caption2(c, "C ", kAsWritten);
  Caption2(b, "B ", kAsWritten);
  c.unitText = b.unitText = "%";
}
}  // namespace

int32_t ParaItemWidth() { return Layout("PARAM_AREA_DOCK_WIDTH"); }
// An odd pixel stays unused at the right end: a width of 108 gives two cells of 50 around the
// 7-pixel separator, 107 in all.
int32_t ParaItemHalfWidth() { return std::max(0, (ParaItemWidth() - kSeparatorWidth) / 2); }
int32_t ParaItemThirdWidth() { return std::max(0, (ParaItemWidth() - 2 * kSeparatorWidth) / 3); }

// Relayout reads the height and both flags, so it has to follow their initialisation.
HItemSpecRecord::HItemSpecRecord(int32_t content, bool withTitle, bool withFooter)
    : contentHeight(content), hasTitle(withTitle), hasFooter(withFooter) {
  visible = true;
  Relayout();
}

// Content 110 with caption and footer gives 110 + 22 + 10 = 142. Each call resets the caption to
// the full width and empties the footer's text, so ShowTitle and ShowFooter also undo such
// settings made after construction.
void HItemSpecRecord::Relayout() {
  totalHeight = contentHeight + (hasTitle ? kRow : 0) + (hasFooter ? 10 : 0);
  const int32_t width = ParaItemWidth();
  title.visible = hasTitle;
  if (hasTitle) {
    PlaceCell(title, 0, 0, width);
  } else {
    title.Place(0, 0, 0, 0);
  }
  title.hAlign = 0;
  title.vAlign = 1;
  footer.visible = hasFooter;
  footer.text.clear();
  if (hasFooter) {
    PlaceCell(footer, 0, 0, width);
    // PlaceCell has just set a full row's height, so this must come after it. The footer cell
    // starts flat although the total height reserves 10 pixels for it.
    footer.height = 0;
  } else {
    footer.Place(0, 0, 0, 0);
  }
  footer.hAlign = 2;
  footer.vAlign = 1;
}

// With a column of 107 the cells start at 0 and 57 and the separator at 50. Each call appends a
// separator and none is removed here, so splitting the same row twice leaves two of them.
void HItemSpecRecord::SplitRowInTwo(HValueItemLayout& left, HValueItemLayout& right, int32_t row,
                                    int32_t titleFlag) {
  const int32_t y = RowY(row, titleFlag), half = ParaItemHalfWidth();
  separators.emplace_back().Place(half, y, kSeparatorWidth, kRow);
  PlaceCell(left, 0, y, half);
  PlaceCell(right, half + kSeparatorWidth, y, half);
}

void HItemSpecRecord::SplitRowInThree(HValueItemLayout& a, HValueItemLayout& b, HValueItemLayout& c, int32_t row,
                                      int32_t titleFlag) {
  // With a column of 134 a third is 40: cells start at 0, 47 and 94, separators at 40 and 87.
  const int32_t y = RowY(row, titleFlag), third = ParaItemThirdWidth();
  separators.emplace_back().Place(third, y, kSeparatorWidth, kRow);
  separators.emplace_back().Place(2 * third + kSeparatorWidth, y, kSeparatorWidth, kRow);
  PlaceCell(a, 0, y, third);
  PlaceCell(b, third + kSeparatorWidth, y, third);
  PlaceCell(c, 2 * third + 2 * kSeparatorWidth, y, third);
}

// Takes a row number where Full takes pixels, and leaves caption and visibility alone.
void HItemSpecRecord::PlaceFullRow(HValueItemLayout& item, int32_t row, int32_t titleFlag) {
  PlaceCell(item, 0, RowY(row, titleFlag), ParaItemWidth());
}

HAMParaAreaSpec::HAMParaAreaSpec() : HItemSpecRecord(66, true, true) {
  title.text = "[AM]";
  Full(gainItem, 22, "Gain", kTranslated);
  // The speed row has its place under the gain; a layout that wants it
  // shows it.
  Full(spareItem, 44, "Speed", kTranslated).visible = false;
}

HBParaAreaSpec::HBParaAreaSpec() : HItemSpecRecord(110, true, true) {
  title.text = "[B]";
  PlaceProbeRows(frequencyItem, depthItem, gainItem, drItem);
  // Without decimals HValueItem shows the value rounded to a whole number.
  Full(frameRateItem, 88, "FrameRate", kTranslated).decimals = 0;
}

HColorParaAreaSpec::HColorParaAreaSpec() : HItemSpecRecord(88, true, true) {
  title.text = "[C]";
  Full(gainItem, 44, "Gain", kTranslated);
  Full(frequencyItem, 22, "Frequency#01", kTranslated);
  Full(wallFilterItem, 66, "WallFilter", kTranslated);
  Full(velItem, 88, "Vel", kTranslated).unitText = "cm/s";
}

HCwMarkParaAreaSpec::HCwMarkParaAreaSpec() : HItemSpecRecord(22, true, true) {
  title.text = "[CW]";
  Full(svdItem, 22, "SVD", kAsWritten);
}

HCwParaAreaSpec::HCwParaAreaSpec() : HItemSpecRecord(88, true, true) {
  title.text = "CW";
  // Row 0 under the caption is y 22, so the full rows below begin at 44. The left cell is shown
  // with an empty caption.
  SplitRowInTwo(blankItem, gItem, 0, 1);
  Caption2(blankItem, "", kAsWritten);
  Caption2(gItem, "G", kAsWritten);
  Full(wfItem, 66, "WF ", kAsWritten);
  Full(svdItem, 88, "SVD", kAsWritten);
  Full(prfItem, 44, "PRF", kAsWritten).unitText = "k";
}

HDeliverParaViewSpec::HDeliverParaViewSpec() : HItemSpecRecord(198, true, true) {
  constexpr int32_t kCaptionWidth = 60, kRowWidth = 135;
  const char* const kCelsius = DegreeCelsiusText();
  title.text = Translate("Deliver");
  // Narrows the full-width cell that the base constructor gave the caption; the rows below get a
  // fixed width too, whatever the column's width is.
  title.width = kCaptionWidth;
  struct Row {
    HValueItemLayout* item;
    int32_t y;
    const char* caption;
  };
  // Nine rows of 22 pixels make up the content height of 198; a row added here needs the height
  // raised as well.
  for (const Row& r : {Row{&startItem, 22, "Start#01"}, Row{&painsStartItem, 44, "Pains Start"},
                       Row{&modeItem, 66, "Mode"}, Row{&waterItem, 88, "Water"}, Row{&diamItem, 110, "Diam"},
                       Row{&painsFreqItem, 132, "Pains Freq"}, Row{&painsStrengthItem, 154, "Pains Strength"},
                       Row{&settingTempItem, 176, "Setting Temp"}, Row{&realTempItem, 198, "Real Temp"}})
    Full(*r.item, r.y, r.caption, kTranslated).width = kRowWidth;
  waterItem.unitText = "ml";
  waterItem.decimals = 0;
  diamItem.unitText = "cm";
  painsFreqItem.unitText = "Hz";
  settingTempItem.unitText = kCelsius;
  realTempItem.unitText = kCelsius;
}

// No rows: the total height is the caption's 22 plus the footer's 10.
HEcgParaAreaSpec::HEcgParaAreaSpec() : HItemSpecRecord(0, true, true) { title.text = "ECG"; }

HMParaAreaSpec::HMParaAreaSpec() : HItemSpecRecord(88, true, true) {
  title.text = "[M]";
  Full(gainItem, 44, "Gain", kTranslated);
  Full(drItem, 22, "DR", kTranslated);
  Full(vfItem, 66, "VF", kTranslated);
}

HMProbeParaAreaSpec::HMProbeParaAreaSpec() : HItemSpecRecord(110, true, true) {
  title.text = "[M]";
  PlaceProbeRows(frequencyItem, depthItem, gainItem, drItem);
  Full(vfItem, 88, "VF", kTranslated);
}

HPwMarkParaAreaSpec::HPwMarkParaAreaSpec() : HItemSpecRecord(44, true, true) {
  title.text = "[PW]";
  Full(svdItem, 22, "SVD", kAsWritten);
  Full(svItem, 44, "SV", kAsWritten);
}

HPwParaAreaSpec::HPwParaAreaSpec() : HItemSpecRecord(132, true, true) {
  title.text = "[PW]";
  Full(frequencyItem, 22, "Frequency#01", kTranslated);
  Full(gainItem, 44, "Gain", kTranslated);
  Full(wallFilterItem, 66, "WallFilter", kTranslated);
  Full(svdItem, 110, "SVD", kAsWritten);
  Full(svItem, 132, "SV ", kAsWritten);
  Full(velItem, 88, "Vel", kTranslated).unitText = "cm/s";
}

// The loop bounds must match the array sizes in the header. The names are stored as strings in
// each description, so they stay as they were when it was built.
HVolumeNames::HVolumeNames() {
  const HVolumeParameterToStr& texts = HVolumeParameterToStr::GetInstance();
  for (int32_t i = 0; i < 3; ++i) volumeKindNames[i] = HVolumeParameterToStr::Text(texts.CaptureModeText, i);
  for (int32_t i = 0; i < 5; ++i) qualityNames[i] = HVolumeParameterToStr::Text(texts.QualityText, i);
  for (int32_t i = 0; i < 2; ++i) scanShapeNames[i] = HVolumeParameterToStr::Text(texts.ScanTypeText, i);
}

// The caption row is reserved but gets no text here. The three value rows have empty captions, so
// their value is all they show.
HVolumePreviewParaAreaSpec::HVolumePreviewParaAreaSpec() : HItemSpecRecord(110, true, true) {
  Full(valueItem1, 22, "", kAsWritten);
  SplitVolumeBC(*this, bItem, cItem, 1);
  Full(mItem, 66, "M ", kAsWritten);
  Full(valueItem2, 88, "", kAsWritten);
  Full(valueItem3, 110, "", kAsWritten);
}

HVolumeRenderParaAreaSpec::HVolumeRenderParaAreaSpec() : HItemSpecRecord(132, true, true) {
  Full(valueItem1, 22, "", kAsWritten);
  // Row 2 is y 66, just below the value rows at 22 and 44.
  SplitVolumeBC(*this, bItem, cItem, 2);
  Full(mItem, 88, "M ", kAsWritten);
  Full(valueItem3, 110, "", kAsWritten);
  Full(valueItem2, 44, "", kAsWritten);
  // Row 5 is y 132, the last of the six rows that the content height covers.
  SplitRowInTwo(valueItem4, zItem, 5, 1);
  Caption2(valueItem4, "", kAsWritten);
  Caption2(zItem, "Z ", kAsWritten);
}

// Without a caption the first row starts at 0 instead of 22.
HWVZoomParaAreaSpec::HWVZoomParaAreaSpec() : HItemSpecRecord(22, false, true) {
  Full(zoomItem, 0, "Zoom", kAsWritten).decimals = 2;
}

HZoomParaAreaSpec::HZoomParaAreaSpec() : HItemSpecRecord(44, false, true) {
  Full(zoomItem, 0, "Zoom", kTranslated);
  Full(tunovaItem, 22, "Tunova", kTranslated);
}
