#pragma once
// Enhancement of one 8-bit B frame (H rows of W bytes) in one call: isolated
// dark points are evened out, line-like structures are found on a half-size
// copy, the tissue grey levels are remapped against the frame's mean, a
// signed structure strength is added where structures are, and those pixels
// are smoothed along the structure's direction. Two 64 KB tables, built by
// the engine, carry the grey remapping and the strength addition.
//
// Every step is an operation of its own with explicit buffers and sizes so
// that it can be checked alone. A step given bad arguments prints one line
// to the debug console and answers false; nothing is thrown. One instance is
// used by one thread at a time.
#include <cstdint>
#include <vector>

// The settings the enhancer reads (the engine owns the record).
struct HBImgEnhPara {
  double reserved1 = 0.8;
  double reserved2 = 1.3;
  double structureFactor = 1.5;  // multiplies the mean strength magnitude; >= 0
  double grayMapGain = 1.2;
  double addGradGain = 5.0;
  int32_t erosionType = 1;  // 1 cross, 2 3x3, 3 diamond, 4 5x5, else none
};

constexpr int32_t ENH_MAP_BYTES = 65536;

class HBImgEnhAlgm {
 public:
  HBImgEnhAlgm() = default;
  virtual ~HBImgEnhAlgm() = default;
  HBImgEnhAlgm(const HBImgEnhAlgm&) = delete;
  HBImgEnhAlgm& operator=(const HBImgEnhAlgm&) = delete;

  bool SetPara(const HBImgEnhPara* para, int32_t rows, int32_t rowLength);
  bool AllocateBuffer();
  bool SetGrayMap(const uint8_t* map);
  bool SetAddGradMap(const uint8_t* map);
  bool SetInput(const uint8_t* frame);
  bool EnhanceMain();
  bool GetOutput(uint8_t* destination) const;

  int32_t Rows() const { return m_h; }
  int32_t RowLength() const { return m_w; }

  // The steps.
  static bool SmoothMinPoints(const uint8_t* source, uint8_t* destination, int32_t H, int32_t W);
  static bool ZoomOut(const uint8_t* source, int32_t H, int32_t W, uint8_t* destination, int32_t H2, int32_t W2,
                      int32_t mode);
  static bool ZoomIn(const uint8_t* source, int32_t H2, int32_t W2, uint8_t* destination, int32_t H, int32_t W,
                     int32_t mode);
  static bool ZoomIn(const int8_t* source, int32_t H2, int32_t W2, int8_t* destination, int32_t H, int32_t W,
                     int32_t mode);
  // The minimum filters of the erosion types 1..4; padded: (H2+4) x (W2+4)
  // of work space.
  static bool Erode(int32_t type, const uint8_t* source, uint8_t* destination, int32_t H2, int32_t W2,
                    uint8_t* padded);
  static bool Erode(int32_t type, const int8_t* source, int8_t* destination, int32_t H2, int32_t W2,
                    int8_t* padded);
  bool StructureRecognition(const uint8_t* half, uint8_t* mask, uint8_t* direction, int8_t* strength, int32_t H2,
                            int32_t W2, double factor);
  bool TissueProcess(const uint8_t* source, uint8_t* destination, int32_t H, int32_t W) const;
  bool StructureProcess(const uint8_t* tissue, uint8_t* output, int32_t H, int32_t W, uint8_t* mask,
                        uint8_t* direction, const int8_t* strength, int32_t H2, int32_t W2, int32_t erosionType);

  const uint8_t* GrayMap() const { return m_grayMap.data(); }
  const uint8_t* AddGradMap() const { return m_addGradMap.data(); }

 private:
  const HBImgEnhPara* m_para = nullptr;
  int32_t m_h = 0;
  int32_t m_w = 0;
  std::vector<uint8_t> m_input, m_maskPad, m_half, m_smoothed, m_mask, m_fullMask, m_erodedMask, m_direction,
      m_fullDirection, m_tissue, m_output;
  std::vector<int8_t> m_strengthPad, m_strength, m_fullStrength, m_erodedStrength;
  std::vector<int32_t> m_magnitude;
  std::vector<uint8_t> m_grayMap, m_addGradMap;
};

// Prints a step's diagnostic line on the debug console; answers false.
bool EnhReport(const char* text);

// The grey map G[pixel][mean] for a gain: slope g through (mean, mean) up to
// twice the mean, then straight to (255, 255).
void CalcEnhGrayMap(double gain, uint8_t* map);
// The add-gradient map A[pixel][strength + 128]; dark strength weighs 0.3.
void CalcEnhAddGradMap(double gain, uint8_t* map);
