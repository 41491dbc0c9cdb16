#pragma once
// The image-parameter backup: which images' settings were kept at the last
// freeze or live mode change, so that the next live mode starts from them.
// One per program. The records themselves are the image model's; here each
// kind keeps its present flag and the image it was taken from.
#include <cstdint>
#include <vector>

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

// What the imaging engine does for a handover of the zoom-navigation
// picture: the frame at a review position of an area, and writing one
// back into an area's cine data. Without an engine nothing is handed over.
class HZoomNaviFrames {
 public:
  virtual ~HZoomNaviFrames() = default;
  virtual bool ReadFrame(int32_t area, int32_t frame, std::vector<uint8_t>& out) = 0;
  virtual void WriteFrame(int32_t area, const std::vector<uint8_t>& frame) = 0;
};
