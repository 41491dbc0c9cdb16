/*
 * Holds probe parameter blocks as owned byte buffers and translates between block names and 16-bit
 * ids. Constructing a block looks its id up in the shared name table and gives it a zero-filled
 * buffer; SetData later copies the real bytes in and marks the block loaded. The text helpers cut
 * fixed-width fields out of a block as trimmed strings, and HFreqInfo builds its entry labels with
 * them.
 */
#include "zivudid/application/UltraSys/probedata/HPod.h"

#include <cctype>
#include <cstring>

namespace {

// Rounds up without adding first, so a size near the top of the range cannot wrap: 79 bytes give
// 19 + 1 = 20 words.
uint32_t WordsFor(uint32_t bytes) { return bytes / 4 + (bytes % 4 ? 1 : 0); }

struct NameEntry {
  uint16_t id;
  const char* name;
};

// In table order; not sorted by id.
constexpr NameEntry kNames[HPodNameTable::kEntries] = {
    {0, "GenInfo"}, {1, "PrbImg"}, {2, "LineDensity"}, {3, "ScanScope"}, {4, "FreqInfo"}, {5, "Tsi"},
    {6, "DeflectAngle"}, {7, "MapIndex"}, {257, "EmitPulsePara_B"}, {258, "EmitFocusPara_B"},
    {259, "EmitPulsePara_CD"}, {260, "EmitFocusPara_CD"}, {261, "TxChipCtrl"}, {512, "TGC_B"}, {513, "TGC_CD"},
    {514, "RevChipCtrl"}, {769, "SoundVelComp"}, {770, "InterpCoef_B"}, {771, "ApodizePara"}, {772, "GrayComp_B"},
    {773, "BlindArea"}, {774, "BFTrunctbit"}, {776, "GrayComp_CD"}, {777, "InterpCoef_CD"}, {1024, "CosLutPara_B"},
    {1025, "DSFilterPara_B"}, {1026, "DSFilterPara_C"}, {1027, "DSFilterPara_D"}, {1028, "CosLutPara_CD"},
    {1280, "BTrunctbit"}, {1282, "WeightSumPara"}, {1283, "B_GainPara"}, {1284, "B_DSCCoef"}, {1285, "B_Avg"},
    {1286, "IBeamPara"}, {1289, "DRPara"}, {1294, "B_ImgEnhanceApp"}, {1292, "EFovParam"}, {1293, "MDRPara"},
    {1295, "OneKeyOptimize"}, {1297, "B_BackGSup"}, {1298, "IQCompPara"}, {1299, "FocusSumPara"}, {1536, "CMMPara"},
    {1537, "R_Thre"}, {1538, "CPowMappingPara"}, {1539, "Keyhole"}, {1540, "CCompPara"}, {1541, "VTPtp"},
    {1542, "MedianSmth"}, {1543, "CodingLut"}, {1544, "PriorSmthLut"}, {1545, "CMPara"}, {1546, "FlashSuppression"},
    {1547, "CEnhance"}, {1793, "DPWGain"}, {1795, "DPWWFCoef"}, {1796, "BDGapfilling"}, {1797, "BCDGapfilling"},
    {1799, "DPWspsmooth"}, {1800, "DPWSPCompress"}, {1802, "DPWsoundproc"}, {1803, "DPWsoundgain"},
    {1804, "DPWEnvelop"}, {1805, "DPWBackParam"}, {1806, "DPWGlimtap"}, {1809, "DPWenvsmooth"}, {2306, "DCWGain"},
    {2307, "DCWWFCoef"}, {2311, "DCWspsmooth"}, {2312, "DCWSPCompress"}, {2314, "DCWsoundproc"},
    {2315, "DCWsoundgain"}, {2316, "DCWEnvelop"}, {2317, "DCWBackParam"}, {2318, "DCWGlimtap"},
    {2319, "DCWenvsmooth"}, {2050, "_ApoCurveLib"}, {2051, "_B_DSCCoefLib"}, {2052, "_CMMParaLib"},
    {2053, "_PriorityParaLib"}, {2054, "_Tintmap"}, {2055, "_Pmap"}, {2056, "_DPmap"}, {2057, "_Vmap"},
    {2058, "_VVmap"}, {2059, "_Qmap"}, {2060, "_Graymap"}, {2061, "_Vmapgroup"}, {2062, "_PMapgroup"},
    {2063, "_Tintmapgroup"}, {2064, "_Graymapgroup"}, {4096, "_BScanCtrl"}, {4098, "_CScanCtrl"},
    {4099, "_PWScanCtrl"}, {4100, "_ScanRange"}, {4101, "_CWScanCtrl"}, {4352, "S3dR4dDrivePhysics"},
    {4353, "S3dR4dDriveCurve"}, {4354, "F3dQualityUnconcerned"}, {4355, "S3dQualityUnconcerned"},
    {4356, "R4dQualityUnconcerned"}, {4357, "F3dQualityConcerned"}, {4358, "S3dQualityConcerned"},
    {4359, "R4dQualityConcerned"}, {65281, "CPuncture"}, {65282, "MIPara"}, {65283, "TIPara"}, {65284, "HVSwitch"},
    {65285, "HVSwitch1000"}, {65286, "_BScanCtrl_16"}};

}  // namespace

