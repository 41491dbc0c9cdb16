#include "zivudid/component/imaging/views/HComboColorBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zivudid/application/UltraSys/Para/HParameter.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {
// Scale labels and how the image answers about its colour map.
constexpr uint16_t kQueryParam = 9;
constexpr int32_t kInvertQueryColor = 24995;
constexpr int32_t kInvertQueryPower = 24997;
constexpr int32_t kInvertQueryTissueVelocity = 25135;
constexpr int32_t kInvertQueryTissueEnergy = 25140;
constexpr int32_t kPowerKind = 2;
constexpr int32_t kTissueEnergyKind = 4;
// A map entry of 0 is not drawn as black but as the darkest visible colour.
constexpr uint32_t kBlackDrawn = 0x010101;

HBarRect RectOf(const HItemLayout& item) { return {item.x, item.y, item.width, item.height}; }

int32_t InvertQuery(int32_t colorKind) {
  switch (colorKind) {
    case 2: return kInvertQueryPower;
    case 3: return kInvertQueryTissueVelocity;
    case 4: return kInvertQueryTissueEnergy;
    default: return kInvertQueryColor;
  }
}

// Large scale ends print whole, small ones with the label's decimals.
void SetScaleValue(HValueItem* label, float value) {
  if (!label) return;
  if (std::fabs(value) > 100.0f)
    label->SetIntValue(static_cast<int32_t>(value));
  else
    label->SetFloatValue(value);
}
}  // namespace

