#pragma once
// ECG packages: 48 samples of 16 bytes, grouped into the ECG read size's
// 40-byte records (frame number, R-wave marker, amplitude 0..127).
#include <memory>

#include "zivudid/application/UltraSys/Image/PackageProc/HPackProc.h"

class HTImgPreprocAlgm;

class HEcgPackProc : public HPackProc {
 public:
  static constexpr int32_t kInRecords = 48;
  static constexpr int32_t kInBytes = 16;
  static constexpr int32_t kOutBytes = 40;

  explicit HEcgPackProc(int32_t kindIndex = 4);
  ~HEcgPackProc() override;
  void Reset() override;
  // False when the package was refused (it then counts as lost).
  bool ProcessPackage(const uint8_t* payload, int32_t payloadBytes, uint32_t number);
  int32_t OnCommand(uint32_t command, int32_t kind, intptr_t value);
  void SetLoopCounter(HEcgLoopCounter* counter) { m_loop = counter; }
  const uint8_t* Output() const { return m_out; }

 private:
  bool ProcessSamples(const uint8_t* payload, int32_t payloadBytes);
  HEcgLoopCounter* m_loop = nullptr;
  std::unique_ptr<HTImgPreprocAlgm> m_algorithm;
  uint8_t m_out[kInRecords * kOutBytes] = {};
};
