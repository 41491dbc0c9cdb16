#pragma once
// The simulated video recorder behind the recorder's line where no tty is
// configured: as the DVD/HDD recorder it answers every command frame with
// its reply (the items it holds for a get), as the VCR every command byte
// with the reply the byte's table row expects (its status, its running
// time code). What a recorder sends on its own (reports, stray bytes) is
// asked of it by tests.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/application/periapp/serial/HSimSerialDevice.h"

enum HRecorderKind : int32_t { RECORDER_DVR = 1, RECORDER_VCR = 2 };

class HSimRecorder : public HSimSerialDevice {
 public:
  static HSimRecorder& Instance();
  ~HSimRecorder() override;
  void SetKind(HRecorderKind kind);
  // A report frame of the DVD/HDD recorder.
  bool SendReport(uint8_t code, const std::vector<uint8_t>& payload);
  // The frames (DVR) or bytes (VCR) the program sent, in order.
  std::vector<std::vector<uint8_t>> Received();

 private:
  HSimRecorder() = default;
  void OnBytes(const uint8_t* bytes, size_t count) override;
  void AnswerFrame(const std::vector<uint8_t>& frame);
  void AnswerByte(uint8_t b);

  std::mutex m_lock;
  HRecorderKind m_kind = RECORDER_DVR;
  std::vector<uint8_t> m_partial;
  std::vector<std::vector<uint8_t>> m_received;
  uint32_t m_seconds = 12 * 60 + 34;
};