HColorMapBar::HColorMapBar(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HRectView(parent, id, x, y, width, height) {}

int32_t ColourFlowBarParam(int32_t imageId, int32_t colourMode) {
  // The images that carry a colour flow of their own: M, B/colour and
  // anatomical M; a synchronised or navigation copy steps nothing.
  const bool own = imageId == 3741 || imageId == 3742 || (imageId >= 3737 && imageId <= 3740) ||
                   imageId == 3914 || imageId == 3915 || (imageId >= 3867 && imageId <= 3870);
  if (!own) return 0;
  switch (colourMode) {
    case 1: return 25010;
    case 2: return 25011;
    case 3: return 25133;
    case 4: return 25138;
    default: return 0;
  }
}

int32_t PseudoColorBarParam(int32_t imageKind, int32_t tissueMode) {
  switch (imageKind) {
    case IMG_PROXY_BC: return 24986;
    case IMG_PROXY_M: return 24987;
    case IMG_PROXY_PW: return tissueMode == 0 ? 25155 : tissueMode == 1 ? 25161 : 0;
    case IMG_PROXY_CW: return 25201;
    case IMG_PROXY_AM: return 25119;
    default: return 0;
  }
}

int32_t HColorMapBar::GetMapParamId() const {
  if (!m_proxy) return 0;
  if (m_kind == kColourFlow) return ColourFlowBarParam(m_proxy->GetImgId(), m_proxy->GetColorKind());
  return PseudoColorBarParam(m_proxy->GetImgType(), m_proxy->GetTissueDopplerMode());
}

void HColorMapBar::StepMap(uint16_t operation) {
  const int32_t id = GetMapParamId();
  if (id == 0) return;
  HImgParaQuery query{operation, id, 1, 0};
  SendMail(m_proxy->GetImgId(), IMG_MAIL_QUERY, 0, reinterpret_cast<intptr_t>(&query));
}

// The next map is one change of the imaging state; the previous one is
// asked without a batch of its own.
void HColorMapBar::OnLButtonDown(HMessage& mail) {
  m_leftPressed = true;
  HRectView::OnLButtonDown(mail);
}

void HColorMapBar::ReleaseLeft() {
  if (!m_leftPressed) return;
  m_leftPressed = false;
  HChiefChangeScope batch;
  StepMap(ParaOp::kStepUpBy);
}

void HColorMapBar::OnLButtonUp(HMessage& mail) {
  ReleaseLeft();
  HRectView::OnLButtonUp(mail);
}

void HColorMapBar::OnTouchDown(HMessage& mail) {
  m_leftPressed = true;
  HRectView::OnTouchDown(mail);
}

void HColorMapBar::OnPointerUp(HMessage& mail) {
  ReleaseLeft();
  HRectView::OnPointerUp(mail);
}

// The program's pointer gives the right button's press alone (its release
// never comes), so the press is the whole click.
void HColorMapBar::OnRButtonDown(HMessage& mail) {
  StepMap(ParaOp::kStepDown);
  HRectView::OnRButtonDown(mail);
}

void HColorMapBar::ReloadMap() {
  HObject asker;
  const auto* map = reinterpret_cast<const uint32_t*>(
      asker.SendMail(m_source.objectId, m_source.mailId, static_cast<uint16_t>(m_source.param), 0));
  m_hasMap = map != nullptr;
  if (map) std::memcpy(m_map, map, sizeof m_map);
  if (IsShown()) Draw();
}

void HColorMapBar::Paint(HPainter& painter) {
  if (!m_hasMap) return;
  // The painter's origin is the bar's top-left corner.
  const int32_t width = GetWidth(), height = GetHeight();
  for (int32_t row = 0; row < height; ++row) {
    const uint32_t entry = m_map[MapBarEntry(row, height, 256)];
    painter.SetColor(entry == 0 ? kBlackDrawn : entry);
    painter.DrawHLine(0, width - 1, row);
  }
}

int32_t MapBarEntry(int32_t row, int32_t height, int32_t entries) {
  if (height <= 0 || entries <= 0) return 0;
  const float perRow = static_cast<float>(entries) / static_cast<float>(height);
  const auto index = static_cast<int32_t>(static_cast<float>(entries - 1) - static_cast<float>(row) * perRow);
  return std::clamp(index, 0, entries - 1);
}

std::optional<HBarRect> MergedBarRect(const HBarRect& g, const HBarRect& c) {
  if (g.x == c.x && g.width == c.width) {
    if (c.y + c.height == g.y) return HBarRect{c.x, c.y, c.width, g.height + c.height};
    if (g.y + g.height == c.y) return HBarRect{g.x, g.y, g.width, g.height + c.height};
    return std::nullopt;
  }
  if (c.y == g.y && c.height == g.height) {
    if (c.x + c.width == g.x) return HBarRect{c.x, c.y, g.width + c.width, c.height};
    if (g.x + g.width == c.x) return HBarRect{g.x, g.y, c.width + g.width, g.height};
  }
  return std::nullopt;
}

int32_t ColorMapKind(const char* name) {
  if (!name || !name[0]) return 0;
  switch (name[0]) {
    case 'D': case 'd': return 3;
    case 'P': case 'p': return 2;
    case 'Q': case 'q': return 5;
    case 'V':
      if (name[1] == 'R' || name[1] == 'r') return 1;
      if (name[1] == 'V' || name[1] == 'v') return 4;
      return 0;
    default: return 0;
  }
}

HComboColorBar::HComboColorBar(HObject* parent, int32_t id, const HViewImgQuery* proxy, const Layout& layout)
    : HGraphGroup(parent, id, 0, 0), m_proxy(proxy) {
  ApplyLayout(layout);
}

HComboColorBar::~HComboColorBar() {
  delete m_grayBar;
  delete m_colorBar;
  delete m_topLabel;
  delete m_bottomLabel;
}

void HComboColorBar::ApplyLayout(const Layout& layout) {
  m_layout = layout;
  EnsureLabel(m_topLabel, layout.bars.topLabel);
  EnsureLabel(m_bottomLabel, layout.bars.bottomLabel);
  if (ColorKind() != 0) {
    BuildBars();
    ShowLabels(true);
    UpdateScaleLabels();
  } else {
    ShowGrayBarOnly();
    ShowLabels(false);
  }
}

void HComboColorBar::RefreshBars() {
  if (ColorKind() != 0) {
    // Colour switched on since the bars were built: the colour bar and the
    // scale labels come back, or the legend would stay gray.
    BuildBars();
    ShowLabels(true);
    if (m_grayBar) m_grayBar->ReloadMap();
    if (m_colorBar) m_colorBar->ReloadMap();
    UpdateScaleLabels();
  } else {
    if (m_grayBar) m_grayBar->ReloadMap();
    ShowGrayBarOnly();
    ShowLabels(false);
  }
}

void HComboColorBar::SetGraySource(const HMapSource& source) {
  m_graySource = source;
  if (m_grayBar) m_grayBar->SetSource(source);
}

void HComboColorBar::SetColorSource(const HMapSource& source) {
  m_colorSource = source;
  if (m_colorBar) m_colorBar->SetSource(source);
}

void HComboColorBar::OnMail(HMessage& record) {
  if (record.mailId == COLOUR_SCALE_MAIL_CHANGED) UpdateScaleLabels();
}

void HComboColorBar::BuildBars() {
  const HColorBarLayout& bars = m_layout.bars;
  if (bars.grayBar.visible && bars.colorBar.visible) {
    PlaceBar(m_grayBar, RectOf(bars.grayBar), m_graySource);
    PlaceBar(m_colorBar, RectOf(bars.colorBar), m_colorSource);
  } else if (bars.grayBar.visible) {
    ShowGrayBarOnly();
  } else if (bars.colorBar.visible) {
    ShowColorBarOnly();
  } else {
    delete m_grayBar;
    delete m_colorBar;
    m_grayBar = m_colorBar = nullptr;
  }
}

void HComboColorBar::ShowGrayBarOnly() {
  ShowOneBar(m_grayBar, m_layout.bars.grayBar, m_graySource, m_colorBar);
}

void HComboColorBar::ShowColorBarOnly() {
  ShowOneBar(m_colorBar, m_layout.bars.colorBar, m_colorSource, m_grayBar);
}

void HComboColorBar::ShowOneBar(HColorMapBar*& keep, const HItemLayout& own, const HMapSource& source, HColorMapBar*& drop) {
  delete drop;
  drop = nullptr;
  if (!own.visible) return;
  const HColorBarLayout& bars = m_layout.bars;
  const auto merged = m_layout.colorBarFlag1 ? std::nullopt : MergedBarRect(RectOf(bars.grayBar), RectOf(bars.colorBar));
  PlaceBar(keep, merged ? *merged : RectOf(own), source);
}

void HComboColorBar::PlaceBar(HColorMapBar*& bar, const HBarRect& rect, const HMapSource& source) {
  if (bar) {
    bar->SetPosition(rect.x, rect.y);
    bar->SetWidth(rect.width);
    bar->SetHeight(rect.height);
  } else {
    bar = new HColorMapBar(this, -1, rect.x, rect.y, rect.width, rect.height);
  }
  bar->SetSource(source);
  bar->SetStepTarget(m_proxy, &bar == &m_colorBar ? HColorMapBar::kColourFlow : HColorMapBar::kPseudoColour);
  bar->Show();
}

void HComboColorBar::EnsureLabel(HValueItem*& label, const HValueItemLayout& layout) {
  if (!layout.visible) {
    delete label;
    label = nullptr;
    return;
  }
  if (label) {
    label->SetPosition(layout.x, layout.y);
    label->SetWidth(layout.width);
    label->SetHeight(layout.height);
  } else {
    label = new HValueItem(this, -1, layout);
  }
  label->SetFontColor(layout.foreColor);
  label->Show();
}

void HComboColorBar::ShowLabels(bool show) {
  ShowLabel(m_topLabel, m_topVisible, show);
  ShowLabel(m_bottomLabel, m_bottomVisible, show);
}

void HComboColorBar::ShowLabel(HValueItem* label, bool& visible, bool show) {
  visible = show && label;
  if (!label) return;
  label->SetVisibleFlag(show);
  if (show)
    label->Show();
  else
    label->Hide();
}

void HComboColorBar::UpdateScaleLabels() {
  const int32_t kind = ColorKind();
  if (kind == 0) {
    ShowLabel(m_bottomLabel, m_bottomVisible, false);
  } else {
    const int32_t imageId = m_proxy->GetImgId();
    HObject asker;
    const bool inverted = asker.SendMail(imageId, InvertQuery(kind), kQueryParam, 0) != 0;
    const float upper = m_proxy->GetColorScaleUpper(), lower = m_proxy->GetColorScaleLower();
    SetScaleValue(m_topLabel, inverted ? -lower : upper);
    SetScaleValue(m_bottomLabel, inverted ? -upper : lower);
    const int32_t mapKind = ColorMapKind(m_proxy->GetColorMapName());
    ShowLabel(m_bottomLabel, m_bottomVisible, mapKind != 1 && mapKind != 2);
  }
  // The legend stays over whatever the view drew before it.
  if (m_bottomLabel) m_bottomLabel->MoveToFront();
  if (m_topLabel) m_topLabel->MoveToFront();
  MoveToFront();
  if (kind == kPowerKind || kind == kTissueEnergyKind) ShowLabels(false);
}
