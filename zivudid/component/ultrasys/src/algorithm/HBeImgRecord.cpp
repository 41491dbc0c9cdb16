#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

#include <locale.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/peripheral/file/HHostPath.h"

namespace {

// The velocity tuning pair's optional override.
constexpr const char* kVelocityTuningFile = "C:\\VelTDI.txt";
constexpr size_t kTuningBytes = 2000;
constexpr size_t kTuningValueChars = 19;

// A C-locale decimal number at the start of text (blanks first allowed); 0
// when there is none.
float TuningNumber(const std::string& text) {
  locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c) return 0.0f;
  const float v = strtof_l(text.c_str(), nullptr, c);
  freelocale(c);
  return v;
}

}  // namespace

int32_t ParseVelocityTuning(const char* data, size_t bytes, float* values, int32_t count) {
  int32_t found = 0;
  for (size_t i = 0; i < bytes && found < count; ++i) {
    if (data[i] != '=') continue;
    size_t end = i + 1;
    while (end < bytes && data[end] != '\n') ++end;
    const std::string value(data + i + 1, end - i - 1);
    // A value longer than its field is passed over; it still takes its turn.
    if (value.size() <= kTuningValueChars) values[found] = TuningNumber(value);
    ++found;
    i = end;
  }
  return found;
}

void HBeImgRecord::LoadVelocityTuning() {
  std::string host;
  if (!HHostPath::ToHost(kVelocityTuningFile, host)) return;
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return;
  char data[kTuningBytes];
  const size_t n = std::fread(data, 1, sizeof data, f);
  std::fclose(f);
  ParseVelocityTuning(data, n, velocityTuning, 2);
}

HBeImgRecord& HBeImgRecord::SetDefaults() {
  ReleaseBuffers();
  *this = HBeImgRecord{};
  for (uint32_t i = 0; i < 256; ++i) grayPalette[i] = (i << 16) | (i << 8) | i;
  colourPalette = grayPalette;
  const auto put = [this](int32_t at, int32_t v) {
    for (int32_t i = 0; i < 4; ++i) enhanceBlock[static_cast<size_t>(at + i)] = static_cast<uint8_t>(v >> (8 * i));
  };
  put(ENH_BLOCK_WIDTH, 4);
  put(ENH_BLOCK_HEIGHT, 2);
  put(ENH_BLOCK_MIN_PAIRS[0], 4);
  put(ENH_BLOCK_MIN_PAIRS[0] + 4, 4);
  LoadVelocityTuning();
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
