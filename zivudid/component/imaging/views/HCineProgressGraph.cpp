#include "zivudid/component/imaging/views/HCineProgressGraph.h"

#include <cstdio>
#include <cstring>

#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HColorRoleLib.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// Colour group of the main screen: its light and its highlight entries.
constexpr int32_t kMainColorGroup = 1;
constexpr int32_t kMainLight = 1;
constexpr int32_t kMainHighlight = 2;
constexpr uint32_t kLineFill = 0x999999;
constexpr uint32_t kLineFore = 0x0000F0;
constexpr uint32_t kStoredBorder = 0xFFFF33;
constexpr uint32_t kConeColour = 0xB4B4B4;
// The cone: a filled triangle 13 wide and 7 high, apex up on the mark's x.
constexpr int32_t kConeHalfWidth = 6;
constexpr int32_t kConeRows = 7;
// Frames of the volume kind are counted, as the 2-D player's are.
constexpr int32_t kVolumePartitionKind = 19;
constexpr int32_t kLabelWidth = 90;
constexpr int32_t kLabelHeight = 20;

uint32_t MainColour(int32_t entry) { return HColorRoleLib::Instance().GetColor(entry, kMainColorGroup); }

int32_t ParentWidth(HObject* parent) {
  auto* graph = dynamic_cast<HGraphObject*>(parent);
  return graph ? graph->GetWidth() : 0;
}
int32_t ParentHeight(HObject* parent) {
  auto* graph = dynamic_cast<HGraphObject*>(parent);
  return graph ? graph->GetHeight() : 0;
}

void PlaceWidget(HGraphObject* widget, int32_t x, int32_t y, int32_t width, int32_t height) {
  widget->SetPosition(x, y);
  widget->SetWidth(width);
  widget->SetHeight(height);
}

HSinglePtn* MakeCone(HObject* parent) {
  auto* cone = new HSinglePtn(parent, -1, -kConeHalfWidth, 0, 2 * kConeHalfWidth + 1, kConeRows);
  const HRect& r = cone->GetRect();
  for (int32_t row = 0; row < kConeRows; ++row)
    for (int32_t col = kConeHalfWidth - row; col <= kConeHalfWidth + row; ++col)
      cone->AppendPoint(r.left + col, r.top + row);
  return cone;
}
}  // namespace

// ------------------------------------------------------------------ marks

HBaseTimeMark::HBaseTimeMark(HObject* parent, int32_t id)
    : HGraphGroup(parent, id, 0, 0, ParentWidth(parent), ParentHeight(parent)) {}

bool HBaseTimeMark::SetRange(int32_t start, int32_t end) {
  if (end < start) return false;
  if (start == m_start && end == m_end) return true;
  m_start = start;
  m_end = end;
  UpdateGeometry();
  return true;
}

HPlayProgress::HPlayProgress(HObject* parent, int32_t id)
    : HBaseTimeMark(parent, id), m_widget(new HColorChangableWidget(this, -1, 0, 0, 1, 1)) {}

void HPlayProgress::SetLine(HTimePoint p1, HTimePoint p2, int32_t thickness) {
  m_p1 = p1;
  m_p2 = p2;
  m_thickness = thickness;
  m_widget->SetBorder(0, 1);
  m_widget->SetBackColor(kLineFill);
  m_widget->SetTextColor(kLineFore);
  UpdateGeometry();
  m_widget->Show();
}

void HPlayProgress::UpdateGeometry() {
  PlaceWidget(m_widget, m_p1.x, m_p1.y - m_thickness / 2, m_p2.x - m_p1.x + 1, m_thickness);
}

HTimePoint HPlayProgress::TimeToPoint(int32_t time) const {
  const int32_t span = GetEnd() - GetStart();
  // A memory of one frame puts every time at the line's start.
  if (span == 0) return {m_p1.x, m_p2.y};
  const double share = static_cast<double>(time - GetStart()) / span;
  return {m_p1.x + static_cast<int32_t>(share * (m_p2.x - m_p1.x + 1)), m_p2.y};
}