// ------------------------------------------------------------------ HPod

HPod::HPod(const char* name, uint32_t size, bool variableSize)
    : m_size(size), m_variable(variableSize), m_id(HPodNameTable::GetInstance().NameToId(name)) {
  Allocate(size);
}

// The copy gets a buffer of its own, so a later write to one block does not reach the other.
HPod::HPod(const HPod& other)
    : m_valid(other.m_valid), m_loaded(other.m_loaded), m_size(other.m_size), m_variable(other.m_variable),
      m_id(other.m_id) {
  Allocate(m_size);
  if (other.m_data) std::memcpy(m_data, other.m_data, m_size);
}

HPod::~HPod() {
  m_valid = false;
  m_data = nullptr;
}

// Replaces the buffer with zeroed words: earlier bytes are lost and pointers taken from Data() go
// stale. A size of 0 still gets one word, which keeps m_data non-null.
void HPod::Allocate(uint32_t bytes) {
  m_words = WordsFor(bytes);
  m_buffer = std::make_unique<uint32_t[]>(m_words ? m_words : 1);
  m_data = reinterpret_cast<uint8_t*>(m_buffer.get());
}

int32_t HPod::GetData(void* buffer, uint32_t capacity) const {
  if (!m_valid) return -4;
  if (capacity < m_size || !buffer) return 0;
  std::memcpy(buffer, m_data, m_size);
  return static_cast<int32_t>(m_size);
}

bool HPod::SetData(const void* source, uint32_t length) {
  if (!source && length) return false;
  if (!m_variable) {
    // A wrong length is refused before anything changes, so the block keeps its earlier bytes and
    // flags.
    if (length != m_size) return false;
    if (!m_buffer) Allocate(length);
  } else if (WordsFor(length) > m_words) {
    Allocate(length);
    m_size = length;
  }
  if (length) std::memcpy(m_data, source, length);
  m_valid = true;
  // A new block is already valid but holds zeros; this flag is what tells stored data from those
  // zeros.
  m_loaded = true;
  return true;
}

// The base part is copied first, so Data() below means the new buffer: a selection at byte 688 of
// the source becomes byte 688 of the copy.
HOneKeyOptimize::HOneKeyOptimize(const HOneKeyOptimize& other)
    : HPod(other), selectedNumber(other.selectedNumber), usingDefaults(other.usingDefaults) {
  std::memcpy(defaults, other.defaults, sizeof defaults);
  // A selection points into the copy's own bytes, never into the source's.
  if (other.selected == other.defaults) selected = defaults;
  else if (other.selected) selected = Data() + (other.selected - other.Data());
}

// ----------------------------------------------------------- name table

HPodNameTable& HPodNameTable::GetInstance() {
  // Built on first use, so a block that is itself static can look up its id while it is being
  // constructed.
  static HPodNameTable table;
  return table;
}

HPodNameTable::HPodNameTable() {
  // Both maps hold row indexes into kNames, not the names or ids themselves.
  for (int32_t i = 0; i < kEntries; ++i) {
    m_byId.emplace(kNames[i].id, i);
    m_byName.emplace(kNames[i].name, i);
  }
}

uint16_t HPodNameTable::NameToId(const char* name) const {
  if (!name) return 0xFFFF;
  auto it = m_byName.find(name);
  return it == m_byName.end() ? 0xFFFF : kNames[it->second].id;
}

std::string HPodNameTable::IdToName(uint16_t id) const {
  auto it = m_byId.find(id);
  return it == m_byId.end() ? std::string() : std::string(kNames[it->second].name);
}

// ---------------------------------------------------------- text fields

void TrimSpaces(char* text) {
  if (!text) return;
  // For "  AB " n is 5, b stops at 2 and e at 4, so two bytes move to the front and the terminator
  // lands at index 2. Text of nothing but spaces ends with b == e and becomes empty.
  size_t n = std::strlen(text);
  size_t b = 0;
  while (b < n && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  size_t e = n;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  // Source and target overlap when leading spaces are removed, hence memmove.
  std::memmove(text, text + b, e - b);
  text[e - b] = '\0';
}

std::string ReadTextField(const HPod& block, uint32_t offset, uint32_t width, bool alwaysTrim) {
  char field[257] = {};
  // The sum is made in 64 bits so a huge offset cannot wrap past the size check.
  if (width > 256 || static_cast<uint64_t>(offset) + width > block.GetSize()) return std::string();
  std::memcpy(field, block.Data() + offset, width);
  field[width] = '\0';
  if (alwaysTrim || field[0] != '\0') TrimSpaces(field);
  // Becomes a string up to the first NUL, so bytes stored after it are dropped.
  return field;
}

// Entries are 10 bytes with the label at byte 2; entry 10 ends at 102 + 8 = 110, the block's last
// byte. The result points into m_text and is overwritten by the next call.
const char* HFreqInfo::GetName(int32_t entry) {
  std::memset(m_text, 0, sizeof m_text);
  if (entry < 0 || entry > 10) return m_text;
  std::string name = ReadTextField(*this, static_cast<uint32_t>(10 * entry + 2), 8, true);
  std::memcpy(m_text, name.data(), name.size() < 8 ? name.size() : 8);
  return m_text;
}
