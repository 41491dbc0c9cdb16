#include "zivudid/framework/simulator/HStorableDIB.h"

#include <cstring>
#include <limits>
#include <vector>

namespace {
void PutLe32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
}  // namespace

HStorableDIB::HStorableDIB(const HDIB* dib) : HStorable("DIB") {
  if (!dib || !dib->GetBits()) return;
  const int64_t pixels = int64_t{dib->GetHeight()} * dib->GetBitCount() * dib->GetWidth() / 8;
  if (dib->GetWidth() < 0 || dib->GetHeight() < 0 || dib->GetBitCount() < 0 ||
      pixels > std::numeric_limits<int32_t>::max() - int64_t{kHeaderSize})
    return;
  std::vector<uint8_t> block(kHeaderSize + static_cast<size_t>(pixels));
  PutLe32(&block[0], dib->GetWidth());
  PutLe32(&block[4], dib->GetHeight());
  PutLe32(&block[8], dib->GetBitCount());
  if (pixels > 0) std::memcpy(&block[kHeaderSize], dib->GetBits(), static_cast<size_t>(pixels));
  SetData(block.data(), static_cast<uint32_t>(block.size()));
}

