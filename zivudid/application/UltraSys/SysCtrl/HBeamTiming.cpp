#include "zivudid/application/UltraSys/SysCtrl/HBeamTiming.h"

#include <algorithm>
#include <cmath>

#include "zivudid/application/UltraSys/HFeRegImage.h"

namespace {
constexpr int32_t kWordReceiveStart = 59;  // 0x80EE, the high half
}  // namespace

bool CalcBTxTiming(HFeRegImage& image, const HBTimingInput& in, int32_t* receiveStart) {
  if (in.soundMmPerUs <= 0 || in.decimation <= 0) return false;
  const double start = std::ceil(2.0 * in.depthMm * 40.0 / in.soundMmPerUs / in.decimation / (in.fold2 + 1) /
                                 (in.fold4 + 1));
  const double cap = in.cap1024 ? 1024.0 : 512.0;
  // Convex arrays receive from the first element's face: no blind area.
  const double before = in.geometry == 1 ? 0.0 : static_cast<double>(in.blindSamples / in.decimation);
  const auto rxs = static_cast<int32_t>(std::min(before + start, cap));
  image.SetCtrlField(kWordReceiveStart, 16, 16, static_cast<uint32_t>(std::min(rxs >> 1, in.cap1024 ? 512 : 255)));
  if (receiveStart) *receiveStart = rxs;
  return true;
}
