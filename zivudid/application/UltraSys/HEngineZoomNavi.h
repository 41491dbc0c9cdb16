#pragma once
// The engine side of the dual M/B hand-over: the B picture the pair being
// left shows is read from its area's display cine and becomes the one
// frame of the newly active area's display cine, where the modes review
// and draw it until that area scans again.
#include <cstdint>
#include <vector>

#include "zivudid/component/imaging/dispmode/HImgParaBackup.h"

class HEngineZoomNavi : public HZoomNaviFrames {
 public:
  // Frozen: the frame at review position `frame` (1-based; the newest one
  // outside the range). Live: the newest frame the area holds. False when
  // the area holds none.
  bool ReadFrame(int32_t area, int32_t frame, std::vector<uint8_t>& out) override;
  // The area's display cine holds the frame alone, as a frozen range of one.
  // A frame the cine cannot take leaves it as it was.
  void WriteFrame(int32_t area, const std::vector<uint8_t>& frame) override;
};
