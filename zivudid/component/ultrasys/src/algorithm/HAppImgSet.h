#pragma once
// What the application side (measurement, body marks, comments) sees of the
// images on the imaging screen: the images it may work on, in display order,
// which of them belong together, and a fixed record per image with its
// screen area, its state and what measurements need of it. The imaging
// proxy owns the set and rebuilds it; readers treat it as read-only and copy
// what they need while they handle the notification that carried it. In
// memory only: items are pointers into the set's own record storage.
#include <cstdint>
#include <cstring>

#include "src/kernel/HStateMails.h"

struct HPoint;

// Record types.
enum HAppImgRecType : int32_t {
  APP_IMG_REC_B = 0,
  APP_IMG_REC_TIME_LINE = 1,
  APP_IMG_REC_PW = 2,
  APP_IMG_REC_CW = 3,
  APP_IMG_REC_WIDE_VIEW = 4,
  APP_IMG_REC_VOLUME = 5,
};

struct HAppImgRec {
  static constexpr int32_t kCineBlockBytes = 88;
  uint8_t notify = 0;
  int32_t imageId = 0;
  int32_t type = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  uint8_t live = 0;
  uint8_t frozen = 0;
  uint8_t display = 0;
  // The image's two cine partition blocks; without a partition the first
  // word is -1 and the rest zero.
  uint8_t cine[2][kCineBlockBytes] = {};

  explicit HAppImgRec(int32_t recordType = 0) : type(recordType) { ClearCine(); }
  void ClearCine() {
    std::memset(cine, 0, sizeof cine);
    const int32_t none = -1;
    std::memcpy(cine[0], &none, sizeof none);
    std::memcpy(cine[1], &none, sizeof none);
  }
  // Back to the state the storage was built with (the type kept).
  void ResetHeader() {
    notify = 0;
    imageId = 0;
    left = top = width = height = 0;
    live = frozen = display = 0;
    ClearCine();
  }
  // Field by field: a rebuilt record equal to the one the application was
  // last told of tells it nothing new.
  bool operator==(const HAppImgRec&) const = default;
};

struct HAppBImgRec : HAppImgRec {
  HAppBImgRec() : HAppImgRec(APP_IMG_REC_B) {}
  int32_t scanShape = -1;   // 0 to 2; -1 for other probe types
  float pixelScale = 0;     // the image's scale per pixel, over 10
  // How the picture is shown: its left/right and up/down flips and its
  // turn in degrees. Calipers drawn on it do not fit it once these change.
  uint8_t flipH = 0, flipV = 0;
  int32_t rotation = 0;
  // The display zoom differs from 1 (by more than 1e-4).
  uint8_t scaled = 0;
  // The first and last sample shown of each line, and the depth level: the
  // picture's depth span, which calipers stand on.
  int32_t firstPoint = 0, lastPoint = 0;
  int32_t depthLevel = 0;
  int32_t colorMode = 0;    // 0 off, 1 blood, 2 power, 3 TVI, 4 TEI
  // The colour scale's two velocity ends (cm/s; highest first) and the
  // scan's geometry offset.
  float colorHigh = 0, colorLow = 0;
  float geomOffset = 0;
  // The grey map the picture is shown through.
  uint8_t map[256] = {};
  bool operator==(const HAppBImgRec&) const = default;
};

struct HAppTimeLineRec : HAppImgRec {
  HAppTimeLineRec() : HAppImgRec(APP_IMG_REC_TIME_LINE) {}
  float values[4] = {};
  bool operator==(const HAppTimeLineRec&) const = default;
};

// A spectrum (PW or CW): its velocity scale as the rows show it.
struct HAppZivudidRec : HAppImgRec {
  HAppZivudidRec() : HAppImgRec(APP_IMG_REC_PW) {}
  float scalePerRow = 0;
  float scaleValue = 0;
  int32_t baselineRow = 0;
  uint8_t inverted = 0;
  float minimum = 0, maximum = 0;
  // The spectrum's trace states: the automatic trace on, the peak and the
  // mean velocity traced, and the range the trace follows.
  uint8_t zivudidState1 = 0, zivudidState2 = 0, zivudidState3 = 0;
  int32_t zivudidState4 = 0;
  bool operator==(const HAppZivudidRec&) const = default;
};

struct HAppWideViewRec : HAppImgRec {
  HAppWideViewRec() : HAppImgRec(APP_IMG_REC_WIDE_VIEW) { display = 1; }
  float scale = 0;
  bool operator==(const HAppWideViewRec&) const = default;
};

