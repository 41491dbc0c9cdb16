#pragma once
// The image-parameter backup: which images' settings were kept at the last
// freeze or live mode change, so that the next live mode starts from them.
// One per program. The records themselves are the image model's; here each
// kind keeps its present flag and the image it was taken from.
#include <cstdint>

class HModeImage;

struct HImgParaBackup {
  struct Entry {
    uint8_t present = 0;
    const HModeImage* from = nullptr;
  };
  Entry b, m, pw, cw, ecg, am;
  Entry contrast[2];
  uint8_t bZoomOff = 0;

  void Clear() { *this = HImgParaBackup{}; }
};

HImgParaBackup& GetImgParaBackup();
