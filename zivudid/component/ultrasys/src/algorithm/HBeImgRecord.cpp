#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

HBeImgRecord& HBeImgRecord::SetDefaults() {
  ReleaseBuffers();
  *this = HBeImgRecord{};
  for (uint32_t i = 0; i < 256; ++i) grayPalette[i] = (i << 16) | (i << 8) | i;
  colourPalette = grayPalette;
  return *this;
}

void HBeImgRecord::ReleaseBuffers() {
  for (auto& t : bTables) std::vector<DscCoefEntry>().swap(t);
  bTableCapacity = 0;
  std::vector<DscCoefEntry>().swap(colourTable);
  for (auto& t : spatTables) std::vector<SpatCoefEntry>().swap(t);
  std::vector<HZoomEntry>().swap(zoomTable);
  for (auto& p : ring) std::vector<uint8_t>().swap(p);
}

std::array<uint32_t, 256> ColourLegend(const std::array<uint32_t, 256>& colourPalette) {
  std::array<uint32_t, 256> legend{};
  for (uint32_t i = 0; i < 128; ++i) {
    legend[128 + i] = colourPalette[kColourTowardsFirst + i * kColourCodesPerSide / 128];
    legend[127 - i] = colourPalette[kColourAwayFirst + i * kColourCodesPerSide / 128];
  }
  return legend;
}