// One view of the rendered volume (0 the 3D view, 1 to 3 the sections):
// the header's rectangle is the view's on the screen, its live flag the
// view shown.
struct HAppVolumeRec : HAppImgRec {
  HAppVolumeRec() : HAppImgRec(APP_IMG_REC_VOLUME) {}
  // A section view of a volume not captured freehand.
  uint8_t viewFlag = 0;
  // The view's own value (the render query gives none: 0) and the
  // volume's render zoom (1 at 100 %).
  float viewValue1 = 0, viewValue2 = 0;
  // The section worked on is this view.
  uint8_t currentView = 0;
  // The view's map (none reaches the application here: all 0).
  uint8_t map[256] = {};
  bool operator==(const HAppVolumeRec&) const = default;
};

struct HAppImgSet {
  static constexpr int32_t kItems = 12;
  static constexpr int32_t kFirstGroup = 4, kSecondGroup = 8, kGroupSize = 4;
  int32_t layout = 0;
  int32_t count = 0;
  // 0..count-1 the images in display order; 4..7 and 8..11 the two link
  // groups (null where unused).
  HAppImgRec* items[kItems] = {};
  uint8_t reserved = 0;
  HAppBImgRec b[4];
  HAppTimeLineRec timeLine[4];
  HAppZivudidRec zivudid;
  HAppWideViewRec wideView;
  HAppVolumeRec volume[4];

  HAppImgSet() = default;
  // The items point into the set itself: a copy would point into the
  // original.
  HAppImgSet(const HAppImgSet&) = delete;
  HAppImgSet& operator=(const HAppImgSet&) = delete;

  void ClearItems() {
    layout = 0;
    count = 0;
    for (HAppImgRec*& item : items) item = nullptr;
  }
  // The position of the image among the shown items; -1 when absent.
  int32_t Find(int32_t imageId) const {
    for (int32_t i = 0; i < count && i < kFirstGroup; ++i)
      if (items[i] && items[i]->imageId == imageId) return i;
    return -1;
  }
  // The shown items form the first link group.
  void LinkShown() {
    for (int32_t i = 0; i < count && i < kGroupSize; ++i) items[kFirstGroup + i] = items[i];
  }
};

// Application notifications (published by the imaging proxy, object 4230;
// the ones the measurement views follow are in the kernel's list).
constexpr int32_t APP_IMG_LIVE_AGAIN = 2901;
// One image's record was built anew (data: the record).
constexpr int32_t APP_IMG_RECORD_REFRESHED = 2896;
// Queries (sent to the imaging proxy).
constexpr int32_t APP_IMG_QUERY_SET = 25836;
constexpr int32_t APP_IMG_QUERY_LINE_START_PACKED = 25837;
constexpr int32_t APP_IMG_QUERY_LINE_START = 25838;
// Data: {image id, payload, slot} (the cine command's record): the image
// and the images linked with it take the payload; the id becomes the
// image's container's.
constexpr int32_t APP_IMG_LINKED_CHANGE = 25839;
constexpr int32_t APP_IMG_QUERY_INSIDE_SCAN = 25840;
constexpr int32_t APP_IMG_QUERY_EXAM_MODE = 25841;
constexpr int32_t APP_IMG_QUERY_AUTO_CALC = 25842;
constexpr int32_t APP_IMG_QUERY_TRACE_ROWS = 25844;
constexpr int32_t APP_IMG_QUERY_COLUMN_HELD = 25845;
constexpr int32_t APP_IMG_QUERY_SHOWN_IMAGES = 25846;
constexpr int32_t APP_IMG_QUERY_SCAN_TO_SCREEN = 25850;
constexpr int32_t APP_IMG_QUERY_SCREEN_TO_SCAN = 25851;
constexpr int32_t APP_IMG_QUERY_IMAGE_KEY = 25852;
constexpr int32_t APP_IMG_QUERY_IMAGE_BY_KEY = 25853;
constexpr int32_t APP_IMG_REGISTER_NAME = 25273;
constexpr int32_t APP_IMG_CLEAR_NAMES = 25274;

// The record of queries 25850 and 25851: a scan point and its screen point.
struct HAppScanPoint {
  int32_t imageId = 0;
  int32_t line = 0;
  int32_t sample = 0;
  int16_t x = 0;
  int16_t y = 0;
};
// The points of query 25840.
struct HAppPointList {
  const HPoint* points = nullptr;
  int32_t count = 0;
};
// The request of query 25844: count rows of the spectrum's envelope from a
// strip column on, row kind 0 the upper, 1 the lower, 2 the dominant peak
// (bins); -1 where a column holds none, 0 in every row without a spectrum.
struct HAppTraceRowsRequest {
  int32_t kind = 0;
  int32_t firstColumn = 0;
  int32_t count = 0;
  int16_t* rows = nullptr;
};
// The answer of query 25846: the count, then the ids.
struct HAppShownImages {
  int32_t count = 0;
  int32_t ids[6] = {};
};
