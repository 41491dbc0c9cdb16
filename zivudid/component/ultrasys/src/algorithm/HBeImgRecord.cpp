#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"

#include <algorithm>

#include <locale.h>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/peripheral/file/HByteOrder.h"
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
  blackMap = grayPalette;
  displayMap = grayPalette;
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

bool ColourOverGrey(float priority, int32_t greyClass) {
  return static_cast<double>(greyClass * 16) < static_cast<double>(priority) * 127.0 * static_cast<double>(priority);
}

std::vector<uint8_t> ColourPriorityLut(float priority) {
  std::vector<uint8_t> table(kPriorityLutBytes);
  for (int32_t i = 0; i < kPriorityLutBytes; ++i) table[static_cast<size_t>(i)] = ColourOverGrey(priority, i & 0xF) ? 1 : 0;
  return table;
}

void HBeImgRecord::SetColourPriority(float p) {
  colourPriority = p;
  priorityLut = ColourPriorityLut(p);
}

void HBeImgRecord::ReleaseBuffers() {
  for (auto& t : bTables) std::vector<DscCoefEntry>().swap(t);
  bTableCapacity = 0;
  bTableStamps.fill(0);
  std::vector<DscCoefEntry>().swap(colourTable);
  for (auto& t : spatTables) std::vector<SpatCoefEntry>().swap(t);
  spatTableStamps.fill(0);
  std::vector<HZoomEntry>().swap(zoomTable);
  for (auto& p : ring) std::vector<uint8_t>().swap(p);
  std::vector<uint8_t>().swap(cineFrame);
  cineBytes = 0;
  cineValid = false;
  std::fill(pixelMap.begin(), pixelMap.end(), uint8_t{0});
}

namespace {
uint32_t EntryColour(const uint8_t* source, int32_t entry) {
  const uint8_t* e = source + 8 * entry;
  return static_cast<uint32_t>(e[0] | e[1] << 8 | e[2] << 16 | e[3] << 24);
}
}  // namespace

void HBeImgRecord::SetDscBlackMap(const uint8_t* source) {
  if (!source) return;
  blackMap.fill(0);
  for (int32_t i = 0; i < 128; ++i) blackMap[static_cast<size_t>(i)] = EntryColour(source, 2 * i);
  std::copy(blackMap.begin(), blackMap.begin() + 128, displayMap.begin());
}

void HBeImgRecord::SetDscColorMap(const uint8_t* source) {
  if (!source) return;
  std::copy(blackMap.begin(), blackMap.begin() + 128, displayMap.begin());
  for (int32_t i = 0; i < 128; ++i) {
    const int32_t at = colorBarType == 2 ? 128 + i : i < 64 ? 255 - i : 64 + i;
    displayMap[static_cast<size_t>(at)] = EntryColour(source, i);
  }
}

HBeImgRecord::DisplayMapSource HBeImgRecord::DisplayMapOfPalettes() const {
  // Entries of 8 bytes, the colour in the first 4. The bar runs as a bar is
  // listed: velocity from the fastest flow towards the probe to the fastest
  // away (two-sided), power from none to the strongest (one-sided); laid
  // out by its type, the display map then holds the picture's own colours.
  constexpr int32_t kTwoSided = 0, kOneSided = 2;
  DisplayMapSource out;
  for (size_t i = 0; i < 256; ++i) PutLE32(out.grey.data() + 8 * i, greyUnderColour ? grayPalette[i] : 0);
  std::array<uint32_t, 256> shown = colourPalette;
  if (powerDisplay)
    StretchPowerPalette(shown, powerDynamicRange);
  else
    ShiftVelocityBaseLine(shown, colourBaseLine);
  for (size_t i = 0; i < 128; ++i)
    PutLE32(out.bar.data() + 8 * i, shown[powerDisplay ? 128 + i : i < 64 ? 255 - i : 64 + i]);
  out.type = powerDisplay ? kOneSided : kTwoSided;
  return out;
}

void HBeImgRecord::WriteDisplayMap() {
  const DisplayMapSource source = DisplayMapOfPalettes();
  colorBarType = source.type;
  SetDscBlackMap(source.grey.data());
  SetDscColorMap(source.bar.data());
}

