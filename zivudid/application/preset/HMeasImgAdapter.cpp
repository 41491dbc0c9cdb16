#include "zivudid/application/preset/HMeasImgAdapter.h"

#include <algorithm>
#include <cstring>

bool ConvertImageRecord(const HImgDescRecord& from, HMeasImageInfo& to) {
  to = HMeasImageInfo();
  switch (from.kind) {
    case HImgDescRecord::kB: to.kind = HMeasImageInfo::kTwoD; break;
    case HImgDescRecord::kM: to.kind = HMeasImageInfo::kM; break;
    case HImgDescRecord::kPw:
    case HImgDescRecord::kCw: to.kind = HMeasImageInfo::kSpectrum; break;
    case HImgDescRecord::kExternal: to.kind = HMeasImageInfo::kExternal; break;
    // Volume images are not measured on: never listed.
    default: return false;
  }
  to.source = from.source;
  to.imageId = from.imageId;
  to.x = from.x;
  to.y = from.y;
  to.width = from.width;
  to.height = from.height;
  std::memcpy(to.flags, from.flags, sizeof to.flags);
  if (to.kind == HMeasImageInfo::kTwoD) to.subKind = from.subKind;
  if (to.kind == HMeasImageInfo::kSpectrum) {
    to.subKind = from.kind == HImgDescRecord::kPw ? 4 : 5;
    to.velocityPerPixel = from.velocityPerPixel;
    to.timePerPixel = from.timePerPixel;
    to.baselineRow = from.baselineRow;
    to.inverted = from.inverted;
    to.autoTrace = from.autoTrace;
  }
  return true;
}

void ConvertImageDescription(const HImgDescription& from, HMeasImageList& to) {
  to = HMeasImageList();
  to.source = from.source;
  to.extra = from.extra;
  // A count from outside the record never reads past it.
  const int32_t n = std::clamp(from.count, 0, HImgDescription::kMaxImages);
  for (int32_t i = 0; i < n && to.count < HMeasImageList::kMaxImages; ++i)
    if (ConvertImageRecord(from.images[i], to.images[to.count])) ++to.count;
}
