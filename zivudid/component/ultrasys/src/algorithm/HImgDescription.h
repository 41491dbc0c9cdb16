#pragma once
// The description of the images on screen that the images' proxy for the
// applications answers (mail 25836): one record per image, in the order the
// display shows them. In memory only; the record is filled by value.
#include <cstdint>

constexpr int32_t IMG_APP_MAIL_DESCRIPTION = 25836;

struct HImgDescRecord {
  // The imaging side's kinds.
  enum Kind : int32_t { kB = 0, kM = 1, kPw = 2, kCw = 3, kExternal = 4, kVolume = 5 };
  int32_t source = 0;
  int32_t imageId = 0;
  int32_t kind = kB;
  int32_t x = 0, y = 0, width = 0, height = 0;
  // The second flag is the live flag: the image is not frozen.
  uint8_t flags[3] = {};
  // A 2-D image's variant (1 and 3 are shown in the second 2-D layout).
  int32_t subKind = 0;
  // Spectral images: cm/s per row, ms per column, the zero line's row, the
  // spectrum shown upside down, automatic trace on.
  float velocityPerPixel = 0.0f;
  float timePerPixel = 0.0f;
  int32_t baselineRow = 0;
  uint8_t inverted = 0;
  uint8_t autoTrace = 0;
};

struct HImgDescription {
  static constexpr int32_t kMaxImages = 8;
  int32_t source = 0;
  int32_t count = 0;
  HImgDescRecord images[kMaxImages];
  int32_t extra = 0;
};
