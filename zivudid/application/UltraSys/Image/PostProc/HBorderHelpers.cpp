// The 2-D post-processor's side of the border libraries.
#include <algorithm>
#include <cstring>
#include <vector>

#include "zivudid/application/UltraSys/Image/PostProc/HBorderLibraries.h"
#include "zivudid/application/UltraSys/Image/PostProc/HImgPostProcAlgm.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgParam.h"
#include "zivudid/component/ultrasys/src/algorithm/HRealImgTool.h"

namespace {

// The active area whose rectangle holds the point; -1 for none.
int32_t AreaOf(int32_t x, int32_t y, HViewRect& rect) {
  HBeImgParam* be = HBeImgParam::GetInstance();
  for (int32_t a = 0; a < DSC_AREAS; ++a) {
    const HBeImgRecord* R = be->GetRecord(a);
    if (!R || !R->active) continue;
    const HViewRect& r = R->imageRect;
    // Left and top belong to the rectangle, right and bottom do not: with left 100 and right 500,
    // x = 499 is inside and x = 500 is not. Two areas that share an edge therefore never both
    // claim a point.
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
      rect = r;
      return a;
    }
  }
  return -1;
}

// The one area every point lies in; false when one lies in none or in
// another.
template <typename Point>
bool CommonArea(const Point& point, int32_t count, HViewRect& rect) {
  int32_t area = -1;
  for (int32_t i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    point(i, x, y);
    HViewRect r;
    const int32_t a = AreaOf(x, y, r);
    // The first point sets the area, since area is still -1 then; each later one must land in the
    // same area, or the whole set is refused.
    if (a < 0 || (area >= 0 && a != area)) return false;
    area = a;
    rect = r;
  }
  // With a count of zero the loop never runs, area stays -1 and the answer is false, so rect is
  // only meaningful after true.
  return area >= 0;
}

// The gray picture of the rectangle: the lowest byte of each screen pixel.
// The tool locks only a rectangle inside the screen.
bool CutPicture(const HViewRect& r, std::vector<uint8_t>& out) {
  HRealImgTool* tool = HRealImgTool::GetInstance();
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  if (!tool || w <= 0 || h <= 0) return false;
  const HImgRect rect{r.left, r.top, r.right, r.bottom};
  uint32_t* pixels = nullptr;
  int32_t pitch = 0;
  if (!tool->LockSurface(1, &pixels, &pitch, &rect)) return false;
  // The pitch counts bytes and a pixel takes four, so a width of 640 needs a pitch of at least
  // 2560. A surface that fails this is still unlocked below, because the lock has already been
  // taken.
  const bool fits = pixels && pitch >= 4 * w;
  if (fits) {
    out.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    const auto* base = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < h; ++y) {
      // Rows are stepped in bytes from the locked surface, which may pad them, while the output is
      // packed without gaps: at width 640, the pixel x = 5, y = 2 goes to index 1285.
      const auto* row = reinterpret_cast<const uint32_t*>(base + static_cast<size_t>(y) * static_cast<size_t>(pitch));
      for (int32_t x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(row[x] & 0xFF);
    }
  }
  tool->UnlockSurface(1, &rect);
  return fits;
}

// Load returns 0 at once when the binding is already complete, so this can run before each call
// into a library.
HAnalysisLibrary* Ready(HAnalysisLibrary& library) { return library.Load() == 0 ? &library : nullptr; }

// The cardiac points moved into the area, the call, and back.
template <typename Call>
void CardiacCall(intptr_t record, int32_t slot, const Call& call) {
  auto* list = reinterpret_cast<HCardiacPointList*>(record);
  if (!list || !list->points || list->count < 3) return;
  HViewRect r;
  // The count check above guarantees the three triples read here. These three choose the area, and
  // its origin then shifts the whole list.
  if (!CommonArea([&](int32_t i, int32_t& x, int32_t& y) { x = list->points[3 * i], y = list->points[3 * i + 1]; }, 3, r))
    return;
  HAnalysisLibrary* lib = Ready(HAnalysisLibrary::Border());
  if (!lib || !lib->Entry(slot)) return;
  // The library works on a copy, so the record keeps its screen coordinates until the call has
  // returned.
  std::vector<int32_t> local(list->points, list->points + 3 * static_cast<size_t>(list->count));
  // The entry takes one pointer per triple. They point into local, which must not be resized
  // before the call is over.
  std::vector<int32_t*> pointers(static_cast<size_t>(list->count));
  for (int32_t i = 0; i < list->count; ++i) {
    local[3 * i] -= r.left;
    local[3 * i + 1] -= r.top;
    pointers[static_cast<size_t>(i)] = &local[3 * static_cast<size_t>(i)];
  }
  int32_t extra[2] = {list->extra[0] - r.left, list->extra[1] - r.top};
  call(*lib, reinterpret_cast<HCardiacPointsCall>(lib->Entry(slot)), pointers.data(), extra, list->count);
  // The origin is added back to x and y only; the third value returns as the library left it. With
  // left = 200, an x of 350 goes in as 150, and a returned 160 is stored as 360.
  for (int32_t i = 0; i < list->count; ++i) {
    list->points[3 * i] = local[3 * i] + r.left;
    list->points[3 * i + 1] = local[3 * i + 1] + r.top;
    list->points[3 * i + 2] = local[3 * i + 2];
  }
  list->extra[0] = extra[0] + r.left;
  list->extra[1] = extra[1] + r.top;
}

