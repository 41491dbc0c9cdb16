#pragma once
// The description of the images on screen that the images' proxy for the
// applications answers (mail 25836): one record per image, in the order the
// display shows them. In memory only; the record is filled by value.
#include <cstdint>

#include "zivudid/framework/commontool/HImageOnScreen.h"

constexpr int32_t IMG_APP_MAIL_DESCRIPTION = 25836;

struct HImgDescRecord : HImageOnScreen {
  // The imaging side's kinds.
  enum Kind : int32_t { kB = 0, kM = 1, kPw = 2, kCw = 3, kExternal = 4, kVolume = 5 };
};

struct HImgDescription {
  static constexpr int32_t kMaxImages = 8;
  int32_t source = 0;
  int32_t count = 0;
  HImgDescRecord images[kMaxImages];
  int32_t extra = 0;
};
