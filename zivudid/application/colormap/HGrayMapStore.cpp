/*
 * Loads six files of gray maps, three for each of two rows, and tells which map belongs to a key
 * and column. The selected row, key and column lead through GetMapNumber to a map, whose control
 * points and curve go into one working state. Compute turns that state into the result by remap
 * and rejection, and BuildTable turns the result into 32-bit colours. Three flags mark which stage
 * is out of date, so a new selection does no work until a result is asked for. SaveMap changes the
 * files first and the loaded maps only after that.
 */
#include "zivudid/application/colormap/HGrayMapStore.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/colormap/HColorSpectrumStore.h"
#include "zivudid/application/colormap/HGrayCurveGraphs.h"
#include "zivudid/application/colormap/HMapFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HGrayMapCompute.h"

namespace {

constexpr int32_t kHeaderBytes = 8;
// Steps of 32, ending at 255 because 256 does not fit a byte. The values must ascend strictly, or
// BuildSplineCurve refuses them.
constexpr uint8_t kDefaultX[HGrayMapStore::kPoints] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
constexpr const char* kRowLetters[HGrayMapStore::kRows] = {"B", "D"};

}  // namespace

const std::array<uint8_t, HGrayMapStore::kEntries>& HGrayMapStore::RemapCurve(int32_t r) {
  return HGrayMapCompute::RemapCurve(r);
}

namespace {
std::string ConfiguredFolder() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("GrayMap03");
  return std::string(folder ? folder : "");
}
}  // namespace

HGrayMapStore& HGrayMapStore::Instance() {
  static HGrayMapStore store(ConfiguredFolder(), nullptr);
  return store;
}

// The new store is built in full and then assigned over this one, so references from Instance()
// stay valid. Only the spectra pointer is kept: the selection goes back to row 0, key 0, column 1,
// and an edited curve is lost.
void HGrayMapStore::ReadConfiguredFolder() { *this = HGrayMapStore(ConfiguredFolder(), m_spectra); }

bool HGrayMapStore::GetStoredLevels(int32_t row, int32_t mapNumber, uint8_t* x) const {
  if (!x || row < 0 || row >= kRows) return false;
  const Row& r = m_rows[static_cast<size_t>(row)];
  // The x-node file has records for maps 1 to 30 only.
  if (mapNumber < 1 || mapNumber > r.count || mapNumber > kKeys) return false;
  std::copy_n(r.xNodes.data() + kPoints * (mapNumber - 1), kPoints, x);
  return true;
}

bool HGrayMapStore::GetStoredMap(int32_t row, int32_t mapNumber, uint8_t* curve, uint8_t& remapIndex,
                                 uint8_t& rejection) const {
  if (!curve || row < 0 || row >= kRows) return false;
  const Row& r = m_rows[static_cast<size_t>(row)];
  if (mapNumber < 1 || mapNumber > r.count) return false;
  const size_t n = static_cast<size_t>(mapNumber - 1);
  std::copy_n(r.curves.begin() + static_cast<ptrdiff_t>(kEntries * n), kEntries, curve);
  remapIndex = r.remap[n];
  rejection = r.rejection[n];
  return true;
}

HGrayMapStore::HGrayMapStore(const std::string& folder, HColorSpectrumStore* spectra)
    : m_folder(folder), m_spectra(spectra) {
  for (int32_t row = 0; row < kRows; ++row) {
    std::vector<uint8_t> maps, groups, nodes;
    // A file that cannot be read comes as no bytes: a missing file.
    ReadMapFile(FilePath(row, "GrayMap.bin"), maps);
    ReadMapFile(FilePath(row, "GrayMapGroupIndex.bin"), groups);
    ReadMapFile(FilePath(row, "XNode.bin"), nodes);
    SetRowData(row, maps, groups, nodes);
  }
}

std::string HGrayMapStore::FilePath(int32_t row, const char* suffix) const {
  // No separator is added, so the folder must end in one. Row 1 gives names such as DGrayMap.bin.
  // The row is not checked here.
  return m_folder + kRowLetters[row] + suffix;
}

