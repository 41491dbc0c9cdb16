/*
 * Draws a box's outline into a point layer in the style of a finder's state. DrawScanBox fits the
 * outline to the probe's scan shape, while HImageViewFinderBase::Redraw starts from a plain screen
 * rectangle; both hand a built region and its four corners to DrawFinderOutline, which picks
 * colour, dashes and handles. The base class asks its finder for the style at each redraw, and
 * redraws when that finder announces a change.
 */
#include "zivudid/component/imaging/views/HScanViewFinder.h"

namespace {

// Dash patterns: points on, points off, pen.
struct Dash {
  int16_t on, off, pen;
};
constexpr Dash kMovingDash{2, 1, 2};
constexpr Dash kSizingDash{4, 2, 2};

}  // namespace

bool DrawScanBox(HBitPattern& pattern, HCoordiConvert* convert, const HScanRange& range,
                 const HMarkImgQuery* proxy, int32_t finderState) {
  if (!proxy || !convert) return false;
  HArcScanRegion arc;
  HQuadScanRegion quad;
  HScanRegion* region = nullptr;
  switch (proxy->GetScanShape()) {
    case 0:
      region = &arc;
      break;
    case 1:
    case 2:
      region = &quad;
      break;
    default:
      return false;
  }
  // From here on the result is true whatever the state: state 3 clears the pattern, draws nothing
  // and still lets HScanViewFinder's decoration run.
  pattern.ClearPoints();
  region->Build(*convert, range);
  // Dragging and sizing share one colour here, so the dash lengths and the corner handles are what
  // tell them apart.
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"));
  DrawFinderOutline(pattern, *region, RangeCorners(*convert, range), finderState, {FINDER_IDLE_COLOR, moving, moving});
  return true;
}

void DrawFinderOutline(HBitPattern& pattern, HScanRegion& region, const HRangeCorners& corners, int32_t style,
                       const HFinderColours& colours) {
  HBitPatternExport sink(&pattern);
  switch (style) {
    case 0:
      pattern.SetColor(colours.inactive);
      region.DrawOutline(&sink, 6);
      break;
    case 1:
      pattern.SetColor(colours.dragging);
      region.DrawOutlineClipped(&sink, kMovingDash.on, kMovingDash.off, kMovingDash.pen);
      break;
    case 2:
      pattern.SetColor(colours.sizing);
      region.DrawOutlineClipped(&sink, kSizingDash.on, kSizingDash.off, kSizingDash.pen);
      HScanRegion::DrawHandles(&sink, corners.p, 4);
      break;
    case 4:
      pattern.SetColor(colours.sizing);
      region.DrawOutline(&sink, 6);
      break;
    default:
      // Another style draws nothing; the pattern stays as it was cleared.
      break;
  }
  sink.End();
}

// Draws no box yet: GetBoxRect is pure virtual in this class, so the first outline has to wait for
// a Redraw once the subclass is constructed.
HImageViewFinderBase::HImageViewFinderBase(HObject* parent, int32_t id, HGraphObject* graph, intptr_t userValue,
                                           int32_t finderId, const HFinderColours& colours)
    : HObject(parent, id),
      m_pattern(new HSinglePtn(graph, -1, 0, 0, graph ? graph->GetWidth() : 0, graph ? graph->GetHeight() : 0)),
      m_userValue(userValue),
      m_finderId(finderId),
      m_colours(colours) {
  m_pattern->SetColor(colours.inactive);
  m_pattern->Show();
  SubscribeMail(FINDER_CHANGE_STATE, finderId);
}

HImageViewFinderBase::~HImageViewFinderBase() {
  UnsubscribeMail(FINDER_CHANGE_STATE, m_finderId);
  delete m_pattern;
}

int32_t HImageViewFinderBase::FinderStyle() {
  return static_cast<int32_t>(SendMail(m_finderId, FINDER_STATE_QUERY, 0, m_userValue));
}

void HImageViewFinderBase::OnMail(HMessage& record) {
  if (record.mailId == FINDER_CHANGE_STATE) {
    Redraw();
    return;
  }
  HObject::OnMail(record);
}

void HImageViewFinderBase::Redraw() {
  m_pattern->ClearPoints();
  const HRect r = GetBoxRect();
  // The order matters: HQuadScanRegion joins corners 0-1, 1-3, 3-2 and 2-0, so swapping the last
  // two would make the sides cross.
  const HRangeCorners corners{{HPoint(r.left, r.top), HPoint(r.right, r.top), HPoint(r.left, r.bottom),
                               HPoint(r.right, r.bottom)}};
  HQuadScanRegion box;
  box.Build(corners);
  DrawFinderOutline(*m_pattern, box, corners, FinderStyle(), m_colours);
}
