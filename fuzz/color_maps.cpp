// Colour spectrum and gray-map files from outside bytes. The input is cut
// into parts, each a 16-bit little-endian length and its bytes: a spectrum
// file, a selection table, then a gray-map file, its group index and its
// x-node file. The first byte picks the line count of the spectra, the
// selection table and the row.
#include <cstdint>
#include <vector>

#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/colormap/HGrayMapStore.h"

namespace {

std::vector<uint8_t> Part(const uint8_t*& data, size_t& size) {
  if (size < 2) {
    size = 0;
    return {};
  }
  size_t n = data[0] | static_cast<size_t>(data[1]) << 8;
  data += 2;
  size -= 2;
  if (n > size) n = size;
  std::vector<uint8_t> part(data, data + n);
  data += n;
  size -= n;
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  ++data;
  --size;
  std::vector<uint8_t> spectra = Part(data, size);
  std::vector<uint8_t> selection = Part(data, size);
  std::vector<uint8_t> gray = Part(data, size);
  std::vector<uint8_t> groups = Part(data, size);
  std::vector<uint8_t> nodes = Part(data, size);

  HColorSpectrumStore colors("Z:\\nowhere\\", (pick & 0x80) != 0);
  colors.AddSpectra(spectra, (pick & 1) ? 16 : 1);
  colors.SetSelectionTable((pick >> 1) % 3, selection, (pick & 0x40) ? 30 : 10);
  for (int32_t type = 0; type < HColorSpectrumStore::kTypes; ++type)
    for (int32_t map = 0; map <= 4; ++map)
      if (colors.Configure(0, type, map, (pick >> 3) % 17 - 8, (pick & 0x20) != 0)) colors.GetBackEndPalette();

  HGrayMapStore maps("Z:\\nowhere\\", &colors);
  const int32_t row = (pick >> 4) & 1;
  maps.SetRowData(row, gray, groups, nodes);
  maps.SetRow(row);
  maps.SetTint((pick & 0x08) != 0);
  uint8_t curve[256];
  uint32_t table[256];
  for (int32_t key = 0; key < HGrayMapStore::kKeys; ++key)
    for (int32_t column = 1; column <= HGrayMapStore::kColumns; column += 5) {
      maps.SetKey(key);
      maps.SetColumn(column);
      maps.LoadStoredCurve(curve);
      maps.GetRemapIndex(curve);
      maps.GetRejection(curve);
      maps.GetTable(table);
      maps.SetColumn(column + 1);
      maps.GetResult(curve);
    }
  return 0;
}