void CardiacPoints(intptr_t record, int32_t slot) {
  CardiacCall(record, slot, [](HAnalysisLibrary& lib, HCardiacPointsCall entry, int32_t** points, int32_t* extra,
                               int32_t count) { entry(lib.Instance(), points, extra, count); });
}

// Both walls moved into the area, the call, and back.
template <typename Call>
void ImtCall(intptr_t record, int32_t slot, bool picture, const Call& call) {
  auto* imt = reinterpret_cast<HImtRecord*>(record);
  // One wall may be empty, but not both, and a wall with points needs its list.
  if (!imt || imt->upper.count < 0 || imt->lower.count < 0 || (imt->upper.count > 0 && !imt->upper.points) ||
      (imt->lower.count > 0 && !imt->lower.points) || imt->upper.count + imt->lower.count == 0)
    return;
  auto point = [&](int32_t i, int32_t& x, int32_t& y) {
    // One index runs through the upper wall and then the lower: with 40 upper points, i = 42 is
    // lower point 2, whose triple starts at element 6.
    const int16_t* p = i < imt->upper.count ? imt->upper.points + 3 * i : imt->lower.points + 3 * (i - imt->upper.count);
    x = p[0];
    y = p[1];
  };
  HViewRect r;
  if (!CommonArea(point, imt->upper.count + imt->lower.count, r)) return;
  HAnalysisLibrary* lib = Ready(HAnalysisLibrary::Imt());
  if (!lib || !lib->Entry(slot)) return;
  std::vector<uint8_t> gray;
  // This is the last early return. It has to stay ahead of the shift, which changes the record in
  // place; leaving after that would strand the walls in area coordinates.
  if (picture && !CutPicture(r, gray)) return;
  auto shift = [&](HImtWall& wall, int32_t dx, int32_t dy) {
    for (int32_t i = 0; i < wall.count; ++i) {
      wall.points[3 * i] = static_cast<int16_t>(wall.points[3 * i] + dx);
      wall.points[3 * i + 1] = static_cast<int16_t>(wall.points[3 * i + 1] + dy);
    }
  };
  shift(imt->upper, -r.left, -r.top);
  shift(imt->lower, -r.left, -r.top);
  // The callbacks pass the record's own lists, so whatever the library writes there is already in
  // place and only needs moving back to the screen.
  call(*lib, lib->Entry(slot), gray, r, *imt);
  shift(imt->upper, r.left, r.top);
  shift(imt->lower, r.left, r.top);
}

}  // namespace

void HImgPostProcAbstract::InitCardiacBorder(intptr_t record) {
  auto* init = reinterpret_cast<HCardiacInitial*>(record);
  if (!init) return;
  HViewRect r;
  // The three points serve only to find the area; the entry itself receives the picture and the
  // parameter blocks, not the points.
  if (!CommonArea([&](int32_t i, int32_t& x, int32_t& y) { x = init->points[i][0], y = init->points[i][1]; }, 3, r))
    return;
  HAnalysisLibrary* lib = Ready(HAnalysisLibrary::Border());
  if (!lib || !lib->Entry(HAnalysisLibrary::kInitialParam)) return;
  std::vector<uint8_t> gray;
  if (!CutPicture(r, gray)) return;
  // Height comes before width: a rectangle 640 wide and 480 high starts the block with 480, 640.
  const int32_t description[7] = {r.bottom - r.top, r.right - r.left, 1, 180, 80, 180, 2};
  float params[8], second[8];
  std::fill(std::begin(params), std::end(params), 1.0f);
  std::fill(std::begin(second), std::end(second), 1.0f);
  params[1] = second[1] = 0.4f;
  reinterpret_cast<HCardiacInitialParam>(lib->Entry(HAnalysisLibrary::kInitialParam))(lib->Instance(), gray.data(),
                                                                                        description, params, 0, second);
}

// This and the next two methods differ only in the entry slot; the checks, the shift and the
// copying back are shared.
void HImgPostProcAbstract::SearchCardiacApex(intptr_t record) { CardiacPoints(record, HAnalysisLibrary::kSearchApex); }

void HImgPostProcAbstract::DetectCardiacBorder(intptr_t record) {
  CardiacPoints(record, HAnalysisLibrary::kBorderDetection);
}

void HImgPostProcAbstract::InterpolateCardiacBorder(intptr_t record) {
  CardiacPoints(record, HAnalysisLibrary::kSplineInterpolation);
}

void HImgPostProcAbstract::DetectImtBorder(intptr_t record) {
  ImtCall(record, HAnalysisLibrary::kAutoDetection, true,
          [](HAnalysisLibrary& lib, void* entry, std::vector<uint8_t>& gray, const HViewRect& r, HImtRecord& imt) {
            // The picture was cut from this same rectangle, so height and width here match the
            // size of gray.
            const int32_t block[5] = {r.bottom - r.top, r.right - r.left, imt.region[0], imt.region[1], imt.region[2]};
            reinterpret_cast<HImtDetect>(entry)(lib.Instance(), gray.data(), block, imt.upper.points, imt.upper.count,
                                                imt.lower.points, imt.lower.count, imt.result);
          });
}

void HImgPostProcAbstract::InterpolateImtBorder(intptr_t record) {
  // The spline works from the points alone, so no surface is locked and the gray vector arrives
  // empty.
  ImtCall(record, HAnalysisLibrary::kImtSpline, false,
          [](HAnalysisLibrary& lib, void* entry, std::vector<uint8_t>&, const HViewRect&, HImtRecord& imt) {
            reinterpret_cast<HImtSpline>(entry)(lib.Instance(), imt.upper.points, imt.upper.count, imt.lower.points,
                                                imt.lower.count, imt.result);
          });
}