HTimePoint HTimeMark::TimeToPoint(int32_t time) const {
  const auto* line = dynamic_cast<const HBaseTimeMark*>(GetParent());
  return line ? line->TimeToPoint(time + line->GetStart()) : HTimePoint{0, 0};
}

HFilledTimeMark::HFilledTimeMark(HObject* parent, int32_t id, int32_t width, int32_t height)
    : HTimeMark(parent, id), m_widget(new HColorChangableWidget(this, -1, 0, 0, width, height)) {}

void HTimeRect::SetAppearance(int32_t thickness, int32_t alignment) {
  m_thickness = thickness;
  m_alignment = alignment;
  m_widget->SetBorder(3, 1);
  m_widget->SetBackColor(MainColour(kMainLight));
  m_widget->SetTextColor(MainColour(kMainLight));
  m_widget->SetBorderColor(kStoredBorder);
  UpdateGeometry();
  m_widget->Show();
}

void HTimeRect::UpdateGeometry() {
  const HTimePoint s = TimeToPoint(GetStart()), e = TimeToPoint(GetEnd());
  int32_t top = 0, bottom = 0;
  switch (m_alignment) {
    case 0: top = s.y - m_thickness, bottom = e.y; break;
    case 1: top = s.y - m_thickness / 2, bottom = e.y + m_thickness / 2; break;
    case 2: top = s.y, bottom = e.y + m_thickness; break;
    default: break;
  }
  PlaceWidget(m_widget, s.x, top, e.x - s.x + 1, bottom - top + 1);
}

HTimeCone::HTimeCone(HObject* parent, int32_t id)
    : HTimeMark(parent, id), m_startPattern(MakeCone(this)), m_endPattern(MakeCone(this)) {}

void HTimeCone::SetAppearance(int32_t startOffset, int32_t endOffset, uint32_t startColour, uint32_t endColour) {
  // The cone's own colour applies after the caller's, as a loaded pattern's does.
  m_startPattern->SetColor(startColour);
  m_endPattern->SetColor(endColour);
  for (HSinglePtn* cone : {m_startPattern, m_endPattern}) {
    cone->SetColor(kConeColour);
    cone->SetPosition(-kConeHalfWidth, 0);
  }
  m_startOffset = static_cast<int16_t>(startOffset);
  m_endOffset = static_cast<int16_t>(endOffset);
  UpdateGeometry();
  m_startPattern->Show();
  m_endPattern->Show();
}

void HTimeCone::SetStartColour(uint32_t colour) {
  m_startPattern->SetColor(colour);
  m_startPattern->Show();
}

void HTimeCone::SetEndColour(uint32_t colour) {
  m_endPattern->SetColor(colour);
  m_endPattern->Show();
}

void HTimeCone::UpdateGeometry() {
  const HTimePoint s = TimeToPoint(GetStart()), e = TimeToPoint(GetEnd());
  m_startPattern->SetPosition(s.x - kConeHalfWidth, s.y + m_startOffset);
  m_endPattern->SetPosition(e.x - kConeHalfWidth, e.y + m_endOffset);
}

void HTimeCone::DetachPatterns() {
  m_startPattern->DetachIfAttached();
  m_endPattern->DetachIfAttached();
}

void HTimeBar::SetAppearance(int32_t length) {
  m_length = length;
  m_widget->SetBackColor(MainColour(kMainHighlight));
  m_widget->SetHeight(length);
  m_widget->SetWidth(3);
  UpdateGeometry();
  m_widget->Show();
}

void HTimeBar::UpdateGeometry() {
  const HTimePoint p = TimeToPoint(GetStart());
  m_widget->SetPosition(p.x - 1, p.y - m_widget->GetHeight() / 2);
  m_widget->SetHeight(m_length);
}

// ------------------------------------------------------------------ graph

