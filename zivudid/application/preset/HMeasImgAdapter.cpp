/*
 * Turns the imaging side's image set into what the measurement side works with: a short image
 * list, a list of areas with their scales, and the result window's rectangle from the layout. Both
 * set conversions clamp the count, walk the items in order and pack the accepted ones without
 * gaps, so an output index can differ from the set's. The image list leaves volumes out, while the
 * area list includes them. An area's kind-specific fields are filled only when the item lies in
 * the set's own storage for that kind; otherwise they keep their defaults.
 */
#include "zivudid/application/preset/HMeasImgAdapter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/simulator/HRegion.h"

// The kind is settled before anything is written, so on false the target is untouched and
// ConvertImageSet can offer the same slot to the next item.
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
  // Null and refused items do not advance the count: B, null, volume, PW gives two entries, B in
  // slot 0 and PW in slot 1.
  for (int32_t i = 0; i < n && to.count < HMeasImageList::kMaxImages; ++i)
    if (from.items[i] && ConvertImageRecord(*from.items[i], to.images[to.count])) ++to.count;
}

namespace {
// The set's own storage of the kind holding the record, or null: an item
// is read as its kind's record only where the set keeps that kind.
template <class Rec, size_t N>
const Rec* StoredAs(const HAppImgRec* item, const Rec (&storage)[N]) {
  // Only addresses are compared, so no field is read through a type the item may not have.
  for (const Rec& r : storage)
    if (item == &r) return &r;
  return nullptr;
}
// For a kind the set keeps as a single record; for an array the overload above is the more
// specialised one and is chosen.
template <class Rec>
const Rec* StoredAs(const HAppImgRec* item, const Rec& storage) {
  return item == &storage ? &storage : nullptr;
}
}  // namespace

namespace {
// The image set's layout code of two B images side by side.
constexpr int32_t kDualLayoutCode = 2;
}  // namespace

void DescribeImageAreas(const HAppImgSet& from, HMeasAreaList& to) {
  to = HMeasAreaList();
  const int32_t n = std::clamp(from.count, 0, HAppImgSet::kFirstGroup);
  for (int32_t i = 0; i < n && to.count < HMeasAreaList::kMaxAreas; ++i) {
    const HAppImgRec* item = from.items[i];
    if (!item) continue;
    HMeasAreaDesc& a = to.entries[to.count];
    // The slot may still hold what an item of an unknown type left there, so it is cleared before
    // filling.
    a = HMeasAreaDesc();
    a.keep = 1;
    a.areaId = item->imageId;
    a.x = item->left;
    a.y = item->top;
    a.width = item->width;
    a.height = item->height;
    a.live = item->live != 0;
    a.frozen = item->frozen != 0;
    a.current = item->display != 0;
    switch (item->type) {
      case APP_IMG_REC_B:
        a.type = HMeasAreaDesc::kB;
        if (const HAppBImgRec* b = StoredAs(item, from.b)) {
          a.b.scanShape = b->scanShape;
          a.b.pixelScale = b->pixelScale;
          a.b.flagA = b->flipH;
          a.b.flagB = b->flipV;
          a.b.rotation = b->rotation;
          a.b.zoomed = b->scaled;
          a.b.wordC = b->firstPoint;
          a.b.wordD = b->lastPoint;
          a.b.wordE = b->depthLevel;
          a.b.colourMode = b->colorMode;
          a.b.colour1 = b->colorHigh;
          a.b.colour2 = b->colorLow;
          a.b.offset = b->geomOffset;
          // The size is the destination's, so the record's map must hold at least that many bytes.
          std::memcpy(a.b.block, b->map, sizeof a.b.block);
        }
        break;
      case APP_IMG_REC_TIME_LINE:
        a.type = HMeasAreaDesc::kM;
        // Without a positive depth scale the time scale and offset are not taken over either.
        if (const HAppTimeLineRec* t = StoredAs(item, from.timeLine); t && t->values[0] > 0) {
          a.m.depthScale = t->values[0];
          if (t->values[1] > 0) a.m.timeScale = t->values[1];
          a.m.offset = t->values[3];
        }
        break;
      case APP_IMG_REC_PW:
      case APP_IMG_REC_CW:
        a.type = HMeasAreaDesc::kSpectrum;
        a.d.spectrumKind = item->type == APP_IMG_REC_PW ? 4 : 5;
        if (const HAppZivudidRec* d = StoredAs(item, from.zivudid)) {
          a.d.velocityScale = d->scalePerRow;
          // Screen row 420 in a strip whose top is 300 becomes row 120.
          a.d.baselineRow = d->baselineRow - item->top;
          a.d.inverted = d->inverted;
          a.d.minVelocity = d->minimum;
          a.d.maxVelocity = d->maximum;
          if (d->scaleValue > 0) a.d.timeScale = d->scaleValue;
        }
        break;
      case APP_IMG_REC_WIDE_VIEW:
        a.type = HMeasAreaDesc::kExternal;
        if (const HAppWideViewRec* w = StoredAs(item, from.wideView)) a.e.pixelScale = w->scale;
        break;
      case APP_IMG_REC_VOLUME:
        a.type = HMeasAreaDesc::kVolume;
        a.v.ready = 1;
        if (const HAppVolumeRec* v = StoredAs(item, from.volume)) a.v.volumeFlag = v->viewFlag;
        break;
      default:
        // This continues the loop, not just the switch, so the count stays and the next item
        // reuses the slot. Entries at or beyond the count therefore carry no meaning.
        continue;
    }
    ++to.count;
  }
  // The kind follows the number of areas written, not the set's layout code: two areas give 2, any
  // other number gives 1. A B image beside a PW strip under the dual code thus has kind 2 but no
  // joint measurement.
  to.layoutKind = to.count == 2 ? 2 : 1;
  // Two B images of a dual layout may be measured as one picture; the
  // measurement layer still asks that both halves share one geometry.
  to.jointAllowed = from.layout == kDualLayoutCode && to.count == 2 && to.entries[0].type == HMeasAreaDesc::kB &&
                            to.entries[1].type == HMeasAreaDesc::kB
                        ? 1
                        : 0;
}

bool ResultWindowRectOfScreen(int32_t screenSize, HRect& rect) {
  static const char* const kSizes[] = {"800_600", "1024_768", "640_480"};
  if (screenSize < 0 || screenSize > 2) return false;
  // Index 1 gives names such as MEAS_RESULT_WINDOW_1024_768_X. The layout holds a width and
  // height, while the rectangle takes edges: X 100 and WIDTH 200 give a right edge of 300.
  const std::string base = std::string("MEAS_RESULT_WINDOW_") + kSizes[screenSize] + "_";
  const int32_t x = Layout((base + "X").c_str()), y = Layout((base + "Y").c_str());
  rect = HRect(x, y, x + Layout((base + "WIDTH").c_str()), y + Layout((base + "HEIGHT").c_str()));
  return true;
}