void HGrayMapStore::SetRowData(int32_t row, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& groups,
                               const std::vector<uint8_t>& nodes) {
  if (row < 0 || row >= kRows) return;
  Row& r = m_rows[static_cast<size_t>(row)];
  // Start from an empty row, so missing or short data leaves count 0 and no remains of an earlier
  // load.
  r = Row{};
  // A file shorter than its map count says is taken as no maps at all.
  if (bytes.size() > static_cast<size_t>(kHeaderBytes)) {
    int32_t c = bytes[kHeaderBytes];
    // The count is one byte, so at most 255. Two maps need 9 + 278 * 2 = 565 bytes; further bytes
    // are ignored.
    if (bytes.size() >= static_cast<size_t>(kFileHeaderBytes + kMapBytes * c)) {
      r.count = c;
      const uint8_t* p = bytes.data() + kFileHeaderBytes;
      // The file is laid out by kind, not by map: all curves, then all node records, all remap
      // indexes and all rejections. SaveMap computes its offsets from the same order.
      r.curves.assign(p, p + kEntries * c);
      p += kEntries * c;
      r.nodes.assign(p, p + kNodeRecordBytes * c);
      p += kNodeRecordBytes * c;
      r.remap.assign(p, p + c);
      p += c;
      r.rejection.assign(p, p + c);
    }
  }
  // 8 + 30 + 6 * 18 = 146 bytes are needed. With fewer, the groups stay 0 and GetMapNumber finds
  // no map for any key of the row.
  if (groups.size() >= static_cast<size_t>(kHeaderBytes + kKeys + kGroups * kColumns)) {
    std::copy_n(groups.begin() + kHeaderBytes, kKeys, r.groups.begin());
    std::copy_n(groups.begin() + kHeaderBytes + kKeys, kGroups * kColumns, r.table.begin());
  }
  for (int32_t n = 0; n < kKeys; ++n) {
    size_t at = static_cast<size_t>(kHeaderBytes + kPoints * n);
    uint8_t* to = r.xNodes.data() + kPoints * n;
    // Checked record by record, so a short file still gives the records it holds in full. Map 2
    // has bytes 17 to 25; a file of 20 bytes leaves it with kDefaultX.
    if (at + kPoints <= nodes.size())
      std::copy_n(nodes.begin() + static_cast<ptrdiff_t>(at), kPoints, to);
    else
      std::copy_n(kDefaultX, kPoints, to);
  }
}

int32_t HGrayMapStore::GetMapNumber(int32_t key, int32_t column, int32_t row) const {
  if (row < 0 || row >= kRows || key < 0 || key >= kKeys || column < 1 || column > kColumns) return 0;
  const Row& r = m_rows[static_cast<size_t>(row)];
  // The key gives a group, then group and column give the number. A key in group 2 with column 3
  // reads table entry 1 * 18 + 2 = 20.
  int32_t group = r.groups[static_cast<size_t>(key)];
  if (group < 1 || group > kGroups) return 0;
  int32_t n = r.table[static_cast<size_t>((group - 1) * kColumns + (column - 1))];
  // A number beyond the loaded maps counts as none, so callers may index the row's vectors with n
  // - 1 unchecked.
  return (n >= 1 && n <= r.count) ? n : 0;
}

int32_t HGrayMapStore::GetMapCount(int32_t row) const {
  return (row >= 0 && row < kRows) ? m_rows[static_cast<size_t>(row)].count : 0;
}

void HGrayMapStore::MarkStale() {
  m_pointsValid = false;
  m_curveValid = false;
  m_resultValid = false;
}

void HGrayMapStore::Select(int32_t& field, int32_t value) {
  // Choosing the same value again keeps an edited curve; only a real change makes Compute take the
  // points afresh.
  if (field == value) return;
  field = value;
  MarkStale();
}

bool HGrayMapStore::TakeControlPoints() {
  int32_t n = GetMapNumber(m_key, m_column, m_row);
  if (!n) return false;
  const Row& r = m_rows[static_cast<size_t>(m_row)];
  // The x-node file has records for maps 1 to 30 only.
  if (n <= kKeys)
    std::copy_n(r.xNodes.data() + kPoints * (n - 1), kPoints, m_x.begin());
  else
    std::copy_n(kDefaultX, kPoints, m_x.begin());
  std::copy_n(r.nodes.data() + kNodeRecordBytes * (n - 1), kPoints, m_y.begin());
  return true;
}

