#pragma once
// Probe parameter blocks: one byte buffer of a known size per kind of block,
// named by a 16-bit block id and a name text. The name table maps the two;
// every block class is a thin HPod that knows its name, size and whether its
// size may change when data arrives.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class IPid {
 public:
  virtual ~IPid() = default;
  // Copies the block into the buffer: the size, 0 when the buffer is too
  // small, -4 when the block is not valid.
  virtual int32_t GetData(void* buffer, uint32_t capacity) const = 0;
  virtual uint16_t GetId() const = 0;
  virtual uint32_t GetSize() const = 0;
};

class HPod : public IPid {
 public:
  HPod(const char* name, uint32_t size, bool variableSize);
  HPod(const HPod& other);
  HPod& operator=(const HPod&) = delete;
  ~HPod() override;

  int32_t GetData(void* buffer, uint32_t capacity) const override;
  uint16_t GetId() const override { return m_id; }
  uint32_t GetSize() const override { return m_size; }
  // Stores a section's bytes: a fixed-size block takes exactly its size, a
  // variable one any length (growing its buffer when needed).
  virtual bool SetData(const void* source, uint32_t length);

  bool IsValid() const { return m_valid; }
  bool IsLoaded() const { return m_loaded; }
  bool IsVariableSize() const { return m_variable; }
  const uint8_t* Data() const { return m_data; }
  uint8_t* Data() { return m_data; }
  // The bytes the buffer really holds (whole words), never less than size.
  uint32_t Capacity() const { return m_words * 4; }

 private:
  void Allocate(uint32_t bytes);

  bool m_valid = true;
  bool m_loaded = false;
  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  bool m_variable = false;
  std::unique_ptr<uint32_t[]> m_buffer;
  uint32_t m_words = 0;
  uint16_t m_id = 0xFFFF;
};

// The 111 block names and their ids.
class HPodNameTable {
 public:
  static constexpr int32_t kEntries = 111;
  static HPodNameTable& GetInstance();
  // 0xFFFF when the name is not in the table (names compare case included).
  uint16_t NameToId(const char* name) const;
  // Empty when the id is not in the table.
  std::string IdToName(uint16_t id) const;

 private:
  HPodNameTable();
  std::map<uint16_t, int32_t> m_byId;
  std::map<std::string, int32_t> m_byName;
};

// Removes leading and trailing white space in place, moving the rest to the
// start of the buffer.
void TrimSpaces(char* text);
// A fixed-width text field of a block: its bytes, terminated after the
// field, trimmed (only when the first byte is not NUL, as stored names are).
std::string ReadTextField(const HPod& block, uint32_t offset, uint32_t width, bool alwaysTrim);

#define HAL_POD_BLOCK(Cls, Name, Size, Variable)                  \
  class Cls : public HPod {                                       \
   public:                                                        \
    static constexpr uint32_t kDefaultSize = Size;                \
    Cls() : HPod(Name, Size, Variable) {}                         \
  };

// Basic blocks.
HAL_POD_BLOCK(HGenInfo, "GenInfo", 79, false)
HAL_POD_BLOCK(HPrbImg, "PrbImg", 39672, true)
HAL_POD_BLOCK(HLineDensity, "LineDensity", 4, false)
HAL_POD_BLOCK(HTsi, "Tsi", 8, false)
HAL_POD_BLOCK(HDeflectAngle, "DeflectAngle", 36, false)
HAL_POD_BLOCK(HMapIndex, "MapIndex", 9, false)

// The frequency table keeps a text buffer after its block fields for the
// entry names and frequency texts it hands out.
class HFreqInfo : public HPod {
 public:
  static constexpr uint32_t kDefaultSize = 110;
  HFreqInfo() : HPod("FreqInfo", 110, false) {}
  // Entry i's 8-character label, trimmed, in the block's text buffer.
  const char* GetName(int32_t entry);
  char* TextBuffer() { return m_text; }

 private:
  char m_text[12] = {};
};