HCineProgressGraph::HCineProgressGraph(HObject* parent, int32_t id, int32_t x, int32_t y,
                                       const HViewCinePlayer* player)
    : HGraphGroup(parent, id, x, y, ::Layout("CineBarWidth"), ::Layout("CineBarHeight")), m_player(player) {
  SetOutsideImage(true);
  m_line = new HPlayProgress(this, -1);
  m_stored = new HTimeRect(m_line, -1);
  m_cones = new HTimeCone(m_line, -1);
  m_bar = new HTimeBar(m_line, -1);
  m_label = new HColorChangableWidget(this, -1, 0, 0, kLabelWidth, kLabelHeight);
  m_label->SetTextAlign(0, 1);
  Layout(6, 11, ::Layout("CineBarWidth") - 98, 12);
}

void HCineProgressGraph::Layout(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const int32_t h = bottom - top;
  m_line->SetLine({left, top + h / 2}, {right, top + h / 2}, h);
  m_stored->SetAppearance(h - 1, 1);
  m_cones->SetAppearance(h / 2 + 2, h / 2 + 2, MainColour(kMainLight), MainColour(kMainLight));
  m_bar->SetAppearance(h + 12);
  m_label->SetPosition(right + 8, 0);
  m_label->SetBackColor(0);
  m_label->Show();
}

void HCineProgressGraph::OnMail(HMessage& record) {
  if (record.mailId != HImgIds::kBackendChanged) return;
  m_player = reinterpret_cast<const HViewCinePlayer*>(record.data);
  if (!m_player) return;
  switch (record.param) {
    case 0: SetCurrentFrame(m_player->GetCurrentFrame()); break;
    case 1:
    case 2: SetRegion(m_player->GetRegionStart(), m_player->GetRegionEnd()); break;
    case 3: HighlightStart(); break;
    case 4: HighlightEnd(); break;
    default: break;
  }
}

void HCineProgressGraph::RefreshProgress() {
  if (!m_player) return;
  m_line->SetRange(0, m_player->GetCapacity() - 1);
  m_stored->SetRange(m_player->GetFirstFrame() - 1, m_player->GetLastFrame() - 1);
  m_cones->SetRange(m_player->GetRegionStart() - 1, m_player->GetRegionEnd() - 1);
  m_cones->DetachPatterns();
  m_bar->SetRange(m_player->GetCurrentFrame() - 1, m_player->GetCurrentFrame() - 1);
  UpdateLabel();
  if (m_player->IsAdjustingStart())
    HighlightStart();
  else
    HighlightEnd();
}

void HCineProgressGraph::SetCurrentFrame(int32_t frame) {
  m_bar->SetRange(frame - 1, frame - 1);
  UpdateLabel();
}

void HCineProgressGraph::SetPlayRange(int32_t first, int32_t last) {
  m_stored->SetRange(first - 1, last - 1);
  UpdateLabel();
}

void HCineProgressGraph::SetRegion(int32_t start, int32_t end) { m_cones->SetRange(start - 1, end - 1); }

void HCineProgressGraph::UpdateLabel() {
  if (!m_player) return;
  char text[256];
  std::memset(text, 0, sizeof text);
  if (m_player->CountsInFrames() || m_player->GetPartitionKind() == kVolumePartitionKind)
    std::snprintf(text, sizeof text, "%d/%d", static_cast<int>(m_player->GetCurrentFrame()),
                  static_cast<int>(m_player->GetFrameCount()));
  else
    std::snprintf(text, sizeof text, "%0.1f/%0.1f", m_player->GetCurrentTimeMs() / 1000.0,
                  m_player->GetTotalTimeMs() / 1000.0);
  m_label->SetText(text);
}

void HCineProgressGraph::HighlightStart() {
  m_cones->SetStartColour(MainColour(kMainHighlight));
  m_cones->SetEndColour(MainColour(kMainLight));
}

void HCineProgressGraph::HighlightEnd() {
  m_cones->SetStartColour(MainColour(kMainLight));
  m_cones->SetEndColour(MainColour(kMainHighlight));
}