void HGrayMapStore::LoadStoredCurve(uint8_t* destination) {
  // The stored curve is taken as it is. Marking points and curve valid keeps Compute from
  // replacing it with a spline through the nine points. When there is no map, the destination gets
  // the curve already held.
  if (TakeControlPoints()) {
    int32_t n = GetMapNumber(m_key, m_column, m_row);
    const Row& r = m_rows[static_cast<size_t>(m_row)];
    std::copy_n(r.curves.data() + kEntries * (n - 1), kEntries, m_curve.begin());
    m_pointsValid = true;
    m_curveValid = true;
    m_resultValid = false;
  }
  if (destination) std::copy(m_curve.begin(), m_curve.end(), destination);
}

void HGrayMapStore::GetRemapIndex(uint8_t* destination) {
  // More than a getter: the stored index becomes the one Compute uses. Without a map the last
  // index stays and is handed out.
  if (int32_t n = GetMapNumber(m_key, m_column, m_row)) {
    m_remapIndex = m_rows[static_cast<size_t>(m_row)].remap[static_cast<size_t>(n - 1)];
    m_resultValid = false;
  }
  if (destination) *destination = m_remapIndex;
}

void HGrayMapStore::GetRejection(uint8_t* destination) {
  if (int32_t n = GetMapNumber(m_key, m_column, m_row)) {
    m_rejection = m_rows[static_cast<size_t>(m_row)].rejection[static_cast<size_t>(n - 1)];
    m_resultValid = false;
  }
  if (destination) *destination = m_rejection;
}

void HGrayMapStore::GetControlPoints(uint8_t* x, uint8_t* y) const {
  // Compute is not run here. After a new row, key or column these are still the old points until
  // LoadStoredCurve, GetResult or GetTable takes the new ones.
  if (x) std::copy(m_x.begin(), m_x.end(), x);
  if (y) std::copy(m_y.begin(), m_y.end(), y);
}

void HGrayMapStore::SetCurve(int32_t row, int32_t key, int32_t column, uint8_t rejection, uint8_t remapIndex,
                             const uint8_t* curve, bool tint) {
  m_row = row;
  m_key = key;
  m_column = column;
  m_rejection = rejection;
  m_remapIndex = remapIndex;
  m_tint = tint;
  if (curve) std::copy_n(curve, kEntries, m_curve.begin());
  m_curveValid = true;
  m_resultValid = false;
  Compute();
}

void HGrayMapStore::Compute() {
  // The order is fixed: points feed the curve and the curve feeds the result. If the lookup fails,
  // the previous points stay and are marked valid, so it is not tried again until the selection
  // changes.
  if (!m_pointsValid) {
    TakeControlPoints();
    m_pointsValid = true;
  }
  if (!m_curveValid) {
    BuildSplineCurve(m_curve.data(), m_y.data(), m_x.data(), kPoints);
    m_curveValid = true;
  }
  if (m_resultValid) return;
  // A remap index outside the table (from a file) leaves the curve unmapped.
  HGrayMapCompute::EffectiveMap(m_curve.data(), m_remapIndex, m_rejection, m_result.data());
  m_resultValid = true;
}

void HGrayMapStore::GetResult(uint8_t* destination) {
  Compute();
  if (destination) std::copy(m_result.begin(), m_result.end(), destination);
}

void HGrayMapStore::BuildTable(uint32_t* table) {
  if (!m_tint) {
    // Repeats the level in three bytes: 0x80 becomes 0x808080.
    for (int32_t i = 0; i < kEntries; ++i) table[i] = m_result[static_cast<size_t>(i)] * 0x010101u;
    return;
  }
  HColorSpectrumStore& spectra = m_spectra ? *m_spectra : HColorSpectrumStore::Instance();
  spectra.SetBaseline(0);
  spectra.SetInverted(false);
  int32_t lines = 1, entries = 0;
  spectra.GetSize(lines, entries);
  std::vector<uint32_t> palette(static_cast<size_t>(lines) * static_cast<size_t>(entries));
  spectra.GetPalette(palette.data());
  for (int32_t i = 0; i < kEntries; ++i) table[i] = palette[m_result[static_cast<size_t>(i)]];
}

