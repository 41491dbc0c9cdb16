#pragma once
// The acquisition-side values the engine needs to take apart what the probe
// sends: line and dot counts per kind, Zivudid read sizes, gaps and PRF, the
// M line handling and the ECG read size. The front-end computation writes
// them between scans; the parser, the package processors and the frame
// sources read them while frames arrive. (Only the values the engine's
// receiving side reads are kept here so far.)
#include <atomic>
#include <cstdint>

struct HBcFePara {
  uint16_t BLineCount = 256;
  uint16_t BDotInRect = 512;
  uint16_t CLineCount = 256;
  uint16_t CDotInRect = 256;
  float BUploadFrmRate = 0.0f;
};

struct HZivudidFePara {
  int32_t ReadDotCount = 8000;
  int32_t ContinueDotCount = 0;
  int32_t BGapDotCount = 0;
  int32_t CGapDotCount = 0;
  float Prf = 7.1f;
};

struct HMFePara {
  uint16_t ScanDotPerLine = 512;
  int32_t ReadLineCount = 8;
  int32_t LineCoefft = 51;
  int32_t LineUpSpeed = 1;
  // Written by the M package processor, read by the time-line thread.
  std::atomic<int32_t> LineUpCount{0};
};

struct HCmFePara {
  uint16_t ScanDotPerCMLine = 0;
  int32_t ReadLineCount = 0;
};

struct HEcgFePara {
  int32_t ReadDotCount = 16;
};

class HFeImgParam {
 public:
  static HFeImgParam& GetInstance();
  virtual ~HFeImgParam() = default;

  HBcFePara m_Bc;
  HZivudidFePara m_Pw;
  HZivudidFePara m_Cw;
  HMFePara m_M;
  HCmFePara m_Cm;
  HEcgFePara m_Ecg;
  std::atomic<bool> m_bReady{false};
  std::atomic<int32_t> m_nPacketCount{0};
  std::atomic<uint8_t> m_bZoom{0};

  // Back to the start values (tests).
  void ResetForTests();

 private:
  HFeImgParam();
};
