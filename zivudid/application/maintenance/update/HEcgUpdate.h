#pragma once
// The ECG module's firmware ("ECG"): the payload collected, then downloaded
// into the module through the ECG control: a start command with the length
// (answered 1), the packet count (3), the image in numbered packets of 4096
// bytes (3 each) and the image's CRC-32 (6).
//
// The commands are firmware commands of the ECG control (the loader's
// sub-code and four bytes, its reply byte back) and the packets its
// firmware blocks. A module is connected when the board says so and a line
// to it is there.
#include <cstdint>

#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HEcgCtrl.h"
#include "zivudid/application/UltraSys/SysCtrl/EcgCtrl/HSimEcgModule.h"
#include "zivudid/component/UpdateFrame/HUpdaters.h"

// Installs the control's connection test for the ECG file checker.
void InstallEcgConnectionQuery();

class HEcgUpdate : public HImageBufferUpdate {
 public:
  static constexpr uint32_t kPacket = 4096, kMaxPackets = 256;
  int32_t Finish() override;
  // 0 downloaded, 1 no module, 2 failed.
  int32_t ProgramModule(const uint8_t* image, uint32_t length);
  bool SendPacketCount(uint16_t count);
  bool SendPackets(const uint8_t* image, uint32_t length, uint16_t count);
  bool SendCrc(uint32_t crc);
  // The pause after each packet, in ticks of 10 ms (the tests take 0).
  static void SetPacketPause(int32_t ticks);
};
HUpdate* CreateEcgUpdate();