void HGrayMapStore::GetTable(uint32_t* destination) {
  Compute();
  // Built on each call, which is why SetTint needs no stale flag.
  BuildTable(m_table.data());
  if (destination) std::copy(m_table.begin(), m_table.end(), destination);
}

bool HGrayMapStore::SaveMap(const uint8_t* curve, const int32_t* controlX, uint8_t remapIndex, uint8_t rejection,
                            int32_t mapNumber, int32_t row) {
  // The map must be one the file holds: nothing is ever written outside the
  // map's own places.
  if (!curve || !controlX || row < 0 || row >= kRows) return false;
  Row& r = m_rows[static_cast<size_t>(row)];
  if (mapNumber < 1 || mapNumber > r.count) return false;
  const size_t n = static_cast<size_t>(mapNumber - 1);
  const size_t c = static_cast<size_t>(r.count);
  bool written = false;
  std::vector<uint8_t> bytes;
  // The offsets below come from the count in memory, so the file must still have that count and
  // its full length.
  if (ReadMapFile(FilePath(row, "GrayMap.bin"), bytes, kMaxMapFileBytes, true) && bytes.size() > kHeaderBytes &&
      bytes[kHeaderBytes] == r.count && bytes.size() >= kFileHeaderBytes + kMapBytes * c) {
    std::copy_n(curve, kEntries, bytes.begin() + static_cast<ptrdiff_t>(kFileHeaderBytes + kEntries * n));
    // With 30 maps, map 3 has its remap index at 9 + 276 * 30 + 2 = 8291 and its rejection 30
    // bytes on, at 8321.
    bytes[kFileHeaderBytes + (kEntries + kNodeRecordBytes) * c + n] = remapIndex;
    bytes[kFileHeaderBytes + (kEntries + kNodeRecordBytes + 1) * c + n] = rejection;
    if (ReplaceMapFile(FilePath(row, "GrayMap.bin"), bytes)) {
      // What the file now holds is what later reads of the map give.
      std::copy_n(curve, kEntries, r.curves.begin() + static_cast<ptrdiff_t>(kEntries * n));
      r.remap[n] = remapIndex;
      r.rejection[n] = rejection;
      written = true;
    }
  }
  for (int32_t k = 0; k < kPoints; ++k) {
    // Only the low byte counts: 300 becomes 44. The outputs are read from the curve at these
    // positions, whether or not the gray-map file was written.
    m_x[static_cast<size_t>(k)] = static_cast<uint8_t>(controlX[k] & 0xFF);
    m_y[static_cast<size_t>(k)] = curve[m_x[static_cast<size_t>(k)]];
  }
  const size_t at = kHeaderBytes + kPoints * n;
  if (mapNumber <= kKeys && ReadMapFile(FilePath(row, "XNode.bin"), bytes, kMaxMapFileBytes, true) &&
      bytes.size() >= at + kPoints) {
    std::copy(m_x.begin(), m_x.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
    if (ReplaceMapFile(FilePath(row, "XNode.bin"), bytes))
      std::copy(m_x.begin(), m_x.end(), r.xNodes.begin() + static_cast<ptrdiff_t>(kPoints * n));
  }
  return written;
}

bool HGrayMapStore::BuildSplineCurve(uint8_t* destination, const uint8_t* y, const uint8_t* x, int32_t count) {
  if (!destination || !x || !y || count < 2 || count > kEntries) return false;
  std::vector<float> fx(static_cast<size_t>(count)), fy(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    fx[static_cast<size_t>(i)] = x[i];
    fy[static_cast<size_t>(i)] = y[i];
  }
  // Sampled into a buffer of its own first, so a refused spline leaves the destination as it was.
  std::array<int16_t, kEntries> values{};
  if (!SampleNaturalSpline(fx.data(), fy.data(), count, kEntries, 255, values.data())) return false;
  for (int32_t j = 0; j < kEntries; ++j) destination[j] = static_cast<uint8_t>(values[static_cast<size_t>(j)]);
  return true;
}
