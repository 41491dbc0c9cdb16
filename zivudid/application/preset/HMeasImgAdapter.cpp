#include "zivudid/application/preset/HMeasImgAdapter.h"

#include <algorithm>

bool ConvertImageRecord(const HImgDescRecord& from, HMeasImageInfo& to) {
  int32_t kind = 0;
  switch (from.kind) {
    case HImgDescRecord::kB: kind = HMeasImageInfo::kTwoD; break;
    case HImgDescRecord::kM: kind = HMeasImageInfo::kM; break;
    case HImgDescRecord::kPw:
    case HImgDescRecord::kCw: kind = HMeasImageInfo::kSpectrum; break;
    case HImgDescRecord::kExternal: kind = HMeasImageInfo::kExternal; break;
    // Volume images are not measured on: never listed.
    default: return false;
  }
  static_cast<HImageOnScreen&>(to) = from;
  to.kind = kind;
  if (kind == HMeasImageInfo::kSpectrum) to.subKind = from.kind == HImgDescRecord::kPw ? 4 : 5;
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