namespace {
// The phase shift a velocity code stands for, in 256ths of the span: flow
// towards the probe 0, 2, .. 126 (codes 0xC0 up), away -1, -3, .. -127
// (codes 0x80 up).
int32_t PhaseOfCode(uint32_t code) {
  return code >= kColourTowardsFirst ? 2 * static_cast<int32_t>(code - kColourTowardsFirst)
                                     : -1 - 2 * static_cast<int32_t>(code - kColourAwayFirst);
}
// The colour a velocity palette gives a phase as a base line places it:
// the towards side runs from 0 up to its part of the span, the away side
// from -1 down to its part, each through its side's colours.
uint32_t ColourOfShownPhase(const std::array<uint32_t, 256>& palette, int32_t baseLine, int32_t phase) {
  constexpr int32_t kSpan = 256, kPerStep = kSpan / kColourBaseLineTop;
  const int32_t towards = kSpan - kPerStep * baseLine, away = kSpan - towards;
  const auto side = static_cast<int32_t>(kColourCodesPerSide);
  if (phase >= 0) {
    const int32_t at = std::min(side - 1, phase * side / std::max(towards, 1));
    return palette[kColourTowardsFirst + static_cast<uint32_t>(at)];
  }
  const int32_t at = std::min(side - 1, (-1 - phase) * side / std::max(away, 1));
  return palette[kColourAwayFirst + static_cast<uint32_t>(at)];
}
}  // namespace

std::array<uint32_t, 256> ColourLegend(const std::array<uint32_t, 256>& colourPalette, bool power, int32_t baseLine,
                                       bool inverted) {
  std::array<uint32_t, 256> legend{};
  if (power) {
    // One side only: no flow at the bottom, the strongest on top.
    for (uint32_t i = 0; i < 256; ++i) legend[i] = colourPalette[kColourAwayFirst + i / 2];
    return legend;
  }
  // Row i stands for the phase i - 256 + the towards side's part: zero
  // at the base line.
  const int32_t b = std::clamp(baseLine, 0, kColourBaseLineTop);
  const int32_t towards = 256 - 256 / kColourBaseLineTop * b;
  for (int32_t i = 0; i < 256; ++i)
    legend[static_cast<size_t>(i)] = ColourOfShownPhase(colourPalette, b, i - 256 + towards);
  if (inverted) std::reverse(legend.begin(), legend.end());
  return legend;
}

bool ShiftVelocityBaseLine(std::array<uint32_t, 256>& palette, int32_t baseLine) {
  if (baseLine < 0 || baseLine > kColourBaseLineTop || baseLine == kColourBaseLineCentre) return false;
  const std::array<uint32_t, 256> map = palette;
  const int32_t towards = 256 - 256 / kColourBaseLineTop * baseLine;
  for (uint32_t code = kColourAwayFirst; code < 256; ++code) {
    int32_t phase = PhaseOfCode(code);
    // Faster than its side holds: the other side's, a whole span round.
    if (phase >= towards) phase -= 256;
    if (phase < towards - 256) phase += 256;
    palette[code] = ColourOfShownPhase(map, baseLine, phase);
  }
  return true;
}

