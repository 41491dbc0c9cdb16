#pragma once
// B and colour packages: in colour imaging a B package and a colour package
// make one combined block (B data directly followed by colour data), else
// each B package holds one or more frames. Completed frames go to the B/C
// pre-processor and wake the 2-D thread.
#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HBCPackProc : public HPackProc {
 public:
  static constexpr int32_t kHalfBytes = 2 * 1024 * 1024;

  explicit HBCPackProc(int32_t argument = 0);
  void Reset() override;
  // package: the whole package of length bytes (header and payload).
  bool ProcessPackage(const uint8_t* package, int32_t length, HBcPreProcessor* pre, uint32_t number);
  bool Process(const uint8_t* package, int32_t length, HBcPreProcessor* pre);
  int32_t CaptureResult() const { return m_capture; }

 private:
  bool ProcessFrame(const uint8_t* frame, int32_t length, HFrameTag& tag, HBcPreProcessor* pre);
  // The two halves, zero until a package is written into them.
  HZeroedBytes m_combine;
  bool m_bArrived = false;
  bool m_cArrived = false;
  int64_t m_start = 0;  // offset of the combined block in m_combine
  int32_t m_bBytes = 0;
  int32_t m_cBytes = 0;
  int32_t m_spare = 0;
  int32_t m_capture = 0;
};
