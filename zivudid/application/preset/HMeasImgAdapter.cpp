#include "zivudid/application/preset/HMeasImgAdapter.h"

#include <algorithm>
#include <string>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HRegion.h"

bool ConvertImageRecord(const HAppImgRec& from, HMeasImageInfo& to) {
  int32_t kind = 0;
  switch (from.type) {
    case APP_IMG_REC_B: kind = HMeasImageInfo::kTwoD; break;
    case APP_IMG_REC_TIME_LINE: kind = HMeasImageInfo::kM; break;
    case APP_IMG_REC_PW:
    case APP_IMG_REC_CW: kind = HMeasImageInfo::kSpectrum; break;
    case APP_IMG_REC_WIDE_VIEW: kind = HMeasImageInfo::kExternal; break;
    // Volume images are not measured on: never listed.
    default: return false;
  }
  to = HMeasImageInfo();
  to.imageId = from.imageId;
  to.kind = kind;
  to.x = from.left;
  to.y = from.top;
  to.width = from.width;
  to.height = from.height;
  to.flags[0] = from.display;
  to.flags[1] = from.live;
  to.flags[2] = from.frozen;
  if (kind == HMeasImageInfo::kSpectrum) {
    const auto& spectrum = static_cast<const HAppZivudidRec&>(from);
    to.subKind = from.type == APP_IMG_REC_PW ? 4 : 5;
    to.velocityPerPixel = spectrum.scalePerRow;
    // The set gives the zero line's screen row; the list counts rows from the
    // strip's top.
    to.baselineRow = spectrum.baselineRow - from.top;
    to.inverted = spectrum.inverted;
  }
  return true;
}

void ConvertImageSet(const HAppImgSet& from, HMeasImageList& to) {
  to = HMeasImageList();
  to.extra = from.layout;
  // A count from outside the set never reads past its items.
  const int32_t n = std::clamp(from.count, 0, HAppImgSet::kFirstGroup);
  for (int32_t i = 0; i < n && to.count < HMeasImageList::kMaxImages; ++i)
    if (from.items[i] && ConvertImageRecord(*from.items[i], to.images[to.count])) ++to.count;
}

bool ResultWindowRectOfScreen(int32_t screenSize, HRect& rect) {
  static const char* const kSizes[] = {"800_600", "1024_768", "640_480"};
  if (screenSize < 0 || screenSize > 2) return false;
  const std::string base = std::string("MEAS_RESULT_WINDOW_") + kSizes[screenSize] + "_";
  const int32_t x = Layout((base + "X").c_str()), y = Layout((base + "Y").c_str());
  rect = HRect(x, y, x + Layout((base + "WIDTH").c_str()), y + Layout((base + "HEIGHT").c_str()));
  return true;
}
