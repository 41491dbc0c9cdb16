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
  pattern.ClearPoints();
  region->Build(*convert, range);
  const HRangeCorners corners = RangeCorners(*convert, range);
  HBitPatternExport sink(&pattern);
  const auto moving = static_cast<uint32_t>(::Layout("Kavrin_MOVE_LINE_COLOR"));
  switch (finderState) {
    case 0:
      pattern.SetColor(FINDER_IDLE_COLOR);
      region->DrawOutline(&sink, 6);
      break;
    case 1:
      pattern.SetColor(moving);
      region->DrawOutlineClipped(&sink, kMovingDash.on, kMovingDash.off, kMovingDash.pen);
      break;
    case 2:
      pattern.SetColor(moving);
      region->DrawOutlineClipped(&sink, kSizingDash.on, kSizingDash.off, kSizingDash.pen);
      HScanRegion::DrawHandles(&sink, corners.p, 4);
      break;
    case 4:
      pattern.SetColor(moving);
      region->DrawOutline(&sink, 6);
      break;
    default:
      // Another state draws nothing; the pattern stays cleared.
      break;
  }
  sink.End();
  return true;
}
