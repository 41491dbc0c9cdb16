#include "zivudid/framework/simulator/HImgUiInfo.h"

#include <algorithm>
#include <vector>

#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"

namespace {
struct Pt {
  int32_t x, y;
};

// The first points from one end while keep holds, plus the first that fails.
std::vector<Pt> Run(const std::vector<Pt>& list, bool fromEnd, bool (*keep)(const Pt&, int32_t), int32_t limit) {
  std::vector<Pt> run;
  const size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    const Pt& p = list[fromEnd ? n - 1 - i : i];
    run.push_back(p);
    if (!keep(p, limit)) break;
  }
  return run;
}

// Moves a region so that its extents start at 0 on the axes asked for.
void Normalise(HRegion& r, int32_t boxW, int32_t boxH, bool moveX, bool moveY) {
  const HRect e = r.GetExtents();
  r.Offset(moveX ? e.Width() - boxW : 0, moveY ? e.Height() - boxH : 0);
}
}  // namespace

bool AnalyseSkinImage(const HImage& image, ImgUiInfo& info) {
  const uint32_t* px = image.GetPixels();
  const int32_t W = image.GetWidth(), H = image.GetHeight();
  if (!px || W <= 0 || H <= 0) return false;
  auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(x) + static_cast<size_t>(y) * W]; };
  const uint32_t key = at(0, 0), topRight = at(W - 1, 0);
  auto black = [](uint32_t v) { return v == 0 || v == 0x010101; };
  if (!black(key) && !black(topRight)) {
    ImgUiInfo plain;
    plain.boxRight = static_cast<int16_t>(W);
    plain.boxBottom = static_cast<int16_t>(H);
    info = plain;
    return true;
  }
  const bool rowWise = static_cast<int16_t>(W) > static_cast<int16_t>(H);
  int32_t left = W, top = H, right = 0, bottom = 0;
  std::vector<Pt> first, last;  // left/right edges row-wise, top/bottom edges column-wise
  if (rowWise) {
    for (int32_t y = 0; y < H; ++y) {
      int32_t x1 = 0;
      while (x1 < W && at(x1, y) == key) ++x1;
      if (x1 == W) continue;
      int32_t x2 = W - 1;
      while (x2 > x1 && at(x2, y) == key) --x2;
      left = std::min(left, x1);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      right = std::max(right, x2);
      first.push_back({x1, y});
      last.push_back({x2, y});
    }
  } else {
    if (key != topRight) return false;
    for (int32_t x = 0; x < W; ++x) {
      int32_t y1 = 0;
      while (y1 < H && at(x, y1) == key) ++y1;
      if (y1 == H) continue;
      int32_t y2 = H - 1;
      while (y2 > y1 && at(x, y2) == key) --y2;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y1);
      bottom = std::max(bottom, y2);
      first.push_back({x, y1});
      last.push_back({x, y2});
    }
  }
  if (first.empty()) return false;
  const int32_t bw = right + 1 - left, bh = bottom + 1 - top;
  for (auto* list : {&first, &last})
    for (Pt& p : *list) p = {p.x - left, p.y - top};

  ImgUiInfo out;
  if (rowWise) {
    auto inLeft = [](const Pt& p, int32_t) { return p.x > 0; };
    auto inRight = [](const Pt& p, int32_t bwl) { return p.x < bwl - 1; };
    for (const Pt& p : Run(first, false, inLeft, bw)) out.topLeft.UnionWith(HRect(0, p.y, p.x, p.y + 1));
    for (const Pt& p : Run(first, true, inLeft, bw)) out.bottomLeft.UnionWith(HRect(0, p.y, p.x, p.y + 1));
    for (const Pt& p : Run(last, false, inRight, bw)) out.topRight.UnionWith(HRect(p.x + 1, p.y, bw, p.y + 1));
    for (const Pt& p : Run(last, true, inRight, bw)) out.bottomRight.UnionWith(HRect(p.x + 1, p.y, bw, p.y + 1));
  } else {
    auto inTop = [](const Pt& p, int32_t) { return p.y > 0; };
    auto inBottom = [](const Pt& p, int32_t bhl) { return p.y < bhl - 1; };
    for (const Pt& p : Run(first, false, inTop, bh)) out.topLeft.UnionWith(HRect(p.x, 0, p.x + 1, p.y));
    for (const Pt& p : Run(first, true, inTop, bh)) out.topRight.UnionWith(HRect(p.x, 0, p.x + 1, p.y));
    for (const Pt& p : Run(last, false, inBottom, bh)) out.bottomLeft.UnionWith(HRect(p.x, p.y + 1, p.x + 1, bh));
    for (const Pt& p : Run(last, true, inBottom, bh)) out.bottomRight.UnionWith(HRect(p.x, p.y + 1, p.x + 1, bh));
  }
  Normalise(out.bottomLeft, bw, bh, false, true);
  Normalise(out.topRight, bw, bh, true, false);
  Normalise(out.bottomRight, bw, bh, true, true);
  out.boxLeft = static_cast<int16_t>(left);
  out.boxTop = static_cast<int16_t>(top);
  out.boxRight = static_cast<int16_t>(right + 1);
  out.boxBottom = static_cast<int16_t>(bottom + 1);
  auto w = [](const HRegion& r) { return r.GetExtents().Width(); };
  auto h = [](const HRegion& r) { return r.GetExtents().Height(); };
  out.leftBorder = std::max(w(out.topLeft), w(out.bottomLeft));
  out.rightBorder = std::max(w(out.topRight), w(out.bottomRight));
  out.topBorder = std::max(h(out.topLeft), h(out.topRight));
  out.bottomBorder = std::max(h(out.bottomLeft), h(out.bottomRight));
  info = out;
  return true;
}

bool BuildImgUiInfo(const char* name, ImgUiInfo& info) {
  if (!name || !*name) return false;
  // The fallback picture is no skin picture: a name without one fails.
  const HImage* image = HIconLib::Instance().GetIcon(name, true);
  if (!image || !AnalyseSkinImage(*image, info)) return false;
  HImgUiInfoCache::Instance().Store(name, info);
  return true;
}

HImgUiInfoCache& HImgUiInfoCache::Instance() {
  static HImgUiInfoCache cache;
  return cache;
}

bool HImgUiInfoCache::Lookup(const char* name, ImgUiInfo& info) {
  if (!name || !*name) return false;
  auto it = m_entries.find(name);
  if (it != m_entries.end()) {
    info = it->second;
    return true;
  }
  return BuildImgUiInfo(name, info);
}

void HImgUiInfoCache::Store(const char* name, const ImgUiInfo& info) {
  if (!name) return;
  m_entries[name] = info;
}
