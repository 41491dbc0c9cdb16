/*
 * Turns the colour map files of one folder into palettes. The constructor reads the spectra and
 * the selection tables; a probe's keys, the spectrum type and the map number then lead through a
 * table entry to a name, and the name to a spectrum. Setters only store a value and clear
 * m_spectrumLoaded or m_paletteBuilt, and the palette getters do the outstanding work through
 * EnsureBuilt. A selection that finds nothing leaves the spectrum loaded before it in use. The
 * const lookups for menus go through the same tables without touching the live selection.
 */
#include "zivudid/application/colormap/HColorSpectrumStore.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/colormap/HMapFile.h"
#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"

namespace {

constexpr int32_t kOptionPseudoMore = 7;
constexpr int32_t kHeaderBytes = 8;
constexpr int32_t kSelectionEntryBytes = 4;

struct SpectrumFile {
  const char* name;
  int32_t lines;
};
constexpr SpectrumFile kSpectrumFiles[] = {
    {"Tintmap.bin", 1}, {"Dmap.bin", 1}, {"Pmap.bin", 1}, {"dPmap.bin", 1}, {"Vmap.bin", 1}, {"VVmap.bin", 16},
};

struct SelectionFile {
  int32_t table;
  const char* name;
  int32_t perKey;
};
constexpr SelectionFile kSelectionFiles[] = {
    {0, "Tintmapgroup.bin", 10}, {1, "VMapgroup.bin", 30}, {2, "Pmapgroup.bin", 20}};

// Indexed by the prefix of a selection entry, so the order is part of the file format.
constexpr const char* kPrefixes[] = {"Tint Map", "P", "dP", "V", "VV"};
constexpr int32_t kPrefixCount = static_cast<int32_t>(std::size(kPrefixes));
// The selection table of each spectrum type.
constexpr int32_t kTypeTable[HColorSpectrumStore::kTypes] = {1, 1, 2, 0, 0, 2, 0, 0};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// At most 10 characters compared, letters without regard to case, and both
// names must end together.
bool SameSpectrumName(const std::string& a, const std::string& b) {
  // Longer names are cut to 10 characters first, so two names that differ only behind the tenth
  // count as equal.
  size_t n = std::min<size_t>(a.size(), HColorSpectrumStore::kNameChars);
  size_t m = std::min<size_t>(b.size(), HColorSpectrumStore::kNameChars);
  if (n != m) return false;
  for (size_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string NameField(const uint8_t* field) {
  const char* p = reinterpret_cast<const char*>(field);
  return std::string(p, strnlen(p, HColorSpectrumStore::kNameChars));
}

}  // namespace

int32_t SpectrumColorMode(const std::string& name, int32_t current) { return ColourMapStyleOfName(name, current); }

std::string ShownFlowMapName(int32_t type, std::string name) {
  if (type != 0) return name;
  static const char* const kShown[][2] = {{"V1", "V0"}, {"V3", "V1"}, {"V4", "V2"},
                                          {"V5", "V3"}, {"V6", "V4"}, {"V9", "V5"}};
  // Returns at the first match, so a name is translated once: "V3" becomes "V1" and is not taken
  // on to "V0".
  for (const auto& pair : kShown)
    if (name == pair[0]) return pair[1];
  return name;
}

void ResampleEntries(const uint8_t* source, int32_t n, uint8_t* destination, int32_t m) {
  if (m <= 0 || n <= 0) return;
  // Distance in the source for one destination entry. Stretching 128 entries to 144 gives 0.889:
  // entry 2 lies at 1.78 and mixes source entries 1 and 2, while entry 143 lies at 127.1 and takes
  // the last one.
  const float step = static_cast<float>(n) / static_cast<float>(m);
  for (int32_t i = 0; i < m; ++i) {
    float x = step * static_cast<float>(i);
    // Tested first because the mix below reads source[k + 1], which must not pass the last entry.
    if (x >= static_cast<float>(n - 1)) {
      destination[i] = source[n - 1];
    } else if (x < 1.0f) {
      destination[i] = source[0];
    } else {
      int32_t k = static_cast<int32_t>(x);
      float a = source[k];
      float b = source[k + 1];
      destination[i] = static_cast<uint8_t>(a + (b - a) * (x - static_cast<float>(k)));
    }
  }
}

namespace {
std::string ConfiguredFolder() {
  const char* folder = HEnvironmentConfig::Instance().GetValue("ColorSpectrum");
  return std::string(folder ? folder : "");
}
bool ShortMapList() { return HProjectOption::GetInstance().GetValue(kOptionPseudoMore) == 0; }
}  // namespace

HColorSpectrumStore& HColorSpectrumStore::Instance() {
  static HColorSpectrumStore store(ConfiguredFolder(), ShortMapList());
  return store;
}

void HColorSpectrumStore::ReadConfiguredFolder() {
  // A program started again on another configuration (a test process runs
  // several) reads that one's maps; the store keeps its address.
  const std::string folder = ConfiguredFolder();
  // Assigning into the existing object keeps references from Instance valid. The selection goes
  // back to its defaults too, so probe, type, map number and baseline must be set again.
  if (folder != m_folder) *this = HColorSpectrumStore(folder, ShortMapList());
}

HColorSpectrumStore::HColorSpectrumStore(const std::string& folder, bool shortMapList) : m_folder(folder) {
  m_red.assign(kEntries, 0);
  m_green.assign(kEntries, 0);
  m_blue.assign(kEntries, 0);
  std::vector<uint8_t> bytes;
  for (const SpectrumFile& f : kSpectrumFiles)
    if (ReadMapFile(m_folder + f.name, bytes)) AddSpectra(bytes, f.lines);
  for (const SelectionFile& f : kSelectionFiles) {
    ReadMapFile(m_folder + f.name, bytes, kHeaderBytes + kKeys * f.perKey * kSelectionEntryBytes);
    SetSelectionTable(f.table, bytes, f.perKey);
  }
  // Must follow the loop above, since SetSelectionTable clears the enabled lists. The numbers are
  // positions within key 0: with the short list, map number 2 of table 1 is position 3.
  if (shortMapList) {
    m_tables[1].enabled[0] = {1, 3, 4, 5, 6, 9};
    m_tables[0].enabled[0] = {0, 2, 4, 6};
  }
}

void HColorSpectrumStore::AddSpectra(const std::vector<uint8_t>& bytes, int32_t lines) {
  if (lines < 1 || lines > kMaxLines) return;
  const size_t values = static_cast<size_t>(lines) * kEntries;
  // A 10-byte name, then 4 bytes an entry: 1034 bytes for a spectrum of one line, 16394 for one of
  // 16. A tail shorter than a record is ignored.
  const size_t record = kNameChars + values * 4;
  for (size_t at = 0; at + record <= bytes.size(); at += record) {
    HSpectrum s;
    s.name = NameField(&bytes[at]);
    s.lines = lines;
    s.red.resize(values);
    s.green.resize(values);
    s.blue.resize(values);
    const uint8_t* entry = &bytes[at + kNameChars];
    for (size_t i = 0; i < values; ++i, entry += 4) {
      // Byte 0 of each entry is skipped; red, green and blue follow it.
      s.red[i] = entry[1];
      s.green[i] = entry[2];
      s.blue[i] = entry[3];
    }
    m_spectra.push_back(std::move(s));
  }
}

void HColorSpectrumStore::SetSelectionTable(int32_t table, const std::vector<uint8_t>& bytes, int32_t perKey) {
  if (table < 0 || table >= static_cast<int32_t>(m_tables.size()) || perKey < 1 || perKey > 256) return;
  SelectionTable& t = m_tables[static_cast<size_t>(table)];
  t.perKey = perKey;
  t.entries.assign(static_cast<size_t>(kKeys * perKey), HSpectrumSelection{});
  for (auto& list : t.enabled) list.clear();
  // A short file gives only the entries it holds whole; the rest stay off.
  for (size_t i = 0; i < t.entries.size(); ++i) {
    size_t at = kHeaderBytes + i * kSelectionEntryBytes;
    if (at + kSelectionEntryBytes > bytes.size()) break;
    HSpectrumSelection& e = t.entries[i];
    // The prefix is stored high byte first, unlike the little-endian values elsewhere in this
    // folder's users; see the flag below for the signed test.
    e.prefix = GetBE16(&bytes[at]);
    e.mapNumber = bytes[at + 2];
    // Read as a signed byte: 1 to 127 switch the entry on, 0 and 0x80 to 0xFF leave it off.
    e.enabled = static_cast<int8_t>(bytes[at + 3]) > 0;
  }
  // Collects the enabled positions of each key in ascending order; map number 1 is the first of
  // them, whatever its position in the table.
  for (int32_t key = 0; key < kKeys; ++key)
    for (int32_t i = 0; i < perKey; ++i)
      if (t.entries[static_cast<size_t>(key * perKey + i)].enabled) t.enabled[key].push_back(i);
}

namespace {

// The selection keys of a probe's spectrum types; zeros when the index file
// has no row for it.
std::array<uint8_t, HColorSpectrumStore::kTypes> ReadProbeKeys(const std::string& folder, int32_t probe) {
  std::array<uint8_t, HColorSpectrumStore::kTypes> out{};
  uint8_t keys[HColorSpectrumStore::kTypes];
  HFile f;
  // One row of 8 keys a probe behind the 8-byte header, so probe 3 starts at byte 32. The row goes
  // through a local buffer and is copied only when read whole; a short read leaves zeros, not half
  // a row.
  if (probe >= 0 && f.Open((folder + "Colormapindex.bin").c_str(), HFile::MODE_READ) &&
      f.Seek(kHeaderBytes + static_cast<int64_t>(probe) * HColorSpectrumStore::kTypes, 0) >= 0 &&
      f.Read(keys, HColorSpectrumStore::kTypes) == HColorSpectrumStore::kTypes)
    std::copy(std::begin(keys), std::end(keys), out.begin());
  return out;
}

}  // namespace

void HColorSpectrumStore::SelectProbe(int32_t probe) {
  if (probe == m_probe) return;
  m_probe = probe;
  m_probeKeys = ReadProbeKeys(m_folder, probe);
  m_spectrumLoaded = false;
}

void HColorSpectrumStore::SetType(int32_t type) { Change(m_type, type, m_spectrumLoaded); }
void HColorSpectrumStore::SetMapNumber(int32_t number) { Change(m_mapNumber, number, m_spectrumLoaded); }
void HColorSpectrumStore::SetBaseline(int32_t shift) {
  // Only the palette is marked stale, since the baseline changes how the loaded spectrum is laid
  // out and not which one is loaded.
  Change(m_baseline, std::clamp(shift, -kMaxBaseline, kMaxBaseline), m_paletteBuilt);
}
void HColorSpectrumStore::SetInverted(bool inverted) { Change(m_inverted, inverted, m_paletteBuilt); }

bool HColorSpectrumStore::Configure(int32_t probe, int32_t type, int32_t mapNumber, int32_t baseline, bool inverted) {
  SelectProbe(probe);
  m_type = type;
  m_mapNumber = mapNumber;
  m_baseline = std::clamp(baseline, -kMaxBaseline, kMaxBaseline);
  m_inverted = inverted;
  // Cleared even when nothing changed, so the spectrum is looked up again on each call. If that
  // fails, the palettes stay as last built.
  m_spectrumLoaded = false;
  if (!LoadSpectrum()) return false;
  BuildPalette();
  return true;
}

int32_t HColorSpectrumStore::GetMapCount() const {
  if (m_type < 0 || m_type >= kTypes) return 0;
  uint8_t key = m_probeKeys[static_cast<size_t>(m_type)];
  if (key >= kKeys) return 0;
  return static_cast<int32_t>(m_tables[kTypeTable[m_type]].enabled[key].size());
}

int32_t HColorSpectrumStore::MapCountFor(int32_t probe, int32_t type) const {
  if (type < 0 || type >= kTypes) return 0;
  // The current probe's keys are at hand; for another probe each call opens and reads the index
  // file.
  const uint8_t key = (probe == m_probe ? m_probeKeys : ReadProbeKeys(m_folder, probe))[static_cast<size_t>(type)];
  if (key >= kKeys) return 0;
  return static_cast<int32_t>(m_tables[kTypeTable[type]].enabled[key].size());
}

namespace {
bool IsFlowKindType(int32_t type) { return type == 0 || type == 1 || type == 2 || type == 5; }
}  // namespace

std::string HColorSpectrumStore::ColorMapTextByKind(int32_t type, int32_t examKey, int32_t index) const {
  return IsFlowKindType(type) ? ShownFlowMapName(type, ColorMapName(examKey, type, index)) : std::string();
}

HColorSpectrumStore::MapCount HColorSpectrumStore::ColorMapCountByKind(int32_t type, int32_t examKey) const {
  MapCount c;
  if (IsFlowKindType(type)) c.count = MapCountFor(examKey, type);
  return c;
}

int32_t HColorSpectrumStore::CountOfKind(int32_t kind) const {
  return static_cast<int32_t>(std::count_if(m_spectra.begin(), m_spectra.end(), [&](const HSpectrum& s) {
    // With -1 as the current mode, a name that decides no mode counts as -1 and not as some real
    // kind.
    return SpectrumColorMode(s.name, -1) == kind;
  }));
}

bool HColorSpectrumStore::BuildKindTable(int32_t kind, int32_t map, bool on, std::vector<int32_t>& out) const {
  int32_t wanted = map < 1 ? 1 : map;
  for (const HSpectrum& s : m_spectra) {
    // The count goes down only on a spectrum of the right kind. For map 2 the first match leaves 1
    // and is passed over, the second leaves 0 and is used.
    if (SpectrumColorMode(s.name, -1) != kind || --wanted > 0) continue;
    if (s.red.size() < kEntries || s.green.size() < kEntries || s.blue.size() < kEntries) return false;
    out.resize(kEntries);
    for (size_t i = 0; i < static_cast<size_t>(kEntries); ++i)
      out[i] = on ? static_cast<int32_t>(uint32_t(s.red[i]) << 16 | uint32_t(s.green[i]) << 8 | s.blue[i])
                  : static_cast<int32_t>(i * 0x010101U);
    return true;
  }
  return false;
}

std::string HColorSpectrumStore::SelectedName(const std::array<uint8_t, kTypes>& keys, int32_t type,
                                              int32_t mapNumber) const {
  if (type < 0 || type >= kTypes) return "";
  const uint8_t key = keys[static_cast<size_t>(type)];
  if (key >= kKeys) return "";
  const SelectionTable& table = m_tables[kTypeTable[type]];
  const std::vector<int32_t>& enabled = table.enabled[key];
  if (mapNumber < 1 || mapNumber > static_cast<int32_t>(enabled.size())) return "";
  const int32_t position = enabled[static_cast<size_t>(mapNumber - 1)];
  if (position < 0 || position >= table.perKey) return "";
  // Entries lie key after key: with 30 a key, position 4 of key 1 is entry 34.
  const HSpectrumSelection& entry = table.entries[static_cast<size_t>(key * table.perKey + position)];
  if (entry.prefix >= kPrefixCount) return "";
  std::string name = std::string(kPrefixes[entry.prefix]) + std::to_string(entry.mapNumber);
  // "Tint Map12" just fits in 10 characters; a third digit is cut off, as the name field of the
  // spectrum files would cut it.
  if (name.size() > static_cast<size_t>(kNameChars)) name.resize(kNameChars);
  return name;
}

std::string HColorSpectrumStore::ColorMapName(int32_t probe, int32_t type, int32_t mapNumber) const {
  return SelectedName(probe == m_probe ? m_probeKeys : ReadProbeKeys(m_folder, probe), type, mapNumber);
}

bool HColorSpectrumStore::LoadSpectrum() {
  // Keys and prefix indices come from the data files: one outside its table
  // selects nothing.
  const std::string name = SelectedName(m_probeKeys, m_type, m_mapNumber);
  if (name.empty()) return false;
  auto found = std::find_if(m_spectra.begin(), m_spectra.end(),
                            [&](const HSpectrum& s) { return SameSpectrumName(s.name, name); });
  // Nothing has been assigned yet, so the former name, mode and colours remain complete.
  if (found == m_spectra.end()) return false;
  m_name = name;
  m_colorMode = SpectrumColorMode(name, m_colorMode);
  m_lines = found->lines;
  m_red = found->red;
  m_green = found->green;
  m_blue = found->blue;
  m_spectrumLoaded = true;
  // The palettes still show the previous spectrum, so they must be built again.
  m_paletteBuilt = false;
  return true;
}

void HColorSpectrumStore::BuildPalette() {
  const size_t values = static_cast<size_t>(m_lines) * kEntries;
  std::vector<uint8_t> comp[3] = {m_red, m_green, m_blue};
  if (m_baseline != 0) {
    // The new middle of the line: baseline 1 gives 144 entries to the lower half and 112 to the
    // upper. At 8 or -8 one half gets 0 entries, and ResampleEntries then writes nothing for it.
    const int32_t first = kEntries / 2 + 16 * m_baseline;
    const int32_t second = kEntries - first;
    // Read from the members and written to the copies, because a stretched half would overwrite
    // source entries still to be read.
    const std::vector<uint8_t>* source[3] = {&m_red, &m_green, &m_blue};
    for (int32_t c = 0; c < 3; ++c)
      for (int32_t line = 0; line < m_lines; ++line) {
        const uint8_t* from = source[c]->data() + line * kEntries;
        uint8_t* to = comp[c].data() + line * kEntries;
        ResampleEntries(from, kEntries / 2, to, first);
        ResampleEntries(from + kEntries / 2, kEntries / 2, to + first, second);
      }
  }
  m_displayPalette.resize(values);
  for (size_t i = 0; i < values; ++i)
    m_displayPalette[i] = static_cast<uint32_t>(comp[0][i]) << 16 | static_cast<uint32_t>(comp[1][i]) << 8 | comp[2][i];
  // Reverses each line by itself after the baseline shift, so the lines of a 16-line map keep
  // their order.
  if (m_inverted)
    for (int32_t line = 0; line < m_lines; ++line)
      std::reverse(m_displayPalette.begin() + line * kEntries, m_displayPalette.begin() + (line + 1) * kEntries);
  m_backEndPalette = m_displayPalette;
  if (m_baseline != 0) {
    const int32_t s = m_inverted ? 1 : -1;
    // Rotates each line so that the shifted middle returns to the centre. With baseline 1 the
    // offset is 240 and display entry 144 lands on (240 + 144) % 256 = 128. Inverted, the middle
    // lies at entries 111 and 112, and the offset of 16 brings them to 127 and 128.
    const int32_t offset = (((16 + s * m_baseline) * 16) % kEntries + kEntries) % kEntries;
    for (int32_t line = 0; line < m_lines; ++line)
      for (int32_t k = 0; k < kEntries; ++k)
        m_backEndPalette[static_cast<size_t>(line * kEntries + (offset + k) % kEntries)] =
            m_displayPalette[static_cast<size_t>(line * kEntries + k)];
  }
  m_paletteBuilt = true;
}

void HColorSpectrumStore::EnsureBuilt() {
  // The spectrum comes first because loading it clears m_paletteBuilt. A failed load is tried
  // again at the next call, and the palette is built from the arrays held so far, which start out
  // black.
  if (!m_spectrumLoaded) LoadSpectrum();
  if (!m_paletteBuilt) BuildPalette();
}

const std::vector<uint32_t>& HColorSpectrumStore::GetBackEndPalette() {
  EnsureBuilt();
  return m_backEndPalette;
}

void HColorSpectrumStore::GetPalette(uint32_t* destination) {
  EnsureBuilt();
  // The caller provides room for lines * 256 values; GetSize gives the number of lines.
  if (destination) std::copy(m_displayPalette.begin(), m_displayPalette.end(), destination);
}

void HColorSpectrumStore::GetSize(int32_t& lines, int32_t& entries) {
  EnsureBuilt();
  lines = m_lines;
  entries = kEntries;
}

void HColorSpectrumStore::GetName(char* destination) {
  EnsureBuilt();
  if (!destination) return;
  // A name of the full 10 characters has no terminating zero.
  std::memset(destination, 0, kNameChars);
  std::memcpy(destination, m_name.data(), std::min<size_t>(m_name.size(), kNameChars));
}