namespace {

// The colour maps until the exam presets and colour-map files provide them.
// Below 0x80 lies the 7-bit B picture, shown through every second step of
// the gray ramp. Velocity: away runs dark blue to cyan, towards dark red to
// yellow. Power: one ramp from dark red to pale yellow over the power codes.
struct ColourStop {
  int32_t code;
  uint8_t red, green, blue;
};
constexpr ColourStop kVelocityStops[] = {
    {0x80, 0, 0, 96},  {0x98, 0, 40, 200}, {0xA8, 0, 120, 255}, {0xBF, 0, 255, 255},
    {0xC0, 96, 0, 0},  {0xD8, 200, 0, 0},  {0xE8, 255, 110, 0}, {0xFF, 255, 255, 0},
};
constexpr ColourStop kPowerStops[] = {
    {0x80, 64, 0, 0}, {0xA0, 150, 24, 0}, {0xC0, 220, 90, 0}, {0xE0, 255, 170, 30}, {0xFF, 255, 240, 140},
};

template <size_t N>
std::array<uint32_t, 256> RampPalette(const ColourStop (&stops)[N]) {
  std::array<uint32_t, 256> palette{};
  for (uint32_t i = 0; i < 128; ++i) palette[i] = (2 * i) * 0x010101u;
  for (size_t k = 0; k + 1 < N; ++k) {
    const ColourStop& a = stops[k];
    const ColourStop& b = stops[k + 1];
    // Away and towards meet between 0xBF and 0xC0: no ramp across them.
    if (b.code == a.code + 1) continue;
    for (int32_t c = a.code; c <= b.code; ++c) {
      const double t = static_cast<double>(c - a.code) / (b.code - a.code);
      auto mix = [t](uint8_t from, uint8_t to) { return static_cast<uint32_t>(std::lround(from + (to - from) * t)); };
      palette[static_cast<size_t>(c)] = mix(a.red, b.red) << 16 | mix(a.green, b.green) << 8 | mix(a.blue, b.blue);
    }
  }
  return palette;
}

}  // namespace

const std::array<uint32_t, 256>& AuthoredColourPalette(bool power) {
  static const std::array<uint32_t, 256> velocity = RampPalette(kVelocityStops);
  static const std::array<uint32_t, 256> powerMap = RampPalette(kPowerStops);
  return power ? powerMap : velocity;
}

int32_t ColourMapStyleOfName(std::string_view name, int32_t other) {
  if (name.empty()) return other;
  switch (name[0]) {
    case 'D':
    case 'd': return 3;
    case 'P':
    case 'p': return 2;
    case 'Q':
    case 'q': return 5;
    case 'V': {
      const char second = name.size() > 1 ? name[1] : '\0';
      if (second == 'R' || second == 'r') return 1;
      if (second == 'V' || second == 'v') return 4;
      return 0;
    }
    default: return other;
  }
}

void InvertColourPalette(std::array<uint32_t, 256>& palette, bool power) {
  if (power) {
    std::reverse(palette.begin() + kColourAwayFirst, palette.begin() + kColourAwayFirst + 2 * kColourCodesPerSide);
    return;
  }
  std::swap_ranges(palette.begin() + kColourAwayFirst, palette.begin() + kColourAwayFirst + kColourCodesPerSide,
                   palette.begin() + kColourTowardsFirst);
}

bool StretchPowerPalette(std::array<uint32_t, 256>& palette, int32_t dynamicRange) {
  if (dynamicRange < kPowerDynamicLowest || dynamicRange > kPowerDynamicHighest ||
      dynamicRange == kPowerDynamicAsStored)
    return false;
  // The map's 256 steps over the picture's 128 power codes: code k stands
  // for step 2k, and the stretched step is read back at half.
  const double scale = 2.25 - dynamicRange / 40.0;
  const std::array<uint32_t, 256> map = palette;
  const auto codes = static_cast<int32_t>(2 * kColourCodesPerSide);
  for (int32_t k = 0; k < codes; ++k) {
    const auto step = static_cast<int32_t>(std::clamp(2 * k * scale + 0.5, 0.0, 255.0));
    palette[kColourAwayFirst + static_cast<uint32_t>(k)] = map[kColourAwayFirst + static_cast<uint32_t>(step / 2)];
  }
  return true;
}

std::array<uint32_t, 256> ColourPaletteOfMapLine(const uint32_t* line256, bool power) {
  std::array<uint32_t, 256> palette = AuthoredColourPalette(power);
  // Every second entry of the line: a side of the line holds twice the
  // codes a side of the picture has.
  if (power) {
    for (uint32_t k = 0; k < 2 * kColourCodesPerSide; ++k) palette[kColourAwayFirst + k] = line256[2 * k];
    return palette;
  }
  for (uint32_t k = 0; k < kColourCodesPerSide; ++k) {
    palette[kColourTowardsFirst + k] = line256[2 * k];
    palette[kColourAwayFirst + k] = line256[255 - 2 * k];
  }
  return palette;
}