// Front-end blocks.
HAL_POD_BLOCK(HEmitPulsePara_B, "EmitPulsePara_B", 6912, false)
HAL_POD_BLOCK(HEmitFocusPara_B, "EmitFocusPara_B", 4608, false)
HAL_POD_BLOCK(HEmitPulsePara_CD, "EmitPulsePara_CD", 1660, false)
HAL_POD_BLOCK(HEmitFocusPara_CD, "EmitFocusPara_CD", 660, false)
HAL_POD_BLOCK(HTxChipCtrl, "TxChipCtrl", 1, false)
HAL_POD_BLOCK(HATGC_B, "TGC_B", 198144, false)
HAL_POD_BLOCK(HATGC_CD, "TGC_CD", 81960, false)
HAL_POD_BLOCK(HRevChipCtrl, "RevChipCtrl", 9, false)
HAL_POD_BLOCK(HInterpCoef_B, "InterpCoef_B", 196608, false)
HAL_POD_BLOCK(HApodizePara, "ApodizePara", 5634, false)
HAL_POD_BLOCK(HGrayComp_B, "GrayComp_B", 196608, false)
HAL_POD_BLOCK(HBlindArea, "BlindArea", 29, false)
HAL_POD_BLOCK(HBFTrunctbit, "BFTrunctbit", 1, false)
HAL_POD_BLOCK(HGrayComp_CD, "GrayComp_CD", 5120, false)
HAL_POD_BLOCK(HInterpCoef_CD, "InterpCoef_CD", 40960, false)
HAL_POD_BLOCK(HCosTablePara_B, "CosLutPara_B", 98304, false)
HAL_POD_BLOCK(HDSFilterPara_B, "DSFilterPara_B", 737401, false)
HAL_POD_BLOCK(HDSFilterPara_C, "DSFilterPara_C", 72, false)
HAL_POD_BLOCK(HDSFilterPara_D, "DSFilterPara_D", 23, false)
HAL_POD_BLOCK(HCosTablePara_CD, "CosLutPara_CD", 20480, false)
HAL_POD_BLOCK(HBTrunctbit, "BTrunctbit", 3, false)
HAL_POD_BLOCK(HWeightSumPara, "WeightSumPara", 6148, false)
HAL_POD_BLOCK(HBGainPara, "B_GainPara", 24, false)
HAL_POD_BLOCK(HB_Avg, "B_Avg", 37, false)
HAL_POD_BLOCK(HDRPara, "DRPara", 92160, false)
HAL_POD_BLOCK(HB_ImgEnhance, "B_ImgEnhanceApp", 36480, false)
HAL_POD_BLOCK(HMDRPara, "MDRPara", 46104, false)
HAL_POD_BLOCK(HBBackGSup, "B_BackGSup", 90, false)
HAL_POD_BLOCK(HIQCompPara, "IQCompPara", 1536, false)
HAL_POD_BLOCK(HFocusSumPara, "FocusSumPara", 49156, false)
HAL_POD_BLOCK(HCMMPara, "CMMPara", 7, false)
HAL_POD_BLOCK(HNdrThre, "R_Thre", 16, false)
HAL_POD_BLOCK(HCPowMappingPara, "CPowMappingPara", 2, false)
HAL_POD_BLOCK(HKeyhole, "Keyhole", 5382, false)
HAL_POD_BLOCK(HVTPtp, "VTPtp", 128, false)
HAL_POD_BLOCK(HCodingLut, "CodingLut", 14, false)
HAL_POD_BLOCK(HPriorSmthLut, "PriorSmthLut", 1, false)
HAL_POD_BLOCK(HCEnhance, "CEnhance", 2240, false)
HAL_POD_BLOCK(HDPWGain, "DPWGain", 248, false)
HAL_POD_BLOCK(HDWFCoef, "DPWWFCoef", 1064, false)
HAL_POD_BLOCK(HDspsmooth, "DPWspsmooth", 4, false)
HAL_POD_BLOCK(HDSPCompress, "DPWSPCompress", 24, false)
HAL_POD_BLOCK(HDsoundproc, "DPWsoundproc", 8, false)
HAL_POD_BLOCK(HDsoundgain, "DPWsoundgain", 28, false)
HAL_POD_BLOCK(HDEnvelop, "DPWEnvelop", 120, false)
HAL_POD_BLOCK(HBackParam, "DPWBackParam", 40, false)
HAL_POD_BLOCK(HPWTeq, "DPWGlimtap", 128, false)
HAL_POD_BLOCK(HDenvsmooth, "DPWenvsmooth", 60, false)
HAL_POD_BLOCK(HBScanCtrl, "_BScanCtrl", 87, false)
HAL_POD_BLOCK(HCScanCtrl, "_CScanCtrl", 38, false)
HAL_POD_BLOCK(HPWScanCtrl, "_PWScanCtrl", 304, false)
HAL_POD_BLOCK(HScanRngCtrl, "_ScanRange", 10, false)
HAL_POD_BLOCK(HCPuncture, "CPuncture", 1515, false)
HAL_POD_BLOCK(HMIPara, "MIPara", 84, false)
HAL_POD_BLOCK(HTIPara, "TIPara", 123, false)
HAL_POD_BLOCK(HHVSwitch, "HVSwitch", 4096, true)
HAL_POD_BLOCK(HHVSwitch1000, "HVSwitch1000", 4096, true)
HAL_POD_BLOCK(HBScanCtrl_16, "_BScanCtrl_16", 87, false)

// Library blocks (maps and libraries shared through the global package).
HAL_POD_BLOCK(HApoCurveLib, "_ApoCurveLib", 2048, false)
HAL_POD_BLOCK(HB_DSCCoefLib, "_B_DSCCoefLib", 1040, false)
HAL_POD_BLOCK(HCMMParaLib, "_CMMParaLib", 61440, false)
HAL_POD_BLOCK(HPriorityParaLib, "_PriorityParaLib", 116736, false)
HAL_POD_BLOCK(HTintmap, "_Tintmap", 1034, true)
HAL_POD_BLOCK(HPmap, "_Pmap", 1034, true)
HAL_POD_BLOCK(HDPmap, "_DPmap", 1034, true)
HAL_POD_BLOCK(HVmap, "_Vmap", 1034, true)
HAL_POD_BLOCK(HVVmap, "_VVmap", 16394, true)
HAL_POD_BLOCK(HQmap, "_Qmap", 16394, true)
HAL_POD_BLOCK(HGraymap, "_Graymap", 3192, true)
HAL_POD_BLOCK(HVmapgroup, "_Vmapgroup", 320, false)
HAL_POD_BLOCK(HPMapgroup, "_PMapgroup", 240, false)
HAL_POD_BLOCK(HTintmapgroup, "_Tintmapgroup", 240, false)
HAL_POD_BLOCK(HGraymapgroup, "_Graymapgroup", 240, false)

// The one-key optimisation block: six 344-byte records and a record number
// per position; when the block was not loaded a default record stands in.
class HOneKeyOptimize : public HPod {
 public:
  static constexpr uint32_t kDefaultSize = 2104;
  static constexpr uint32_t kRecordBytes = 344;
  HOneKeyOptimize() : HPod("OneKeyOptimize", 2104, false) {}
  HOneKeyOptimize(const HOneKeyOptimize& other);

  const uint8_t* selected = nullptr;  // the selected record, or null
  int32_t selectedNumber = -1;
  bool usingDefaults = false;
  uint8_t defaults[kRecordBytes] = {};
};
