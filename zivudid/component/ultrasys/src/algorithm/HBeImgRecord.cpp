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
