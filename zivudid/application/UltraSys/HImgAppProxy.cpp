/*
 * Answers the description mail by reading the current display mode record and copying position,
 * size, state and, for spectra, the scale of the shown images into the caller's structure. Add
 * writes the common header and appends the record; AddSpectrum builds on it and fills the scale
 * fields when they can be derived. The caller owns the output structure, which is cleared before
 * it is filled.
 */
#include "zivudid/application/UltraSys/HImgAppProxy.h"

#include "zivudid/component/imaging/dispmode/HDispModeInfo.h"
#include "zivudid/component/imaging/dispmode/HModeObjects.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/component/imaging/image/HTimeLineImg.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

namespace {

// The header every record takes from its slot and image.
bool Add(HImgDescription& out, const HModeImage* slot, int32_t kind, HImgDescRecord** made = nullptr) {
  const HImg* image = slot ? slot->GetImage() : nullptr;
  // A slot without an image, or a full table, is passed over without a record, so the entries in
  // out stay contiguous and count never exceeds kMaxImages.
  if (!image || out.count >= HImgDescription::kMaxImages) return false;
  HImgDescRecord& r = out.images[out.count++];
  r = HImgDescRecord();
  r.imageId = slot->GetObjectId();
  r.kind = kind;
  r.x = image->GetRectX();
  r.y = image->GetRectY();
  r.width = image->GetRectWidth();
  r.height = image->GetRectHeight();
  r.flags[0] = image->IsShown() ? 1 : 0;
  r.flags[1] = image->IsLive() ? 1 : 0;
  r.flags[2] = image->IsActive() ? 1 : 0;
  if (made) *made = &r;
  return true;
}

template <class Spectral>
void AddSpectrum(HImgDescription& out, const HModeImage* slot, int32_t kind) {
  HImgDescRecord* r = nullptr;
  if (!Add(out, slot, kind, &r)) return;
  const auto* image = dynamic_cast<const Spectral*>(slot->GetImage());
  const auto* proxy = image ? image->GetQueryProxy() : nullptr;
  // The header record stays in the list even when no scale follows. A height of 1 would divide by
  // zero below.
  if (!proxy || r->height <= 1) return;
  const float span = proxy->GetVelocityMax() - proxy->GetVelocityMin();
  // Written as a negation so that a NaN span is turned away too.
  if (!(span > 0)) return;
  // The scale's ends stand on the strip's first and last rows.
  r->velocityPerPixel = span / static_cast<float>(r->height - 1);
  r->timePerPixel = proxy->GetSweepTime();
  r->inverted = proxy->IsReversed() ? 1 : 0;
  // The zero line's row: the top end of the scale above it.
  const float top = proxy->IsReversed() ? -proxy->GetVelocityMin() : proxy->GetVelocityMax();
  // With a scale from -40 to 60 on 101 rows a pixel is 1 unit, so the zero line is row 60, or row
  // 40 when reversed; adding 0.5 rounds to the nearest row.
  r->baselineRow = static_cast<int32_t>(top / r->velocityPerPixel + 0.5f);
}

}  // namespace

HImgAppProxy::HImgAppProxy(HObject* parent) : HObject(parent, IMG_APP_PROXY_ID) {}

void HImgAppProxy::OnMail(HMessage& record) {
  if (record.mailId != IMG_APP_MAIL_DESCRIPTION) return;
  auto* out = reinterpret_cast<HImgDescription*>(record.data);
  const auto* info = reinterpret_cast<const HDispModeInfo*>(SendMail(DISP_MODE_CONTEXT_ID, DISP_MODE_MAIL_RECORD, 0, 0));
  if (!out || !info) {
    record.result = 0;
    return;
  }
  DescribeDisplayedImages(*info, *out);
  record.result = 1;
}

void DescribeDisplayedImages(const HDispModeInfo& info, HImgDescription& out) {
  out = HImgDescription();
  out.extra = info.modeId;
  for (int32_t i = 0; i < info.shown2DCount && i < 4; ++i) Add(out, info.shown2D[i], HImgDescRecord::kB);
  for (int32_t i = 0; i < info.shownMCount && i < 4; ++i) Add(out, info.shownM[i], HImgDescRecord::kM);
  if (info.pwShown) AddSpectrum<HPwImg>(out, info.pwImg, HImgDescRecord::kPw);
  if (info.cwShown) AddSpectrum<HCwImg>(out, info.cwImg, HImgDescRecord::kCw);
  if (info.volumeRenderShown) Add(out, info.volumeRenderImg, HImgDescRecord::kVolume);
}
